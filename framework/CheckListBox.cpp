/*
 * Turns a dialog's list box into a list of check boxes, keeping each item's check state as its
 * item data (1 or 0). GetCheck reads that value, and SetCheck writes it and repaints the item.
 * WindowProc catches clicks in the box column and the space bar. Toggle flips the state and tells
 * the parent with an LBN_SELCHANGE command. The dialog forwards WM_MEASUREITEM and WM_DRAWITEM to
 * MeasureItem and DrawItem, which size the rows and paint the box and text.
 */
#include "framework/CheckListBox.h"

#include <string>

namespace {
// Pixel gap to the left of the box. Twice that separates the box from the text.
constexpr int kBoxMargin = 2;
}  // namespace

bool CCheckListBox::Attach(HWND dialog, int id) {
  return SubclassWindow(::GetDlgItem(dialog, id));
}

int CCheckListBox::AddString(const char* text, bool checked) {
  int index = static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
  if (index >= 0) SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
  return index;
}

int CCheckListBox::GetCount() const {
  return static_cast<int>(SendMessage(LB_GETCOUNT));
}

bool CCheckListBox::GetCheck(int index) const {
  LRESULT data = SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index));
  // An invalid index returns LB_ERR, which reads as unchecked.
  return data != LB_ERR && data != 0;
}

void CCheckListBox::SetCheck(int index, bool checked) {
  // An out-of-range index is ignored.
  if (index < 0 || index >= GetCount()) return;
  SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), checked ? 1 : 0);
  RECT rc;
  // Only this item's rectangle is repainted.
  if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
    ::InvalidateRect(m_hWnd, &rc, TRUE);
}

void CCheckListBox::ResetContent() {
  SendMessage(LB_RESETCONTENT);
}

void CCheckListBox::Toggle(int index) {
  SetCheck(index, !GetCheck(index));
  HWND parent = ::GetParent(m_hWnd);
  if (parent)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(m_hWnd));
}

int CCheckListBox::BoxSize() {
  // The box is as high as the system's menu check mark.
  return ::GetSystemMetrics(SM_CYMENUCHECK);
}

void CCheckListBox::MeasureItem(HWND owner, MEASUREITEMSTRUCT* item) {
  HDC dc = ::GetDC(owner);
  HFONT font = reinterpret_cast<HFONT>(::SendMessageA(owner, WM_GETFONT, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(owner, dc);
  // Example: font height 16 gives 18. With a 15-pixel box the minimum is 17, so the row is 18
  // high.
  int height = tm.tmHeight + 2;
  if (height < BoxSize() + kBoxMargin) height = BoxSize() + kBoxMargin;
  item->itemHeight = static_cast<UINT>(height);
}

bool CCheckListBox::DrawItem(const DRAWITEMSTRUCT* item) {
  // Draw requests for another control return false, so the dialog can pass them on.
  if (item->hwndItem != m_hWnd) return false;
  HDC dc = item->hDC;
  RECT rc = item->rcItem;
  bool selected = (item->itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &rc, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An itemID of -1 (an empty list with the focus) gets only the background.
  if (item->itemID == static_cast<UINT>(-1)) return true;
  int box = BoxSize();
  // The box is centred vertically, e.g. row 18 and box 15 give a top offset of 1.
  RECT boxRect = {rc.left + kBoxMargin, rc.top + (rc.bottom - rc.top - box) / 2, 0, 0};
  boxRect.right = boxRect.left + box;
  boxRect.bottom = boxRect.top + box;
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (GetCheck(static_cast<int>(item->itemID))) state |= DFCS_CHECKED;
  if (!::IsWindowEnabled(m_hWnd)) state |= DFCS_INACTIVE;
  ::DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);

  int length = static_cast<int>(SendMessage(LB_GETTEXTLEN, item->itemID));
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) SendMessage(LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text.data()));
  RECT textRect = rc;
  textRect.left = boxRect.right + 2 * kBoxMargin;
  int oldMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  ::DrawTextA(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SetTextColor(dc, oldColor);
  ::SetBkMode(dc, oldMode);
  if (item->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &rc);
  return true;
}

LRESULT CCheckListBox::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // LB_ITEMFROMPOINT puts the index in the low word. A nonzero high word means the point lies
      // outside the client area.
      LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, lp);
      int x = static_cast<short>(LOWORD(lp));
      // The default handling runs first, so the selection and focus move before the box flips.
      if (HIWORD(hit) == 0 && x < BoxSize() + 2 * kBoxMargin) {
        LRESULT r = Default(msg, wp, lp);
        Toggle(static_cast<int>(LOWORD(hit)));
        return r;
      }
      break;
    }
    case WM_KEYDOWN:
      // Space toggles the current item and is consumed. The matching WM_CHAR is consumed too, so
      // it never reaches the default handling.
      if (wp == VK_SPACE) {
        int index = static_cast<int>(SendMessage(LB_GETCURSEL));
        if (index >= 0) Toggle(index);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == ' ') return 0;
      break;
  }
  return Default(msg, wp, lp);
}
