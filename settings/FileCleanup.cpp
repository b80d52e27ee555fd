#include "settings/FileCleanup.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "system/AtomicFileWriter.h"
#include "base/EventLog.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

namespace {

constexpr const char kCookieJarExtension[] = ".AN2user";
constexpr int64_t kDumpKeepDays = 18;

CTime FileTimeToTime(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  // 100-ns units since 1601 to seconds since 1970.
  return CTime(static_cast<int64_t>(value.QuadPart / 10000000ULL) - 11644473600LL);
}

// The plain files of folder\pattern, as the search finds them.
std::vector<WIN32_FIND_DATAA> PlainFiles(const char* folder, const char* pattern) {
  std::vector<WIN32_FIND_DATAA> files;
  if (folder == nullptr || folder[0] == '\0') return files;
  char search[MAX_PATH];
  if (SafeFormat(search, sizeof(search), "%s\\%s", folder, pattern) >= static_cast<int>(sizeof(search)))
    return files;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(search, &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) files.push_back(found);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return files;
}

// Deletes each plain file of folder\pattern that remove() accepts.
int DeleteMatching(const char* folder, const char* pattern,
                   const std::function<bool(const WIN32_FIND_DATAA&)>& remove) {
  int deleted = 0;
  for (const WIN32_FIND_DATAA& found : PlainFiles(folder, pattern)) {
    if (!remove(found)) continue;
    char path[MAX_PATH];
    if (SafeFormat(path, sizeof(path), "%s\\%s", folder, found.cFileName) >= static_cast<int>(sizeof(path)))
      continue;
    if (::DeleteFileA(path)) ++deleted;
  }
  return deleted;
}

// Whether a settings file is whole: there, not empty, and its last line
// complete (a line end last; in a UTF-16 file the line end's two bytes). A
// write cut short by the system leaves a file empty or ending mid-line.
bool IsWholeFile(const std::string& path) {
  std::string data;
  if (!ReadFileWhole(path, data) || data.empty()) return false;
  const char last = data.back();
  if (last == '\n' || last == '\r') return true;
  const bool utf16 = data.size() >= 2 && data[0] == '\xFF' && data[1] == '\xFE';
  return utf16 && data.size() >= 4 && last == '\0' &&
         (data[data.size() - 2] == '\n' || data[data.size() - 2] == '\r');
}

// Whether the settings store writes the file of that name in the Settings
// folder: an INI file of a section, or the blocked-auctions list. Other
// files there (the alert sounds, whatever the user keeps there) are not the
// store's, nor are their leftovers.
bool IsStoreFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && _stricmp(name.c_str() + dot, ".ini") == 0) return true;
  return _stricmp(name.c_str(), CAppSettings::kBlockedAuctionsFile) == 0;
}

// A free name beside the file for a copy kept aside: "<file>.kept", else
// "<file>.kept2" and on; empty when none is free.
std::string KeptAsidePath(const std::string& file) {
  for (int n = 1; n <= 99; ++n) {
    const std::string path = file + ".kept" + (n == 1 ? std::string() : std::to_string(n));
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return path;
  }
  return std::string();
}

// The store's files of the folder that have a copy "<name><suffix>" beside
// them: the names of the copies, and of their files.
std::vector<std::pair<std::string, std::string>> LeftCopies(const char* folder, const char* suffix) {
  std::vector<std::pair<std::string, std::string>> copies;
  const size_t length = std::strlen(suffix);
  for (const WIN32_FIND_DATAA& entry : PlainFiles(folder, (std::string("*") + suffix).c_str())) {
    const std::string found = entry.cFileName;
    // FindFirstFile also matches a longer extension beginning with suffix.
    if (found.size() <= length || _stricmp(found.c_str() + found.size() - length, suffix) != 0) continue;
    const std::string name = found.substr(0, found.size() - length);
    if (IsStoreFile(name)) copies.emplace_back(found, name);
  }
  return copies;
}

}  // namespace

int SettleLeftNewFiles(const char* settingsFolder) {
  const std::string folder = settingsFolder ? settingsFolder : "";
  int settled = 0;
  for (const auto& [found, name] : LeftCopies(settingsFolder, kReplacingSuffix)) {
    const std::string left = folder + "\\" + found;
    const std::string file = folder + "\\" + name;
    if (IsWholeFile(file)) {
      if (::DeleteFileA(left.c_str())) ++settled;
      continue;
    }
    // Beside a missing file the new one is the only copy, beside a torn one
    // a whole new one the only whole copy: the load reads it, and the
    // store's first write of the file changes it instead of overwriting it.
    const bool missing = ::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (missing || IsWholeFile(left)) {
      if (::MoveFileExA(left.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ++settled;
        LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
                 "Settings: %s was %s; %s, left by a write cut short, was put in its place", name.c_str(),
                 missing ? "missing" : "torn", found.c_str());
      }
      continue;
    }
    // Both torn: neither is known to be the better copy. The file stays for
    // the load; the new one is kept aside where no write goes.
    const std::string aside = KeptAsidePath(file);
    if (!aside.empty() && ::MoveFileExA(left.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      ++settled;
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "Settings: %s is torn; %s, left by a write cut short and torn too, was kept as %s",
               name.c_str(), found.c_str(), aside.c_str());
    }
  }
  // A copy the system's writer was changing holds a part of a save at best:
  // its file was not touched by that save and stays. Only beside a file
  // still missing is it the only copy, and taken.
  for (const auto& [found, name] : LeftCopies(settingsFolder, kSystemWriterCopySuffix)) {
    const std::string left = folder + "\\" + found;
    const std::string file = folder + "\\" + name;
    const bool missing = ::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (missing ? ::MoveFileExA(left.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH) != 0
                : ::DeleteFileA(left.c_str()) != 0) {
      ++settled;
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Settings: %s, left by a write cut short, was %s",
               found.c_str(),
               missing ? "put in place of the missing file" : "removed; the file stays as it was");
    }
  }
  return settled;
}

int DeleteCookieJars(const char* commFolder) {
  char pattern[32];
  SafeFormat(pattern, sizeof(pattern), "*%s", kCookieJarExtension);
  return DeleteMatching(commFolder, pattern, [](const WIN32_FIND_DATAA&) { return true; });
}

int DeleteOldFiles(const char* folder, const char* pattern, const CTime& now) {
  return DeleteMatching(folder, pattern, [&now](const WIN32_FIND_DATAA& found) {
    return (now - FileTimeToTime(found.ftLastWriteTime)).GetDays() >= kDumpKeepDays;
  });
}

int DeleteOldDumps(const char* tempFolder, const CTime& now) {
  return DeleteOldFiles(tempFolder, "*.html", now) + DeleteOldFiles(tempFolder, "*.zip", now);
}

int DeleteCookieJars() {
  return DeleteCookieJars(GetAppSettings().GetCommFolder().c_str());
}

int DeleteOldFiles(const char* pattern) {
  return DeleteOldFiles(GetAppSettings().GetTempFolder().c_str(), pattern, CurrentTime());
}

int DeleteOldDumps() {
  return DeleteOldDumps(GetAppSettings().GetTempFolder().c_str(), CurrentTime());
}
