/*
 * Implements the resizable dialog base. OnInitDialog adds a sizing frame when the dialog is
 * resizable, takes the starting outer size as the minimum track size and places the grip. After
 * that, OnMessage re-arranges the anchored controls on WM_SIZE, draws the grip, makes it act as
 * the bottom-right sizing border and enforces the minimum size. LoadPlacement stores a profile
 * section and entry, restores the saved placement at once and arms SavePlacement for OnDestroy.
 * The placement is stored as six comma-separated integers. m_initialised keeps sizing and
 * minimum-size handling off until initialisation has run.
 */
#include "controls/dialogs/BaseDialog.h"
#include <cstdio>
#include "framework/App.h"

void DrawSizeGrip(HWND hwnd, const RECT& rc) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  // DrawFrameControl takes a non-const rectangle, hence the copy; BeginPaint/EndPaint make this
  // usable only while handling WM_PAINT.
  RECT grip = rc;
  ::DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  ::EndPaint(hwnd, &ps);
}

// The grip's size follows the system scroll bar width and height.
CBaseDialog::CBaseDialog(UINT templateId, HWND parent)
    : CReceiverDialog(templateId, parent),
      m_gripWidth(::GetSystemMetrics(SM_CXVSCROLL)),
      m_gripHeight(::GetSystemMetrics(SM_CYHSCROLL)) {}

void CBaseDialog::AddAnchor(HWND control, AnchorPoint topLeft, AnchorPoint bottomRight) {
  m_layout.Add(m_hWnd, control, topLeft, bottomRight);
}

void CBaseDialog::UpdateGripRect() {
  RECT client = {};
  GetClientRect(&client);
  // The grip is the client area's bottom-right corner; a 300x200 client with 17-pixel metrics
  // gives {283,183,300,200}.
  m_gripRect = {client.right - m_gripWidth, client.bottom - m_gripHeight, client.right, client.bottom};
}

void CBaseDialog::ArrangeLayout() {
  if (!m_resizable) return;
  ::InvalidateRect(m_hWnd, &m_gripRect, TRUE);
  UpdateGripRect();
  ::InvalidateRect(m_hWnd, &m_gripRect, TRUE);
  m_layout.Arrange(m_hWnd);
  RECT client = {};
  GetClientRect(&client);
  // A 40-pixel square in the bottom-right corner, larger than the grip, is invalidated too.
  RECT corner = {client.right - 40, client.bottom - 40, client.right, client.bottom};
  ::InvalidateRect(m_hWnd, &corner, TRUE);
}

void CBaseDialog::ShowSizeGrip(BOOL show) {
  // Compares as booleans, since a BOOL may hold any non-zero value; only a real change invalidates
  // the grip.
  if ((show != 0) == (m_gripShown != 0)) return;
  m_gripShown = show;
  ::InvalidateRect(m_hWnd, &m_gripRect, TRUE);
}

void CBaseDialog::SetMinTrackSize(const POINT* size) {
  // A null size leaves the current minimum; a size set before OnInitDialog is overwritten there.
  if (size == nullptr) return;
  m_minTrack = *size;
  m_useMinTrack = TRUE;
}

bool CBaseDialog::OnInitDialog() {
  // Dialog templates have no sizing frame; a resizable dialog gets one here
  // (the window keeps its outer size).
  if (m_resizable) {
    // Adding the style needs SWP_FRAMECHANGED to take effect; this happens before the base
    // initialisation runs.
    LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    ::SetWindowLongA(m_hWnd, GWL_STYLE, style | WS_THICKFRAME | WS_CLIPCHILDREN);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  bool r = CReceiverDialog::OnInitDialog();
  RECT wr = {};
  GetWindowRect(&wr);
  // The whole outer size after initialisation becomes the minimum, so a 400x300 window cannot be
  // dragged smaller than 400x300.
  m_minTrack = {wr.right - wr.left, wr.bottom - wr.top};
  UpdateGripRect();
  // Set last, so WM_SIZE and WM_GETMINMAXINFO arriving during initialisation are ignored.
  m_initialised = 1;
  return r;
}

void CBaseDialog::OnDestroy() {
  // Saved before the base destroy, while the window still exists.
  if (m_savePlacement) SavePlacement();
  CReceiverDialog::OnDestroy();
}

bool CBaseDialog::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.IsWindow()) m_toolTip.RelayEvent(msg);
  return CReceiverDialog::PreTranslateMessage(msg);
}

void CBaseDialog::LoadPlacement(const char* section, const char* entry, DWORD flags, int showCommand) {
  // Null names become empty, and an empty section makes saving and restoring do nothing.
  m_section = section ? section : "";
  m_entry = entry ? entry : "";
  m_placementFlags = flags;
  m_savePlacement = TRUE;
  RestorePlacement(showCommand);
  ::UpdateWindow(m_hWnd);
}

void CBaseDialog::SavePlacement() {
  CWinApp* app = GetApp();
  if (app == nullptr || m_section.empty()) return;
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof(wp);
  if (!::GetWindowPlacement(m_hWnd, &wp)) return;
  char text[128];
  // The format is "left,top,right,bottom,showCmd,flags", for example "100,80,500,380,1,0".
  std::snprintf(text, sizeof(text), "%d,%d,%d,%d,%d,%d", static_cast<int>(wp.rcNormalPosition.left),
                static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
                static_cast<int>(wp.rcNormalPosition.bottom), static_cast<int>(wp.showCmd),
                static_cast<int>(wp.flags));
  app->WriteProfileString(m_section.c_str(), m_entry.c_str(), text);
}

void CBaseDialog::RestorePlacement(int showCommand) {
  CWinApp* app = GetApp();
  if (app == nullptr || m_section.empty()) return;
  std::string text = app->GetProfileString(m_section.c_str(), m_entry.c_str(), "");
  int l, t, r, b, show, flags;
  // A missing entry or text without all six integers leaves the placement unchanged.
  if (text.empty() || std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &l, &t, &r, &b, &show, &flags) != 6)
    return;
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof(wp);
  ::GetWindowPlacement(m_hWnd, &wp);
  wp.rcNormalPosition = {l, t, r, b};
  // Only the min-position and restore-to-maximised flags survive from the saved text.
  wp.flags = static_cast<UINT>(flags) & (WPF_SETMINPOSITION | WPF_RESTORETOMAXIMIZED);
  if (showCommand != -1)
    wp.showCmd = static_cast<UINT>(showCommand);
  else
    wp.showCmd =
        (show >= SW_SHOWNORMAL && show <= SW_SHOWMAXIMIZED) ? static_cast<UINT>(show) : SW_SHOWNORMAL;
  // A place saved on a screen that is gone comes back onto the nearest one.
  if (::MonitorFromRect(&wp.rcNormalPosition, MONITOR_DEFAULTTONULL) == nullptr) {
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (::GetMonitorInfoA(::MonitorFromRect(&wp.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &mi)) {
      RECT& n = wp.rcNormalPosition;
      const RECT& work = mi.rcWork;
      // The size is first clamped to the work area, then shifted inside it: with work
      // {0,0,1920,1040} and a saved {2000,100,2400,400}, the result is {1520,100,1920,400}.
      int w = n.right - n.left, h = n.bottom - n.top;
      if (w > work.right - work.left) w = work.right - work.left;
      if (h > work.bottom - work.top) h = work.bottom - work.top;
      int x = n.left < work.left ? work.left : (n.left + w > work.right ? work.right - w : n.left);
      int y = n.top < work.top ? work.top : (n.top + h > work.bottom ? work.bottom - h : n.top);
      n = {x, y, x + w, y + h};
    }
  }
  ::SetWindowPlacement(m_hWnd, &wp);
}

bool CBaseDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_SIZE:
      // SIZE_MAXSHOW and SIZE_MAXHIDE concern other windows, not a change of this one's size.
      if (wp != SIZE_MAXSHOW && wp != SIZE_MAXHIDE && m_initialised && m_resizable) ArrangeLayout();
      break;
    case WM_PAINT:
      // No grip is drawn when maximised; otherwise the message is consumed here.
      if (m_gripShown && !::IsZoomed(m_hWnd)) {
        DrawSizeGrip(m_hWnd, m_gripRect);
        *result = 0;
        return true;
      }
      break;
    case WM_PRINTCLIENT:
      // Drawn after the dialog's own background so a capture shows the grip.
      if (m_gripShown && !::IsZoomed(m_hWnd)) {
        ::DefDlgProcA(m_hWnd, WM_ERASEBKGND, wp, 0);
        RECT grip = m_gripRect;
        ::DrawFrameControl(reinterpret_cast<HDC>(wp), &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        *result = 0;
        return true;
      }
      break;
    case WM_NCHITTEST:
      if (m_gripShown) {
        // lParam holds screen coordinates, so the point is converted to client coordinates before
        // the test; HTBOTTOMRIGHT makes the grip resize like the frame corner.
        POINT pt = PointFromLParam(lp);
        ::ScreenToClient(m_hWnd, &pt);
        if (::PtInRect(&m_gripRect, pt)) {
          *result = HTBOTTOMRIGHT;
          return true;
        }
      }
      break;
    case WM_GETMINMAXINFO:
      if (m_initialised && m_useMinTrack) {
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = m_minTrack;
        *result = 0;
        return true;
      }
      break;
    default: break;
  }
  // Anything not consumed above goes to the base dialog.
  return CReceiverDialog::OnMessage(msg, wp, lp, result);
}
