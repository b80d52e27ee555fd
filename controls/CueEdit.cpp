/*
 * Replaces the edit box's painting: when the box is empty and unfocused it shows CueText() in
 * kCueColour, otherwise its own text in black, both on the window colour and in the parent's font.
 * Subclass() must run first to hook the window and seed m_focused; the focus messages then keep
 * that flag current and repaint.
 */
#include "controls/CueEdit.h"

#include "framework/GdiObjects.h"

bool CCueEdit::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  ::SetWindowLongA(hwnd, GWL_STYLE, ::GetWindowLongA(hwnd, GWL_STYLE) | WS_CLIPSIBLINGS);
  m_subclassed = 1;
  // The box may already hold the focus when it is hooked, so the flag starts from the real focus
  // rather than from zero.
  m_focused = ::GetFocus() == hwnd;
  return true;
}

void CCueEdit::Paint(HDC dc) {
  RECT client = {};
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  HWND parent = ::GetParent(m_hWnd);
  HFONT font =
      parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
  CSelectObject selectFont(dc, font);
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  ::SetBkMode(dc, OPAQUE);
  // At most 255 characters are read, so longer text is painted cut short.
  char text[256] = {};
  ::GetWindowTextA(m_hWnd, text, sizeof(text));
  if (text[0] == '\0' && !m_focused) {
    ::SetTextColor(dc, kCueColour);
    ::TextOutA(dc, 1, 1, CueText(), lstrlenA(CueText()));
  } else {
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::TextOutA(dc, 1, 1, text, lstrlenA(text));
  }
}

void CCueEdit::Redraw() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

LRESULT CCueEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    // Draws into the device context passed in wParam, so a printed copy gets the same cue or text
    // as the screen.
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_SETFOCUS: {
      // The base class handles the focus change first; the flag then flips and the whole window,
      // frame included, is redrawn so the cue appears or disappears.
      LRESULT r = CFilterEdit::WindowProc(msg, wp, lp);
      m_focused = 1;
      Redraw();
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CFilterEdit::WindowProc(msg, wp, lp);
      m_focused = 0;
      Redraw();
      return r;
    }
    default: break;
  }
  return CFilterEdit::WindowProc(msg, wp, lp);
}
