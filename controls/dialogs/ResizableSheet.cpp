/*
 * Lets a property sheet be resized. OnInitDialog records how far three kinds of child sit from the
 * client's lower-right corner: the tab control (or, in a wizard, the divider), the active page and
 * the seven buttons. Each later WM_SIZE reapplies those margins through ArrangeLayout. The sizing,
 * painting, hit-test and minimum-size branches of WindowProc all wait on m_initialised, which is
 * set only after the margins are measured. A grip drawn in m_gripRect answers hit tests as the
 * frame's lower-right corner.
 */
#include "controls/dialogs/ResizableSheet.h"
#include "controls/dialogs/BaseDialog.h"

namespace {
constexpr int kDividerId = 12326;

RECT ChildRect(HWND parent, HWND child) {
  RECT rc = {};
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}
}  // namespace

void CResizableSheet::UpdateGripRect() {
  RECT client = {};
  GetClientRect(&client);
  // The grip is one vertical-scroll-bar width by one horizontal-scroll-bar height in the client's
  // lower-right corner; a 400 by 300 client with 17-pixel metrics gives {383, 283, 400, 300}.
  m_gripRect = {client.right - m_gripWidth, client.bottom - m_gripHeight, client.right, client.bottom};
}

bool CResizableSheet::OnInitDialog() {
  bool r = CPropertySheet::OnInitDialog();
  LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
  // Only a top-level sheet gets a sizing frame, and SWP_FRAMECHANGED makes the new style take
  // effect; a sheet made as a child keeps its border.
  if (!(style & WS_CHILD)) {
    ::SetWindowLongA(m_hWnd, GWL_STYLE, style | WS_THICKFRAME);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  m_gripWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  m_gripHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  // The margins are measured before the flag is set, so a WM_SIZE that arrives earlier never
  // arranges children with zero gaps.
  RememberLayout();
  m_initialised = 1;
  return r;
}

void CResizableSheet::ResizeKeepingLayout(int cx, int cy) {
  const int initialised = m_initialised;
  // With the flag cleared, the WM_SIZE from this resize skips ArrangeLayout and every child stays
  // put. RememberLayout then measures the margins against the new client size. Before
  // initialisation nothing is measured.
  m_initialised = 0;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_initialised = initialised;
  if (initialised) RememberLayout();
}

void CResizableSheet::RememberLayout() {
  RECT client = {};
  GetClientRect(&client);
  HWND frame = GetTabControl();
  // In a wizard the tab control is hidden and the divider becomes the reference for m_tabGap.
  if (IsWizard()) {
    if (frame != nullptr) ::ShowWindow(frame, SW_HIDE);
    frame = GetDlgItem(kDividerId);
  }
  if (frame != nullptr) {
    RECT rc = ChildRect(m_hWnd, frame);
    m_tabGap = {client.right - rc.right, client.bottom - rc.bottom};
  }
  HWND page = GetActivePageWnd();
  if (page != nullptr) {
    RECT rc = ChildRect(m_hWnd, page);
    m_pageGap = {client.right - rc.right, client.bottom - rc.bottom};
  }
  for (int i = 0; i < 7; ++i) {
    HWND b = GetDlgItem(kButtonIds[i]);
    m_buttonGap[i] = {0, 0};
    if (b == nullptr) continue;
    RECT rc = ChildRect(m_hWnd, b);
    // Buttons keep the offset of their top-left corner, so they follow the corner without being
    // resized.
    m_buttonGap[i] = {client.right - rc.left, client.bottom - rc.top};
  }
  RECT wr = {};
  GetWindowRect(&wr);
  // The whole window size at this point, frame included, becomes the minimum tracking size.
  m_minTrack = {wr.right - wr.left, wr.bottom - wr.top};
  UpdateGripRect();
}

void CResizableSheet::ArrangeLayout() {
  RECT client = {};
  GetClientRect(&client);
  // -1 means no tab display area was found; the page then keeps its own top-left corner.
  POINT pageTopLeft = {-1, -1};
  if (!IsWizard()) {
    HWND tab = GetTabControl();
    if (tab != nullptr) {
      RECT rc = ChildRect(m_hWnd, tab);
      ::SetWindowPos(tab, nullptr, 0, 0, client.right - m_tabGap.x - rc.left,
                     client.bottom - m_tabGap.y - rc.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // TCM_ADJUSTRECT with FALSE shrinks the tab's window rectangle to its display area. It works
      // in the tab's own coordinates, hence the mapping there and back. The page is then placed at
      // that area's top-left.
      RECT area = ChildRect(m_hWnd, tab);
      ::MapWindowPoints(m_hWnd, tab, reinterpret_cast<POINT*>(&area), 2);
      ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      ::MapWindowPoints(tab, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
      pageTopLeft = {area.left, area.top};
    }
  } else {
    HWND divider = GetDlgItem(kDividerId);
    if (divider != nullptr) {
      RECT rc = ChildRect(m_hWnd, divider);
      int h = rc.bottom - rc.top;
      // The divider keeps its height and left edge, and its right and bottom edges keep m_tabGap
      // from the client corner.
      int right = client.right - m_tabGap.x, bottom = client.bottom - m_tabGap.y;
      ::SetWindowPos(divider, nullptr, rc.left, bottom - h, right - rc.left, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  HWND page = GetActivePageWnd();
  if (page != nullptr) {
    RECT rc = ChildRect(m_hWnd, page);
    if (pageTopLeft.x >= 0) {
      rc.left = pageTopLeft.x;
      rc.top = pageTopLeft.y;
    }
    ::SetWindowPos(page, nullptr, rc.left, rc.top, client.right - m_pageGap.x - rc.left,
                   client.bottom - m_pageGap.y - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!m_buttonsFixed) {
    for (int i = 0; i < 7; ++i) {
      HWND b = GetDlgItem(kButtonIds[i]);
      if (b == nullptr) continue;
      ::SetWindowPos(b, nullptr, client.right - m_buttonGap[i].x, client.bottom - m_buttonGap[i].y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ::InvalidateRect(m_hWnd, &m_gripRect, TRUE);
  // The old grip area is invalidated before the rectangle moves and the new one after, so the grip
  // is erased at the old corner and drawn at the new.
  UpdateGripRect();
  ::InvalidateRect(m_hWnd, &m_gripRect, TRUE);
}

LRESULT CResizableSheet::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE: {
      LRESULT r = CPropertySheet::WindowProc(msg, wp, lp);
      // SIZE_MAXSHOW and SIZE_MAXHIDE report other windows being maximised or restored, not a new
      // size of this one.
      if (m_initialised && wp != SIZE_MAXSHOW && wp != SIZE_MAXHIDE) ArrangeLayout();
      return r;
    }
    case WM_PAINT:
      // The grip is drawn on top through GetDC after the base has painted; maximised and child
      // sheets show none.
      if (m_initialised && !::IsZoomed(m_hWnd) && !(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD)) {
        CPropertySheet::WindowProc(msg, wp, lp);
        HDC dc = ::GetDC(m_hWnd);
        RECT grip = m_gripRect;
        ::DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        ::ReleaseDC(m_hWnd, dc);
        return 0;
      }
      break;
    case WM_NCHITTEST:
      if (m_initialised && !(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD)) {
        POINT pt = PointFromLParam(lp);
        ::ScreenToClient(m_hWnd, &pt);
        if (::PtInRect(&m_gripRect, pt)) return HTBOTTOMRIGHT;
      }
      break;
    case WM_GETMINMAXINFO:
      if (m_initialised && m_useMinTrack) {
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = m_minTrack;
        return 0;
      }
      break;
    case WM_COMMAND:
      // After the base handles command 12323 or 12324, the layout is applied again, so whichever
      // page is active then is fitted to the present size.
      if (IsWizard() && (LOWORD(wp) == 12323 || LOWORD(wp) == 12324)) {
        LRESULT r = CPropertySheet::WindowProc(msg, wp, lp);
        ArrangeLayout();
        return r;
      }
      break;
    default: break;
  }
  return CPropertySheet::WindowProc(msg, wp, lp);
}

bool CBasePropertySheet::CreateAtPlaceholder(int placeholderId, HWND parent, DWORD style, DWORD exStyle) {
  if (!Create(parent, style | WS_CHILD, exStyle)) return false;
  HWND holder = ::GetDlgItem(parent, placeholderId);
  if (holder != nullptr) {
    RECT rc = ChildRect(parent, holder);
    ::SetWindowPos(m_hWnd, nullptr, rc.left - 7, rc.top - 7, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return true;
}
