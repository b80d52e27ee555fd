#include "settings/ProfileSectionFile.h"

#include <cstdio>
#include <cstring>

#include "framework/Win.h"
#include "settings/ProfileIniText.h"
#include "settings/ProfileStore.h"

namespace {

// Plain INI values hold at most this many characters (as in the store).
constexpr size_t kPlainValueChars = 254;

// The files this thread's open CSectionFilesLater keeps: path and content.
struct KeptFiles {
  bool open = false;
  std::vector<std::pair<std::string, std::string>> files;
};
thread_local KeptFiles t_kept;

// Whether what a replace was to put on disk is there: written, or held by
// a later copy of the whole file.
bool IsOnDisk(ProfileFileReplace replaced) {
  return replaced == ProfileFileReplace::kWritten || replaced == ProfileFileReplace::kKept;
}

}  // namespace

CProfileSectionFile::CProfileSectionFile(const char* section) : m_section(section ? section : "") {
  char path[MAX_PATH];
  if (!GetProfileFileName(m_section.c_str(), path, sizeof(path))) return;
  m_target = path;
}

CProfileSectionFile::~CProfileSectionFile() = default;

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
  CProfileIniText ini(std::move(m_text));
  if (len > kPlainValueChars || ProfileTextNeedsStructForm(text)) {
    ini.SetValue(m_section.c_str(), key, FormatProfileStruct(text, len).c_str());
    ini.SetValue(m_section.c_str(), (std::string(key) + "_Size").c_str(), std::to_string(len).c_str());
  } else {
    ini.SetValue(m_section.c_str(), key, text);
  }
  m_text = ini.GetText();
  return 1;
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
  // An empty list still gets a file of its own.
  if (!ReplaceFileAtomically(m_target, m_text)) return 0;
  m_committed = true;
  return 1;
}

int ReplaceFileAtomically(const std::string& path, const std::string& data) {
  if (t_kept.open) {
    // A later content of the same file replaces the one kept.
    for (auto& kept : t_kept.files)
      if (kept.first == path) {
        kept.second = data;
        return 1;
      }
    t_kept.files.emplace_back(path, data);
    return 1;
  }
  return IsOnDisk(ReplaceProfileFile(path, data)) ? 1 : 0;
}

CSectionFilesLater::CSectionFilesLater() : m_outer(!t_kept.open) {
  t_kept.open = true;
}

CSectionFilesLater::~CSectionFilesLater() {
  Write();
}

int CSectionFilesLater::Write() {
  if (!m_outer) return 1;
  t_kept.open = false;
  std::vector<std::pair<std::string, std::string>> files = std::move(t_kept.files);
  t_kept.files.clear();
  int result = 1;
  for (const auto& file : files) {
    const ProfileFileReplace replaced = ReplaceProfileFile(file.first, file.second);
    if (IsOnDisk(replaced)) continue;
    result = 0;
    (replaced == ProfileFileReplace::kHeldBack ? m_heldBack : m_failed) = true;
  }
  return result;
}
