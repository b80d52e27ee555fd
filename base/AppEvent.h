// NotifyMainWindow: how code on any thread tells the main window something
// (WM_APP_EVENT with a code and an AppEventText). The call waits until the
// main window has taken it, so never call it while holding what the main
// window's handler needs, or from a thread the UI thread may be waiting for.
// A question (whether the window is shown) is answered at once; a notice
// that would open a box or start work while the window's thread waits for
// something, or a box for a sender on another thread, is kept (its text
// copied) for the window's own loop and answered 0 at once. The main window
// registers its handle at creation and clears it when it goes; until then
// the notices go nowhere and answer 0.
#pragma once
#include "framework/Win.h"
#include "base/UiMessageCodes.h"

struct AppEventText {
  int a;             // meaning depends on the code
  INT_PTR b;         // an int or a record, depending on the code
  const char* text;  // valid while the message is handled
};

void SetMainWindowHandle(HWND window);
HWND GetMainWindowHandle();

// Formats the text, sends WM_APP_EVENT (code, AppEventText{a, b, text}) and
// returns the main window's answer. A null format sends lParam 0.
LRESULT NotifyMainWindow(int code, int a, INT_PTR b, const char* format, ...)
    __attribute__((format(gnu_printf, 4, 5)));
// Sends WM_APP_EVENT with a raw lParam (codes whose record is a number).
LRESULT SendAppEvent(int code, LPARAM value);
