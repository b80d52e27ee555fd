// Has a fresh Wine session make its desktop before a test program runs in
// it: creates one hidden window and ends, 0 when the window was made. Wine
// starts the session's desktop process at the first window, and a process
// whose first window comes while that desktop is still starting is left
// without a window driver for its whole life; this program takes that risk
// in place of the test program and is simply started again until it wins
// (scripts/wine-test.sh).
#include <windows.h>

int main() {
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return 1;
  ::DestroyWindow(window);
  return 0;
}
