#include "settings/FileCleanup.h"

#include <functional>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "system/AtomicFileWriter.h"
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

// Deletes each plain file of folder\pattern that remove() accepts.
int DeleteMatching(const char* folder, const char* pattern,
                   const std::function<bool(const WIN32_FIND_DATAA&)>& remove) {
  if (folder == nullptr || folder[0] == '\0') return 0;
  char search[MAX_PATH];
  if (SafeFormat(search, sizeof(search), "%s\\%s", folder, pattern) >= static_cast<int>(sizeof(search)))
    return 0;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(search, &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int deleted = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!remove(found)) continue;
    char path[MAX_PATH];
    if (SafeFormat(path, sizeof(path), "%s\\%s", folder, found.cFileName) >= static_cast<int>(sizeof(path)))
      continue;
    if (::DeleteFileA(path)) ++deleted;
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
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

}  // namespace

int DeleteLeftNewFiles(const char* settingsFolder) {
  const std::string folder = settingsFolder ? settingsFolder : "";
  return DeleteMatching(settingsFolder, "*.new", [&folder](const WIN32_FIND_DATAA& found) {
    std::string name = found.cFileName;
    // FindFirstFile also matches a longer extension beginning ".new".
    if (name.size() <= 4 || _stricmp(name.c_str() + name.size() - 4, ".new") != 0) return false;
    name.resize(name.size() - 4);
    // Beside a torn or missing file, the new one may be the only whole copy.
    return IsWholeFile(folder + "\\" + name);
  });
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
