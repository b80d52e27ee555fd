/*
 * Keeps the main window's handle in an atomic so any thread may read it, and sends WM_APP_EVENT to
 * that window. NotifyMainWindow formats its text into a local buffer and passes a pointer to a
 * record on its own stack. This works because SendMessageA returns only after the handler has run.
 */
#include "base/AppEvent.h"

#include <atomic>
#include <cstdarg>

#include "base/SafeText.h"

namespace {
std::atomic<HWND> g_mainWindow{nullptr};
}

void SetMainWindowHandle(HWND window) {
  g_mainWindow = window;
}
HWND GetMainWindowHandle() {
  return g_mainWindow.load();
}

LRESULT NotifyMainWindow(int code, int a, INT_PTR b, const char* format, ...) {
  HWND window = GetMainWindowHandle();
  // With no registered window nothing is sent and the answer is 0.
  if (window == nullptr) return 0;
  if (format == nullptr) return ::SendMessageA(window, WM_APP_EVENT, static_cast<WPARAM>(code), 0);
  char text[1024];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), format, args);
  va_end(args);
  AppEventText record{a, b, text};
  return ::SendMessageA(window, WM_APP_EVENT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&record));
}

LRESULT SendAppEvent(int code, LPARAM value) {
  HWND window = GetMainWindowHandle();
  if (window == nullptr) return 0;
  return ::SendMessageA(window, WM_APP_EVENT, static_cast<WPARAM>(code), value);
}
