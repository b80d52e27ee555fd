#include "controls/edits/ToolTipEdit.h"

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

LRESULT CToolTipEdit::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETFOCUS) {
    LRESULT r = CWnd::WindowProc(msg, wp, lp);
    if (m_selectOnFocus) {
      SendMessage(EM_SETSEL, 0, -1);
      SendMessage(EM_SCROLLCARET);
    }
    return r;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
