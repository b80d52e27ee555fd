#include "app/program/SearchEdit.h"

#include "app/grid/AuctionGridCtrl.h"

void CSearchEdit::SetGrid(CAuctionGridCtrl* grid) {
  m_grid = grid;
  Filter = [grid](const char* text) { return grid != nullptr ? grid->SearchAuctions(text) : 0; };
  ClearFilter = [grid] {
    if (grid != nullptr) grid->ClearSearch();
  };
}

bool CSearchEdit::Attach(HWND edit) {
  if (!SubclassWindow(edit)) return false;
  ::SetWindowLongPtrA(edit, GWL_STYLE, ::GetWindowLongPtrA(edit, GWL_STYLE) | WS_CLIPSIBLINGS);
  return true;
}

std::string CSearchEdit::GetText() const {
  char text[512] = "";
  ::GetWindowTextA(m_hWnd, text, sizeof(text));
  return text;
}

void CSearchEdit::OnTextChanged() {
  if (!m_hasFocus) return;
  if (GetText().empty()) {
    m_lastChange = 0;
    if (Filter) Filter("");
    if (ShowClearButton) ShowClearButton(false);
    return;
  }
  // 0 means "nothing pending", so a change at tick 0 is taken as tick 1.
  m_lastChange = Ticks();
  if (m_lastChange == 0) m_lastChange = 1;
  if (ShowClearButton) ShowClearButton(true);
}

void CSearchEdit::OnTick() {
  if (m_lastChange == 0 || Ticks() - m_lastChange <= kQuietMs) return;
  m_lastChange = 0;
  const std::string text = GetText();
  if (Filter && Filter(text.c_str()) > 0) m_filterActive = 1;
}

void CSearchEdit::FindNow() {
  // Asked for (Enter, the Find button): the text as it stands is searched
  // now, a change typed a moment ago included.
  m_lastChange = 0;
  const std::string text = GetText();
  if (text.empty()) {
    if (Filter) Filter("");
    m_filterActive = 0;
    return;
  }
  m_filterActive = Filter && Filter(text.c_str()) > 0 ? 1 : 0;
}

void CSearchEdit::FilterAgain() {
  const std::string text = GetText();
  if (text.empty()) return;
  m_lastChange = 0;
  // The grid skips a search for the text it already shows.
  if (ClearFilter) ClearFilter();
  m_filterActive = Filter && Filter(text.c_str()) > 0 ? 1 : 0;
}

void CSearchEdit::Clear() {
  m_filterActive = 0;
  m_lastChange = 0;
  const int focus = m_hasFocus;
  m_hasFocus = 0;  // the emptied text is not a change of the user's
  ::SetWindowTextA(m_hWnd, "");
  m_hasFocus = focus;
  KillTimer(kTimerId);
  if (ClearFilter) ClearFilter();
  if (ShowClearButton) ShowClearButton(false);
}

void CSearchEdit::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  const std::string text = GetText();
  const bool cue = text.empty();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, cue ? RGB(0x6c, 0x6c, 0x6c) : RGB(0, 0, 0));
  const char* shown = cue ? m_cue : text.c_str();
  ::TextOutA(dc, 1, 1, shown, lstrlenA(shown));
  if (old != nullptr) ::SelectObject(dc, old);
  ::EndPaint(m_hWnd, &ps);
}

bool CSearchEdit::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)lp;
  if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
    OnTextChanged();
    *result = 0;
    return false;  // the parent may still want to know
  }
  return false;
}

LRESULT CSearchEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFOCUS: {
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      ::SendMessageA(m_hWnd, EM_SETSEL, 0, -1);
      m_hasFocus = 1;
      SetTimer(kTimerId, kQuietMs);
      Invalidate();
      return r;
    }
    case WM_KILLFOCUS:
      m_hasFocus = 0;
      KillTimer(kTimerId);
      Invalidate();
      break;
    case WM_TIMER:
      if (wp == kTimerId) {
        OnTick();
        return 0;
      }
      break;
    case WM_PAINT:
      // While the user types the edit draws itself (caret and selection);
      // otherwise the box shows its text, or the cue, as a plain label.
      if (!m_hasFocus) {
        Paint();
        return 0;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
