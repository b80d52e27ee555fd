// What the event log pane and the log viewer reach outside their own
// windows, as plain functions tests replace: the grid's selection with its
// not-in-view popup, the shell and message boxes. Until set: the program's
// ShowNotInViewPopup, ShellExecute "open", MessageBoxA. UI thread.
#pragma once
#include <string>
#include "framework/Win.h"

struct LogWindowServices {
  // Selects the auction in the grid, or shows the not-in-view popup at the
  // screen point when the current view hides it.
  void (*ShowNotInViewPopup)(int x, int y, const char* itemNumber, int value, int show) = nullptr;
  // Opens a file with the shell's "open" verb, shown normally; a value above
  // 32 is success (ShellExecute's rule).
  INT_PTR (*ShellOpen)(HWND owner, const char* path) = nullptr;
  // A message box.
  int (*ShowMessage)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
};

LogWindowServices& GetLogWindowServices();
int ShowLogMessage(HWND owner, const char* text, UINT type);

// The file ViewFullLog builds: the log path less its last 4 characters
// (when it has more) followed by "View.txt".
std::string FullLogViewPath(const std::string& logPath);
// Writes the old log ("<log>.old", when there is one) and then the log into
// the view file and opens it with the shell. Failures are shown as message
// boxes. 0 when opened; 1 when the view file could not be made; 2 when the
// shell could not open it.
int ViewFullLog(HWND owner, const std::string& logPath);
