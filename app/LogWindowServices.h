// What the event log pane and the log viewer need from windows that other
// parts of the program own (the grid's not-in-view popup) and from the
// shell, as plain functions the main window sets at start-up; tests replace
// them. Until set: no popup, ShellExecute "open", MessageBoxA. UI thread.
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
