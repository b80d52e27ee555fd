/*
 * Reads a file's version resource into a zeroed fixed record and twelve texts; Read resets first,
 * so any failure leaves the object empty. Create turns a loaded module into its file path and
 * hands it to Read. Read copies the fixed record, lets PickTranslation choose one language and
 * code page pair from the translation table, then queries every text under that pair.
 * GetProgramVersion reads the running program's own file and normalises its version text.
 */
#include "system/FileVersionInfo.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Indexed by the Text enum, so the order must match it.
const char* const kTextNames[CFileVersionInfo::TextCount] = {
    "CompanyName", "FileDescription", "FileVersion", "InternalName",    "LegalCopyright", "OriginalFileName",
    "ProductName", "ProductVersion",  "Comments",    "LegalTrademarks", "PrivateBuild",   "SpecialBuild",
};

// Exact language first, then any entry with the same low byte: for 0x0809 against a table holding
// only 0x0409, the second pass returns index 0.
int FindLanguage(const uint16_t (*entries)[2], size_t count, uint16_t language) {
  for (size_t i = 0; i < count; ++i)
    if (entries[i][0] == language) return (int)i;
  for (size_t i = 0; i < count; ++i)
    if ((entries[i][0] & 0xFF) == (language & 0xFF)) return (int)i;
  return -1;
}

}  // namespace

void CFileVersionInfo::Reset() {
  std::memset(&m_fixed, 0, sizeof(m_fixed));
  for (auto& t : m_texts) t.clear();
}

int CFileVersionInfo::Create(HMODULE module) {
  char path[MAX_PATH + 1] = {};
  DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    Reset();
    return 0;
  }
  return Read(path);
}

int CFileVersionInfo::PickTranslation(const uint16_t (*entries)[2], size_t count, uint16_t userLanguage) {
  if (count == 0) return -1;
  for (uint16_t language : {userLanguage, (uint16_t)0, (uint16_t)9}) {
    int found = FindLanguage(entries, count, language);
    if (found >= 0) return found;
  }
  return 0;
}

int CFileVersionInfo::Read(const char* path) {
  Reset();
  DWORD handle = 0;
  DWORD size = path ? ::GetFileVersionInfoSizeA(path, &handle) : 0;
  if (size == 0) return 0;
  std::vector<char> data(size);
  if (!::GetFileVersionInfoA(path, 0, size, data.data())) return 0;

  void* block = nullptr;
  UINT blockLen = 0;
  // The record is taken only when its length matches exactly; otherwise it stays zeroed.
  if (::VerQueryValueA(data.data(), "\\", &block, &blockLen) && blockLen == sizeof(m_fixed))
    std::memcpy(&m_fixed, block, sizeof(m_fixed));

  // A file with no usable translation table still succeeds, with every text empty.
  if (!::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &block, &blockLen) || blockLen < 4)
    return 1;
  const auto* entries = static_cast<const uint16_t(*)[2]>(block);
  int pick = PickTranslation(entries, blockLen / 4, ::GetUserDefaultLangID());
  for (int i = 0; i < TextCount; ++i) {
    char query[96];
    // For the pair 0x0409, 0x04B0 this asks for "\StringFileInfo\040904B0\FileVersion".
    std::snprintf(query, sizeof(query), "\\StringFileInfo\\%04X%04X\\%s", entries[pick][0], entries[pick][1],
                  kTextNames[i]);
    void* text = nullptr;
    UINT textLen = 0;
    // strnlen keeps the copy inside the reported length even if the text lacks a terminator.
    if (::VerQueryValueA(data.data(), query, &text, &textLen) && text && textLen > 0)
      m_texts[i].assign(static_cast<const char*>(text), strnlen(static_cast<const char*>(text), textLen));
  }
  return 1;
}

std::string NormalizeVersionText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ') continue;
    out.push_back(c == ',' ? '.' : c);
  }
  return out;
}

int GetProgramVersion(const char* /*name*/, std::string& version) {
  version.clear();
  CFileVersionInfo info;
  if (!info.Create(nullptr)) return 0;
  version = NormalizeVersionText(info.GetFileVersion());
  return version.empty() ? 0 : 1;
}
