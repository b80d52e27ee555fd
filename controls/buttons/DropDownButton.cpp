/*
 * Runs an owner-drawn push button that shows and hides a CPaneDlg placed at the button's screen
 * rectangle, optionally split so that a left part sends a command to the pane instead. Subclass
 * makes the button owner-drawn, so drawing arrives as a reflected WM_DRAWITEM in OnChildNotify.
 * WindowProc decides at button-down whether the press is in the split part, and the m_pressedLeft
 * flag carries that decision to the reflected BN_CLICKED. One tooltip window holds tool 1 over the
 * whole button and tool 2 over the split part. A right-button release sends the pane
 * kPaneMenuCommand.
 */
#include "controls/buttons/DropDownButton.h"

namespace {
void AddOrUpdateTool(CToolTipCtrl& tip, HWND owner, UINT id, const RECT& rc, const char* text) {
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = rc;
  ti.lpszText = const_cast<char*>(text);
  // The lookup uses a copy whose text pointer is null, so TTM_GETTOOLINFOA does not write a tool's
  // text into the caller's const string.
  TOOLINFOA existing = ti;
  existing.lpszText = nullptr;
  if (tip.SendMessage(TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&existing))) {
    tip.NewToolRect(ti);
    tip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
  } else {
    tip.AddTool(ti);
  }
}
}  // namespace

CDropDownButton::CDropDownButton()
    : m_face(::GetSysColor(COLOR_BTNFACE)), m_text(::GetSysColor(COLOR_BTNTEXT)) {
  // The two pens draw the separator groove: a grey line with a white line one pixel to its left.
  m_grey.CreatePen(PS_SOLID, 1, RGB(0xB2, 0xB2, 0xB2));
  m_white.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
}

bool CDropDownButton::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  LONG style = ::GetWindowLongA(hwnd, GWL_STYLE);
  ::SetWindowLongA(hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
  return true;
}

void CDropDownButton::AttachPane(CPaneDlg* pane, DWORD flags) {
  m_pane = pane;
  // A null pane detaches the current one without creating anything.
  if (m_pane != nullptr) m_pane->CreatePane(this, flags);
}

void CDropDownButton::EnsureTip() {
  // Made once, lazily, and only after the button window exists.
  if (!m_tip.IsWindow() && m_hWnd != nullptr) m_tip.Create(m_hWnd, 0);
}

void CDropDownButton::SetSplitPart(int width, UINT command, const char* tip) {
  m_splitWidth = width;
  m_splitCommand = command;
  // Width and command are kept even without a tip or window; the tool is only added when both are
  // present.
  if (tip == nullptr || m_hWnd == nullptr) return;
  EnsureTip();
  RECT rc = {};
  GetClientRect(&rc);
  // Tool 2 spans just the split part, which lies inside tool 1's whole-button rectangle.
  rc.right = rc.left + width;
  if (m_tip.IsWindow()) AddOrUpdateTool(m_tip, m_hWnd, 2, rc, tip);
}

void CDropDownButton::SetToolTipText(const char* text) {
  if (text == nullptr || m_hWnd == nullptr) return;
  EnsureTip();
  if (!m_tip.IsWindow()) return;
  RECT rc = {};
  GetClientRect(&rc);
  AddOrUpdateTool(m_tip, m_hWnd, 1, rc, text);
  m_tip.Activate(TRUE);
}

bool CDropDownButton::PaneVisible() const {
  return m_pane != nullptr && m_pane->m_hWnd != nullptr && ::IsWindowVisible(m_pane->m_hWnd);
}

void CDropDownButton::Draw(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  RECT rc = dis->rcItem;
  CBrush face;
  face.CreateSolidBrush(m_face);
  ::FillRect(dc, &rc, face);
  // The button stays sunken while the mouse holds it and for as long as the pane is visible.
  const bool sunken = (dis->itemState & ODS_SELECTED) || PaneVisible();
  CPen black, white;
  black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  white.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  // A sunken look swaps the edges: black top and left, white bottom and right.
  HPEN topLeft = sunken ? black : white, bottomRight = sunken ? white : black;
  {
    CSelectObject pen(dc, topLeft);
    ::MoveToEx(dc, rc.left, rc.bottom - 1, nullptr);
    ::LineTo(dc, rc.left, rc.top);
    ::LineTo(dc, rc.right - 1, rc.top);
  }
  {
    CSelectObject pen(dc, bottomRight);
    ::MoveToEx(dc, rc.right - 1, rc.top, nullptr);
    ::LineTo(dc, rc.right - 1, rc.bottom - 1);
    ::LineTo(dc, rc.left - 1, rc.bottom - 1);
  }
  // Each separator is a grey line at x and a white line at x - 1, inset two pixels at top and
  // bottom.
  auto separator = [&](int x) {
    {
      CSelectObject pen(dc, m_grey);
      ::MoveToEx(dc, x, rc.top + 2, nullptr);
      ::LineTo(dc, x, rc.bottom - 2);
    }
    CSelectObject pen(dc, m_white);
    ::MoveToEx(dc, x - 1, rc.top + 2, nullptr);
    ::LineTo(dc, x - 1, rc.bottom - 2);
  };
  // This separator marks off the 16-pixel drop part at the right.
  separator(rc.right - kSeparatorOffset);
  ::SetTextColor(dc, m_text);
  ::SetBkMode(dc, TRANSPARENT);
  if (m_pane != nullptr) {
    RECT faceRect = rc;
    faceRect.right -= kSeparatorOffset;
    // The pane draws the face into the area left of the drop part, and is also given the full
    // rectangle and the draw data.
    m_pane->DrawButtonFace(faceRect, rc, dis);
  }
  // The split separator is drawn last, over whatever the pane drew.
  if (m_splitWidth > 0) separator(rc.left + m_splitWidth);
}

bool CDropDownButton::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_DRAWITEM) {
    Draw(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    // The command goes synchronously to the pane only when the press began in the split part. The
    // flag is cleared on every click, so a later click elsewhere cannot reuse it.
    if (m_pressedLeft && m_splitCommand != 0 && m_pane != nullptr && m_pane->m_hWnd != nullptr)
      ::SendMessageA(m_pane->m_hWnd, WM_COMMAND, m_splitCommand, 0);
    m_pressedLeft = false;
  }
  // Returning false lets the click go on to the parent.
  return false;
}

LRESULT CDropDownButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT pt = PointFromLParam(lp);
      // With a split width of 24, a press at x = 10 counts as the left part and one at x = 30
      // toggles the pane; with width 0 every press toggles the pane.
      m_pressedLeft = m_splitWidth > 0 && pt.x < m_splitWidth;
      // Taken before the press moves the focus here: a pane that closes
      // when it loses the focus is then not opened again by the same press.
      const bool wasVisible = PaneVisible();
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      // A visible pane is passed to ShowPane(0); a hidden one gets the button's screen rectangle.
      if (!m_pressedLeft && m_pane != nullptr) {
        if (wasVisible) {
          m_pane->ShowPane(0);
        } else {
          RECT rc = {};
          GetWindowRect(&rc);
          m_pane->ShowPaneAt(rc.left, rc.top, rc.right, rc.bottom);
        }
        // Repainting keeps the sunken look in step with the pane's visibility.
        Invalidate(FALSE);
      }
      return r;
    }
    case WM_RBUTTONUP:
      if (m_pane != nullptr && m_pane->m_hWnd != nullptr)
        ::SendMessageA(m_pane->m_hWnd, WM_COMMAND, kPaneMenuCommand, 0);
      // Returning without the default processing means no WM_CONTEXTMENU follows the release.
      return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
