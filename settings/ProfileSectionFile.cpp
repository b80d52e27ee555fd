#include "settings/ProfileSectionFile.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "framework/Win.h"
#include "settings/ProfileStore.h"

namespace {

// Plain INI values hold at most this many characters (as in the store).
constexpr size_t kPlainValueChars = 254;

// Every new file gets a name of its own: a profile file name that is used
// again could be served from the system's profile cache.
std::string NewFileNameBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::GetCurrentProcessId()) + "." + std::to_string(++counter) + ".new";
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

CProfileSectionFile::CProfileSectionFile(const char* section) : m_section(section ? section : "") {
  char path[MAX_PATH];
  if (!GetProfileFileName(m_section.c_str(), path, sizeof(path))) return;
  m_target = path;
  m_temp = NewFileNameBeside(m_target);
  ::DeleteFileA(m_temp.c_str());
}

CProfileSectionFile::~CProfileSectionFile() {
  if (!m_temp.empty() && !m_committed) ::DeleteFileA(m_temp.c_str());
}

int CProfileSectionFile::WriteInt(const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof(text), "%d", value);
  return WriteString(key, text);
}

int CProfileSectionFile::WriteString(const char* key, const char* text) {
  if (!IsOpen() || !key) {
    m_failed = true;
    return 0;
  }
  if (!text) text = "";
  size_t len = std::strlen(text);
  BOOL ok;
  if (len > kPlainValueChars || ProfileTextNeedsStructForm(text)) {
    ok = ::WritePrivateProfileStructA(m_section.c_str(), key, (LPVOID)text, (UINT)len, m_temp.c_str());
    if (ok) {
      std::string sizeKey = std::string(key) + "_Size";
      ok = ::WritePrivateProfileStringA(m_section.c_str(), sizeKey.c_str(), std::to_string(len).c_str(),
                                        m_temp.c_str());
    }
  } else {
    ok = ::WritePrivateProfileStringA(m_section.c_str(), key, text, m_temp.c_str());
  }
  if (!ok) m_failed = true;
  return ok ? 1 : 0;
}

int CProfileSectionFile::KeepStringIdx(const char* stem, int index) {
  if (!IsOpen() || !stem) return 0;
  auto found = m_oldIndex.find(index);
  if (found == m_oldIndex.end()) return 1;
  // A value that is absent stays absent.
  const char* absent = "\x01";
  std::string old = GetProfileStringIdx(m_section.c_str(), stem, found->second, absent);
  if (old == absent) return 1;
  return WriteStringIdx(stem, index, old.c_str());
}

int CProfileSectionFile::Commit() {
  if (!IsOpen() || m_failed || m_committed) return 0;
  // A section with no values leaves no file behind the profile calls; an
  // empty list still gets a file of its own.
  if (::GetFileAttributesA(m_temp.c_str()) == INVALID_FILE_ATTRIBUTES) {
    HANDLE h = ::CreateFileA(m_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    ::CloseHandle(h);
  }
  if (!MoveIntoPlace(m_temp, m_target)) return 0;
  m_committed = true;
  return 1;
}

int ReplaceFileAtomically(const std::string& path, const std::string& data) {
  std::string temp = NewFileNameBeside(path);
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 0;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && MoveIntoPlace(temp, path)) return 1;
  ::DeleteFileA(temp.c_str());
  return 0;
}
