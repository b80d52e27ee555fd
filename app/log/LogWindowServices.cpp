/*
 * Holds the replaceable function pointers the log windows use for message boxes, shell open and
 * the grid popup. Each caller falls back to the Win32 call when its pointer is null. ViewFullLog
 * builds a view file from the old log, or an empty file when there is none, appends the current
 * log, and opens the result with the shell. A registration record lists the three pointers for the
 * hook census.
 */
#include "app/log/LogWindowServices.h"

#include "base/HookCensus.h"
#include <cstdio>
#include <shellapi.h>

namespace {
bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  // A directory at the path does not count as an existing file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int ShowOpenFailure(HWND owner, const std::string& viewPath) {
  char text[MAX_PATH + 80];
  std::snprintf(text, sizeof(text), "Unable to open file : %s\nPlease close file if use it.",
                viewPath.c_str());
  ShowLogMessage(owner, text, MB_OK | MB_ICONERROR);
  return 1;
}
}  // namespace

LogWindowServices& GetLogWindowServices() {
  // One instance for the program, created on first use.
  static LogWindowServices services;
  return services;
}

int ShowLogMessage(HWND owner, const char* text, UINT type) {
  const LogWindowServices& s = GetLogWindowServices();
  // The caption is fixed; a replacement ShowMessage receives it as an argument.
  if (s.ShowMessage != nullptr) return s.ShowMessage(owner, text, "Tarnwick", type);
  return ::MessageBoxA(owner, text, "Tarnwick", type);
}

std::string FullLogViewPath(const std::string& logPath) {
  // E.g. "log.txt" gives "logView.txt"; a path of 4 characters or fewer is kept whole, so "abcd"
  // gives "abcdView.txt".
  std::string base = logPath.size() > 4 ? logPath.substr(0, logPath.size() - 4) : logPath;
  return base + "View.txt";
}

int ViewFullLog(HWND owner, const std::string& logPath) {
  const std::string oldPath = logPath + ".old";
  const std::string viewPath = FullLogViewPath(logPath);
  if (FileExists(oldPath)) {
    // FALSE lets the copy overwrite a view file left by an earlier call.
    if (!::CopyFileA(oldPath.c_str(), viewPath.c_str(), FALSE)) return ShowOpenFailure(owner, viewPath);
  } else {
    // Without an old log the view file starts empty, however often it is made.
    FILE* empty = std::fopen(viewPath.c_str(), "wb");
    if (empty == nullptr) return ShowOpenFailure(owner, viewPath);
    std::fclose(empty);
  }
  FILE* view = std::fopen(viewPath.c_str(), "ab");
  if (view == nullptr) return ShowOpenFailure(owner, viewPath);
  // A missing current log is not an error; the view then holds only the old log, or nothing.
  if (FILE* log = std::fopen(logPath.c_str(), "rb")) {
    char block[4096];
    size_t read;
    while ((read = std::fread(block, 1, sizeof(block), log)) > 0) std::fwrite(block, 1, read, view);
    std::fclose(log);
  }
  std::fclose(view);

  const LogWindowServices& s = GetLogWindowServices();
  const INT_PTR opened = s.ShellOpen != nullptr
                             ? s.ShellOpen(owner, viewPath.c_str())
                             : reinterpret_cast<INT_PTR>(::ShellExecuteA(owner, "open", viewPath.c_str(),
                                                                         nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute, and any replacement, reports success with a value above 32.
  if (opened > 32) return 0;
  char text[MAX_PATH + 40];
  std::snprintf(text, sizeof(text), "Unable to open file : %s .", viewPath.c_str());
  ShowLogMessage(owner, text, MB_OK | MB_ICONERROR);
  return 2;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("LogWindowServices", [](CHookCensus& census) {
  const LogWindowServices& log = GetLogWindowServices();
  TW_HOOK_ROW(census, "LogWindowServices", log, ShowNotInViewPopup, LinkSource::kDefault,
              "a test seam; empty means ShowNotInViewPopup of the main window");
  TW_HOOK_ROW(census, "LogWindowServices", log, ShellOpen, LinkSource::kDefault,
              "a test seam; empty means ShellExecuteA open");
  TW_HOOK_ROW(census, "LogWindowServices", log, ShowMessage, LinkSource::kDefault, kMessageBoxSeamReason);
});
}  // namespace
