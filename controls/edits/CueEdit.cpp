/*
 * Paints a grey cue string in an empty, unfocused edit by handling WM_PAINT and WM_PRINTCLIENT
 * only in that state; otherwise the filter edit draws as usual. Focus changes update m_focused
 * after the base has handled them and force a redraw, so the cue appears or goes at once.
 */
#include "controls/edits/CueEdit.h"

#include "framework/GdiObjects.h"

bool CCueEdit::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  ::SetWindowLongA(hwnd, GWL_STYLE, ::GetWindowLongA(hwnd, GWL_STYLE) | WS_CLIPSIBLINGS);
  m_subclassed = 1;
  // The edit may already have focus when taken over; without this the cue would show in a focused
  // box.
  m_focused = ::GetFocus() == hwnd;
  return true;
}

bool CCueEdit::ShowsCue() const {
  return !m_focused && ::GetWindowTextLengthA(m_hWnd) == 0;
}

void CCueEdit::PaintCue(HDC dc) {
  RECT client = {};
  GetClientRect(&client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  HWND parent = ::GetParent(m_hWnd);
  HFONT font =
      parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
  CSelectObject selectFont(dc, font);
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  ::SetBkMode(dc, OPAQUE);
  ::SetTextColor(dc, kCueColour);
  ::TextOutA(dc, 1, 1, CueText(), lstrlenA(CueText()));
}

// RDW_ERASE and RDW_FRAME repaint the background and border as well, clearing a cue that no longer
// applies.
void CCueEdit::Redraw() {
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

LRESULT CCueEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Only the cue is the box's own drawing: a text, its scrolling to the
    // caret and its selection are the edit's.
    case WM_PAINT: {
      if (!ShowsCue()) break;
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      PaintCue(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (!ShowsCue()) break;
      // WM_PRINTCLIENT brings the target device context in wParam.
      PaintCue(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SETFOCUS: {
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
