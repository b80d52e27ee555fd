/*
 * Provides the two popup windows of a header column drag: an image that follows the cursor and a
 * marker at the drop position. Both classes are registered once with DefWindowProc and routed to
 * their objects through CWnd::Create, which hands messages to each WindowProc. The drag image
 * paints itself by calling the header's DrawItemContent with the pressed item's attributes and the
 * header's sort state, so it looks like the column. The marker is given the shape of two arrows by
 * a window region and is filled with its own brush. MoveTo centres the marker on a screen point.
 */
#include "controls/header/HeaderDragWnds.h"

#include "controls/header/FlatHeaderCtrl.h"
#include "framework/MemDC.h"

namespace {
const char kDragClass[] = "IWND_Drag";
const char kDropClass[] = "IWND_Drop";

// The classes are registered once with the system's own procedure; each
// window is then routed to its object. The marker paints its own background
// (its brush belongs to the object, not to the class).
bool RegisterOnce(const char* name, HBRUSH background) {
  WNDCLASSEXA wc = {sizeof(wc)};
  // An existing class is reused as it is, so the background of the first registration stays.
  if (::GetClassInfoExA(GetResourceInstance(), name, &wc)) return true;
  wc = {sizeof(wc)};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = GetResourceInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return ::RegisterClassExA(&wc) != 0;
}
}  // namespace

bool CDragWnd::Create(const RECT& screen) {
  // A system colour index plus one is the usual way to name a system colour brush for a class.
  if (!RegisterOnce(kDragClass, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) return false;
  CreateArgs a;
  a.className = kDragClass;
  a.title = nullptr;
  a.style = WS_POPUP | WS_DISABLED;
  a.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  a.x = screen.left;
  a.y = screen.top;
  a.cx = screen.right - screen.left;
  a.cy = screen.bottom - screen.top;
  a.parent = m_header->m_hWnd;
  if (!CWnd::Create(a)) return false;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

void CDragWnd::Paint(HDC target) {
  CMemDC dc(target);
  RECT rc = {};
  GetClientRect(&rc);
  CBrush face;
  face.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::FillRect(dc, &rc, face);
  ::DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, m_header->GetFont());
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  // The image shows the sort mark when its item is the header's sort column.
  int direction = 0;
  m_header->GetSortIndicator(&direction);
  const int margin = m_header->GetMargin();
  m_header->DrawItemContent(dc, rc.left + margin, rc.top, rc.right - margin, rc.bottom, *m_attributes,
                            m_item == m_header->GetSortColumn(), direction);
  ::RestoreDC(dc, saved);
}

LRESULT CDragWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Erasing is skipped because Paint fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    default: return CWnd::WindowProc(msg, wp, lp);
  }
}

bool CDropWnd::Create(int height) {
  if (!RegisterOnce(kDropClass, nullptr)) return false;
  // Adds 20 pixels so the arrows sit above and below the header. For example, a 24-pixel header
  // gives a 44-pixel marker, with the down arrow in rows 0 to 9 and the up arrow in the last 10.
  m_height = height + 20;
  const int h = m_height;
  CreateArgs a;
  a.className = kDropClass;
  a.title = nullptr;
  a.style = WS_POPUP | WS_DISABLED;
  a.exStyle = WS_EX_TOOLWINDOW;
  a.x = a.y = 0;
  a.cx = kWidth;
  a.cy = h;
  if (!CWnd::Create(a)) return false;
  const POINT down[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
  const POINT up[7] = {{4, h}, {4, h - 4}, {0, h - 4}, {6, h - 10}, {12, h - 4}, {8, h - 4}, {8, h}};
  CRgn top, bottom, both;
  // If any region step fails, the marker stays rectangular and Create still succeeds.
  if (top.CreatePolygonRgn(down, 7, WINDING) && bottom.CreatePolygonRgn(up, 7, WINDING) &&
      both.CreateRectRgn(0, 0, 0, 0) && both.CombineRgn(top, bottom, RGN_OR) != ERROR) {
    // The window owns the combined region from here on.
    if (::SetWindowRgn(m_hWnd, both, FALSE)) both.Detach();
  }
  return true;
}

// Centres the marker on the point and shows it topmost without activating it.
void CDropWnd::MoveTo(int x, int y) {
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x - kWidth / 2, y - m_height / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CDropWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The class has no background brush, so erasing and WM_PRINTCLIENT fill with the object's
    // brush, and WM_PAINT only validates.
    case WM_ERASEBKGND: {
      RECT rc = {};
      GetClientRect(&rc);
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, m_brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT rc = {};
      GetClientRect(&rc);
      ::FillRect(reinterpret_cast<HDC>(wp), &rc, m_brush);
      return 0;
    }
    default: return CWnd::WindowProc(msg, wp, lp);
  }
}
