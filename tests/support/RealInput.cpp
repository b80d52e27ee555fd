/*
 * Sends real keyboard and mouse input through SendInput, then most calls pump this thread's
 * messages briefly so the input is handled before they return. Button events act wherever the
 * cursor already is, so a move comes first.
 */
#include "tests/support/RealInput.h"

namespace real_input {
namespace {
bool SendKey(WORD vk, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  // The scan code is filled in from the virtual key, so handlers that read it from lParam see a
  // real one.
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return ::SendInput(1, &in, sizeof(in)) == 1;
}
bool SendMouse(DWORD flags, LONG x, LONG y) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = x;
  in.mi.dy = y;
  in.mi.dwFlags = flags;
  return ::SendInput(1, &in, sizeof(in)) == 1;
}
}  // namespace

void FocusWindow(HWND hwnd) {
  HWND top = ::GetAncestor(hwnd, GA_ROOT);
  ::SetForegroundWindow(top);
  ::SetActiveWindow(top);
  ::SetFocus(hwnd);
  PumpFor(50);
}

bool KeyDown(WORD vk) {
  return SendKey(vk, false);
}
bool KeyUp(WORD vk) {
  return SendKey(vk, true);
}
bool PressKey(WORD vk) {
  // Because of the short-circuit, no release is sent when the press could not be sent.
  bool ok = KeyDown(vk) && KeyUp(vk);
  PumpFor(100);
  return ok;
}

bool MoveMouseTo(POINT pt, bool pump) {
  // Absolute coordinates run 0..65535 over the primary screen.
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  // The rounding maps both screen edges to the ends of the range: with cx 1920, x 0 gives 960/1919
  // = 0 and x 1919 gives 65535.
  LONG x = static_cast<LONG>((pt.x * 65535LL + cx / 2) / (cx - 1));
  LONG y = static_cast<LONG>((pt.y * 65535LL + cy / 2) / (cy - 1));
  bool ok = SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
  if (pump) PumpFor(50);
  return ok;
}
bool LeftButtonDown() {
  bool ok = SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0);
  PumpFor(50);
  return ok;
}
bool LeftButtonUp() {
  bool ok = SendMouse(MOUSEEVENTF_LEFTUP, 0, 0);
  PumpFor(50);
  return ok;
}

void SetKeyState(int vk, bool down) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit marks a key as down, and vk is masked so it stays inside the 256-entry table.
  keys[vk & 0xFF] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

void PumpFor(DWORD ms) {
  DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (::GetTickCount() - start < ms);
}
}  // namespace real_input
