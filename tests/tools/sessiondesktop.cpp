// Makes a fresh Wine session's desktop and keeps it for the session's life:
// scripts/wine-test.sh starts it before the test program, and the session's
// end ends it. Wine starts the desktop process at a session's first window
// and ends it again soon after the last process with a window has ended; a
// process whose first window comes while that desktop is starting or ending
// gets no window driver for its whole life, and every window it makes
// fails. With this program's window there from before the test program to
// its end, the test program always finds the desktop up.
//
// Writes "ready" to its output once its window is made, and then answers
// its messages (a window that did not would hang every broadcast). Ends
// with 1 when the window could not be made; the script starts it again.
#include <windows.h>

int main() {
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return 1;
  DWORD written = 0;
  if (!::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr) || written != 6)
    return 1;
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
