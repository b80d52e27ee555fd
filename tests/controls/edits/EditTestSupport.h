// Shared pieces of the edit tests: the clipboard, real key strokes with
// modifiers and the edit's text and selection.
#pragma once
#include <string>

#include "controls/edits/ClipboardText.h"
#include "tests/support/RealInput.h"

namespace edit_test {
inline std::string Text(HWND hwnd) {
  char text[512] = {};
  ::GetWindowTextA(hwnd, text, sizeof(text));
  return text;
}
// The control's own text as the edit holds it (not through WM_GETTEXT).
inline std::string ShownText(HWND hwnd) {
  int n = static_cast<int>(::CallWindowProcA(
      reinterpret_cast<WNDPROC>(::GetClassLongPtrA(hwnd, GCLP_WNDPROC)), hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  ::CallWindowProcA(reinterpret_cast<WNDPROC>(::GetClassLongPtrA(hwnd, GCLP_WNDPROC)), hwnd, WM_GETTEXT,
                    text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(n));
  return text;
}
inline POINT Selection(HWND hwnd) {
  DWORD s = 0, e = 0;
  ::SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return POINT{static_cast<LONG>(s), static_cast<LONG>(e)};
}
inline void Type(const char* keys) {
  for (const char* p = keys; *p; ++p) {
    SHORT vk = ::VkKeyScanA(*p);
    const bool shift = (vk >> 8) & 1;
    if (shift) real_input::KeyDown(VK_SHIFT);
    real_input::PressKey(static_cast<WORD>(vk & 0xFF));
    if (shift) {
      real_input::KeyUp(VK_SHIFT);
      real_input::PumpFor(20);
    }
  }
}
inline void WithKey(WORD modifier, WORD vk) {
  real_input::KeyDown(modifier);
  real_input::PressKey(vk);
  real_input::KeyUp(modifier);
  real_input::PumpFor(30);
}
inline void Paste(HWND edit, const std::string& text) {
  ASSERT_TRUE(WriteClipboardText(edit, text));
  WithKey(VK_CONTROL, 'V');
}
}  // namespace edit_test
