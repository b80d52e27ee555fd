/*
 * Subclasses buttons so that a disabled plain push button paints in two passes. First comes its
 * own default drawing, through WM_PRINTCLIENT into the paint DC. Then RedrawCaption clears the
 * caption area inside the frame and draws the text again in the highlight and shadow colours.
 * WM_PRINTCLIENT gets the same second pass, and text, enable and font changes repaint the whole
 * button. Enabled buttons and other button types go straight to default handling, and the subclass
 * removes itself on WM_NCDESTROY.
 */
#include "framework/GreyedCaption.h"

#include <commctrl.h>

#include <string>

namespace {
// One fixed id means a second call on the same button updates the existing subclass instead of
// stacking another.
constexpr UINT_PTR kSubclassId = 0x47524559;  // one subclass a button

bool IsPlainPushButton(HWND button) {
  const LONG style = ::GetWindowLongA(button, GWL_STYLE);
  const LONG type = style & BS_TYPEMASK;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
  return (style & (BS_BITMAP | BS_ICON | BS_MULTILINE)) == 0;
}

// The caption again, centred as the button centres it, in the button's
// greyed colours: the highlight one pixel down and right, the shadow over
// it. Nothing is clipped to the text's advance.
void RedrawCaption(HWND button, HDC dc) {
  const int length = ::GetWindowTextLengthA(button);
  if (length <= 0) return;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::GetWindowTextA(button, text.data(), length + 1);
  // GetWindowTextLengthA may report more than GetWindowTextA copies, so the string is cut at the
  // first terminator.
  text.resize(static_cast<size_t>(::lstrlenA(text.c_str())));
  RECT client = {};
  ::GetClientRect(button, &client);
  const int saved = ::SaveDC(dc);
  if (HFONT font = reinterpret_cast<HFONT>(::SendMessageA(button, WM_GETFONT, 0, 0)))
    ::SelectObject(dc, font);
  RECT measured = client;
  ::DrawTextA(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE);
  const int width = measured.right - measured.left, height = measured.bottom - measured.top;
  RECT inner = client;
  ::InflateRect(&inner, -3, -3);
  // The caption is centred like the button centres it: a 100-pixel client and a 60-pixel caption
  // give a left edge of 20.
  RECT label = {client.left + (client.right - client.left - width) / 2,
                client.top + (client.bottom - client.top - height) / 2, 0, 0};
  label.right = label.left + width;
  label.bottom = label.top + height;
  // The cut caption goes; the frame and the focus rectangle stay.
  RECT under = {label.left - 1, label.top, label.right + 3, label.bottom + 1};
  ::IntersectRect(&under, &under, &inner);
  ::FillRect(dc, &under, ::GetSysColorBrush(COLOR_BTNFACE));
  ::IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  ::SetBkMode(dc, TRANSPARENT);
  RECT shifted = {label.left + 1, label.top + 1, label.right + 4, label.bottom + 1};
  ::SetTextColor(dc, ::GetSysColor(COLOR_3DHILIGHT));
  ::DrawTextA(dc, text.c_str(), -1, &shifted, DT_SINGLELINE | DT_NOCLIP);
  RECT plain = {label.left, label.top, label.right + 3, label.bottom};
  ::SetTextColor(dc, ::GetSysColor(COLOR_3DSHADOW));
  ::DrawTextA(dc, text.c_str(), -1, &plain, DT_SINGLELINE | DT_NOCLIP);
  ::RestoreDC(dc, saved);
}

LRESULT CALLBACK GreyedCaptionProc(HWND button, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_NCDESTROY: ::RemoveWindowSubclass(button, &GreyedCaptionProc, id); break;
    case WM_PAINT: {
      if (::IsWindowEnabled(button) || !IsPlainPushButton(button)) break;
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(button, &ps);
      ::DefSubclassProc(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      RedrawCaption(button, dc);
      ::EndPaint(button, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      const LRESULT answer = ::DefSubclassProc(button, msg, wp, lp);
      if (!::IsWindowEnabled(button) && IsPlainPushButton(button))
        RedrawCaption(button, reinterpret_cast<HDC>(wp));
      return answer;
    }
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFONT: {
      // The button may draw itself at once: the whole caption follows.
      const LRESULT answer = ::DefSubclassProc(button, msg, wp, lp);
      // Invalidating without erasing sends a later WM_PAINT through the two passes above.
      if (!::IsWindowEnabled(button)) ::InvalidateRect(button, nullptr, FALSE);
      return answer;
    }
    default: break;
  }
  return ::DefSubclassProc(button, msg, wp, lp);
}
}  // namespace

void KeepGreyedCaptionWhole(HWND button) {
  char name[16] = {};
  // Only windows of the Button class are subclassed; a null window or one whose name cannot be
  // read is skipped.
  if (button == nullptr || ::GetClassNameA(button, name, sizeof(name)) == 0 || lstrcmpiA(name, "Button") != 0)
    return;
  ::SetWindowSubclass(button, &GreyedCaptionProc, kSubclassId, 0);
}

void KeepGreyedCaptionsWhole(HWND dialog) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    KeepGreyedCaptionWhole(child);
}
