/*
 * Runs a colour picker button, owner-drawn as a sunken swatch with a caption and a scroll-down
 * arrow; a click opens a CColourPopup below it. The popup sends its selection messages to the
 * picker's window, and WindowProc stores each colour as background or text by m_mode and passes
 * every event to the parent with the control id. m_popup links the two objects, and whichever side
 * goes first clears the other's pointer.
 */
#include "controls/colour/ColourPicker.h"

#include <algorithm>

#include "controls/colour/ColourPopup.h"
#include "framework/GdiObjects.h"

CColourPicker::CColourPicker() : m_back(::GetSysColor(COLOR_BTNFACE)), m_text(::GetSysColor(COLOR_BTNTEXT)) {}

CColourPicker::~CColourPicker() {
  // The popup's back pointers are cleared before it is destroyed, so its teardown neither messages
  // nor touches this picker.
  if (m_popup != nullptr) {
    CColourPopup* popup = m_popup;
    m_popup = nullptr;
    popup->m_picker = nullptr;
    popup->m_pickerWnd = nullptr;
    popup->DestroyWindow();
  }
}

bool CColourPicker::Subclass(HWND hwnd) {
  if (!SubclassWindow(hwnd)) return false;
  LONG style = ::GetWindowLongA(hwnd, GWL_STYLE);
  ::SetWindowLongA(hwnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
  SizeToContent();
  return true;
}

bool CColourPicker::Create(const char* caption, DWORD style, const RECT& rc, HWND parent, int id) {
  HWND hwnd =
      ::CreateWindowExA(0, "BUTTON", caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rc.left, rc.top,
                        rc.right - rc.left, rc.bottom - rc.top, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetResourceInstance(), nullptr);
  return hwnd != nullptr && Subclass(hwnd);
}

void CColourPicker::SizeToContent() {
  const int cxEdge = ::GetSystemMetrics(SM_CXEDGE), cyEdge = ::GetSystemMetrics(SM_CYEDGE);
  // The arrow is the largest of the thumb metrics and five edge widths; with edges of 2 and thumbs
  // of 17 it is 17, giving a height of 21 and a width of at least 38.
  const int arrow = std::max(std::max(::GetSystemMetrics(SM_CXHTHUMB), 5 * cxEdge),
                             std::max(::GetSystemMetrics(SM_CYVTHUMB), 5 * cyEdge));
  RECT rc = {};
  GetWindowRect(&rc);
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  // The existing width is kept, but never below two arrows plus edges; the height always follows
  // the arrow.
  const int width = std::max(2 * (arrow + cxEdge), static_cast<int>(rc.right - rc.left));
  const int height = arrow + 2 * cyEdge;
  ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client = {};
  GetClientRect(&client);
  m_arrowRect = {client.right - cxEdge - arrow, cyEdge, client.right - cxEdge, client.bottom - cyEdge};
}

void CColourPicker::SetColour(COLORREF colour) {
  m_back = colour;
  if (IsWindow()) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CColourPicker::SetTextColour(COLORREF colour) {
  m_text = colour;
  if (IsWindow()) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

HWND CColourPicker::GetPopupWindow() const {
  return m_popup != nullptr ? m_popup->m_hWnd : nullptr;
}

void CColourPicker::StoreColour(COLORREF colour) {
  if (m_mode == 1)
    SetTextColour(colour);
  else
    SetColour(colour);
}

void CColourPicker::NotifyParent(UINT msg, COLORREF colour) {
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr) ::SendMessageA(parent, msg, colour, ::GetDlgCtrlID(m_hWnd));
}

void CColourPicker::OpenPopup() {
  // Only one popup at a time; a click while one is open does nothing.
  if (m_popup != nullptr) return;
  m_popupOpen = 1;
  RECT rc = {};
  GetWindowRect(&rc);
  const COLORREF current = m_mode == 1 ? m_text : m_back;
  m_popup = CColourPopup::Open(rc.left, rc.bottom, current, this, "More...");
  // If no popup could be made the arrow does not stay pushed.
  if (m_popup == nullptr) m_popupOpen = 0;
  Invalidate(FALSE);
  // The parent hears the current colour as a selection change as soon as the popup opens.
  NotifyParent(WM_CPN_SELCHANGE, current);
}

void CColourPicker::Draw(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  RECT rc = dis.rcItem;
  RECT arrow = m_arrowRect;
  UINT arrowState = DFCS_SCROLLDOWN;
  // The arrow looks pushed while the button is held or the popup is open.
  if ((dis.itemState & ODS_SELECTED) || m_popupOpen) arrowState |= DFCS_PUSHED;
  ::DrawFrameControl(dc, &arrow, DFC_SCROLL, arrowState);
  ::DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
  const int cxEdge = ::GetSystemMetrics(SM_CXEDGE), cyEdge = ::GetSystemMetrics(SM_CYEDGE);
  // The swatch fills the space between the sunken edge and the arrow; the caption and focus
  // rectangle go inside it.
  RECT inside = {rc.left + cxEdge, rc.top + cyEdge, arrow.left, rc.bottom - cyEdge};
  CBrush brush;
  brush.CreateSolidBrush(m_back);
  ::FillRect(dc, &inside, brush);
  char caption[256] = {};
  ::GetWindowTextA(m_hWnd, caption, sizeof(caption));
  if (caption[0] != '\0') {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_text);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CSelectObject selectFont(dc, font);
    ::DrawTextA(dc, caption, -1, &inside, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (dis.itemState & ODS_FOCUS) {
    RECT focus = inside;
    ::InflateRect(&focus, -1, -1);
    ::DrawFocusRect(dc, &focus);
  }
}

bool CColourPicker::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_DRAWITEM) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  // A click anywhere on the button, arrow or swatch, opens the popup.
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    OpenPopup();
    *result = 0;
    return true;
  }
  return false;
}

LRESULT CColourPicker::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CPN_SELENDOK:
    case WM_CPN_SELENDCANCEL:
      // The popup is ending and will delete itself, so the pointer is dropped first; the parent
      // then gets close-up, the ending message and a final selection change, each with the chosen
      // colour.
      m_popupOpen = 0;
      m_popup = nullptr;
      StoreColour(static_cast<COLORREF>(wp));
      NotifyParent(WM_CPN_CLOSEUP, static_cast<COLORREF>(wp));
      NotifyParent(msg, static_cast<COLORREF>(wp));
      NotifyParent(WM_CPN_SELCHANGE, static_cast<COLORREF>(wp));
      return 0;
    case WM_CPN_SELCHANGE:
      // Hovered colours are stored only with tracking on, but the parent always hears of them.
      if (m_trackSelection) StoreColour(static_cast<COLORREF>(wp));
      NotifyParent(WM_CPN_SELCHANGE, static_cast<COLORREF>(wp));
      return 0;
    case WM_CREATE: {
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      SizeToContent();
      return r;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

void DDX_ColourPicker(bool save, HWND dialog, int id, COLORREF& colour) {
  // Nothing changes when the control is not a CColourPicker.
  CColourPicker* picker = dynamic_cast<CColourPicker*>(CWnd::FromHandle(::GetDlgItem(dialog, id)));
  if (picker == nullptr) return;
  if (save)
    colour = picker->GetMode() == 1 ? picker->GetTextColour() : picker->GetColour();
  else if (picker->GetMode() == 1)
    picker->SetTextColour(colour);
  else
    picker->SetColour(colour);
}
