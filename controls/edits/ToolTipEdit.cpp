#include "controls/edits/ToolTipEdit.h"

#include <cstdlib>
#include <string>

#include "controls/tray/BalloonTip.h"

namespace {
const size_t kMaxTipText = 1023;
}

bool CToolTipEdit::SetToolTipText(const char* text) {
  if (m_hWnd == nullptr) return false;
  if (!m_toolTip.IsWindow() && !m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP)) return false;
  std::string tip = text ? text : "";
  if (tip.size() > kMaxTipText) tip.resize(kMaxTipText);
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND;  // the message loops relay the mouse (PreTranslateMessage)
  ti.hwnd = ::GetParent(m_hWnd);
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  ti.lpszText = const_cast<char*>(tip.c_str());
  if (m_toolTip.GetToolCount() > 0) {
    m_toolTip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
    return true;
  }
  return m_toolTip.AddTool(ti) != FALSE;
}

bool CToolTipEdit::ShowBalloon(const char* text, UINT timeoutSeconds) {
  if (m_hWnd == nullptr) return false;
  return ::ShowBalloon(text, ::GetParent(m_hWnd), ::GetDlgCtrlID(m_hWnd), timeoutSeconds);
}

bool CToolTipEdit::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.IsWindow()) m_toolTip.RelayEvent(msg);
  return false;
}

void CToolTipEdit::SelectAll() {
  SendMessage(EM_SETSEL, 0, -1);
  SendMessage(EM_SCROLLCARET);
}

bool CToolTipEdit::StillTheFocusSelection() {
  DWORD start = 0, end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start == m_focusSelStart && end == m_focusSelEnd;
}

bool CToolTipEdit::MovedLikeADrag(LPARAM releasedAt) const {
  // The system's own measure of a drag; a hand's twitch while clicking
  // stays within it.
  const int dx = std::abs(static_cast<short>(LOWORD(releasedAt)) - m_pressedAt.x);
  const int dy = std::abs(static_cast<short>(HIWORD(releasedAt)) - m_pressedAt.y);
  return dx * 2 > ::GetSystemMetrics(SM_CXDRAG) || dy * 2 > ::GetSystemMetrics(SM_CYDRAG);
}

LRESULT CToolTipEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  NoteKey(msg);
  switch (msg) {
    case WM_SETFOCUS: {
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      // A press's focus selects at the release: selected now, the whole
      // text would become the anchor of a drag.
      if (m_selectOnFocus && !m_pressing) {
        SelectAll();
        m_focusSelection = true;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&m_focusSelStart),
                    reinterpret_cast<LPARAM>(&m_focusSelEnd));
      }
      return r;
    }
    case WM_MOUSEACTIVATE:
      // A click into an inactive window: the activation may hand this box
      // the focus before the press arrives, so the press cannot tell.
      m_clickBringsFocus = LOWORD(lp) == HTCLIENT && HIWORD(lp) == WM_LBUTTONDOWN && ::GetFocus() != m_hWnd;
      break;
    case WM_LBUTTONDOWN: {
      // The edit places the caret where the press is, and a hand's small
      // move while the button is down drags from there: the selection made
      // by the focus would be gone, and typing would go into the old amount.
      // The release selects all instead. The box that got the focus with
      // its text selected before any click (the dialog opened on it, or Tab
      // came to it) is treated alike: the user clicks before typing.
      const bool firstClick =
          m_clickBringsFocus || ::GetFocus() != m_hWnd || (m_focusSelection && StillTheFocusSelection());
      m_clickBringsFocus = false;
      m_focusSelection = false;
      m_selectOnRelease = false;
      m_pressedAt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      m_pressing = firstClick;
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      m_pressing = false;
      m_selectOnRelease = firstClick && m_selectOnFocus && ::GetFocus() == m_hWnd;
      return r;
    }
    case WM_LBUTTONUP: {
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      if (m_selectOnRelease) {
        m_selectOnRelease = false;
        DWORD start = 0, end = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // A press that dragged keeps its own selection; one that only
        // twitched across a character's middle selected nothing meant.
        if ((start == end || !MovedLikeADrag(lp)) && ::GetFocus() == m_hWnd) SelectAll();
      }
      return r;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      m_clickBringsFocus = false;
      m_focusSelection = false;
      break;
    case WM_KILLFOCUS:
      m_clickBringsFocus = false;
      m_selectOnRelease = false;
      m_focusSelection = false;
      break;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
