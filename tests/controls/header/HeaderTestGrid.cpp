/*
 * Implements the test grid window. Make builds a popup with a 26-pixel header strip at client y 30
 * to 56, one item per width, and MakeBar adds the bar at y 0 to 28 and gives the header its
 * window. Mouse feeds header messages in the order the system sends them. The IHeaderGrid methods
 * answer from the columns, arrangedBy and arrangedDirection fields. WindowProc records grid calls
 * and header notifications and returns the answers the test has set, so a test arranges those
 * fields first and reads the records afterwards.
 */
#include "tests/controls/header/HeaderTestGrid.h"

#include <cstdio>

#include "base/SafeText.h"
#include "tests/support/RealInput.h"

RECT ItemRect(const CHeaderCtrl& header, int item) {
  // rc starts zeroed, so if the call fills nothing the caller gets an empty rectangle.
  RECT rc = {};
  header.GetItemRect(item, &rc);
  return rc;
}

bool CHeaderTestGrid::Make(int cx, int cy, const std::vector<int>& widths, DWORD headerStyle) {
  CreateArgs a;
  a.style = WS_POPUP | WS_CLIPCHILDREN;
  a.x = 40;
  a.y = 40;
  a.cx = cx;
  a.cy = cy;
  // A failure here returns false, and each test asserts on the result.
  if (!Create(a)) return false;
  RECT rc = {0, 30, cx, 56};
  if (!header.Create(WS_VISIBLE | headerStyle, rc, m_hWnd, 7)) return false;
  for (size_t i = 0; i < widths.size(); ++i) {
    char text[8];
    // Items get captions "A", "B", "C" in order, and the text buffer of 8 holds the single
    // character with room to spare.
    SafeFormat(text, sizeof(text), "%c", static_cast<char>('A' + i));
    HDITEMA hdi = {};
    hdi.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH | HDI_LPARAM;
    hdi.pszText = text;
    hdi.fmt = HDF_STRING | HDF_LEFT;
    hdi.cxy = widths[i];
    // The data word is 100 plus the index, such as 102 for item 2, which lets tests tell the data
    // word from the index.
    hdi.lParam = static_cast<LPARAM>(100 + i);
    if (header.InsertItem(static_cast<int>(i), &hdi) < 0) return false;
    Column c;
    c.caption = text;
    columns.push_back(c);
  }
  // Pumping lets the messages caused by creation be handled before a test starts sending mouse
  // input.
  Pump();
  return true;
}

bool CHeaderTestGrid::MakeBar() {
  RECT client = {};
  GetClientRect(&client);
  RECT rc = {0, 0, client.right, 28};
  if (!bar.Create(WS_VISIBLE | HDS_BUTTONS, rc, m_hWnd, 8)) return false;
  bar.InitItems();
  // The header is given the bar's window handle.
  header.SetOption(5, reinterpret_cast<LONG_PTR>(bar.m_hWnd));
  Pump();
  return true;
}

void CHeaderTestGrid::Pump() {
  real_input::PumpFor(20);
}

LRESULT CHeaderTestGrid::Mouse(CWnd& target, UINT msg, int x, int y, WPARAM keys) {
  // The real cursor has to be on the point before the hit test, because the header and its tooltip
  // look at where the cursor really is.
  POINT screen = {x, y};
  ::ClientToScreen(target.m_hWnd, &screen);
  // The real cursor goes there too: controls (the tooltip) hit-test where
  // the cursor really is.
  ::SetCursorPos(screen.x, screen.y);
  // While the header holds the capture the system sends it mouse messages without a hit test or
  // WM_SETCURSOR, so these two are skipped then.
  if (::GetCapture() != target.m_hWnd) {
    target.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // As the system sends it, WM_SETCURSOR's lParam holds HTCLIENT in the low word and the mouse
    // message in the high word.
    target.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(target.m_hWnd), MAKELPARAM(HTCLIENT, msg));
  }
  // The mouse message's lParam carries client coordinates, and negative values such as y -15 are
  // kept as 16-bit signed words. The return value is the target's answer to this message.
  return target.SendMessage(msg, keys, MAKELPARAM(x, y));
}

LRESULT CHeaderTestGrid::NotifyOwner(int code, int row, int column) {
  (void)row;
  // Only right-button notices are recorded, with their column; the row is ignored, and every code
  // gets rightButtonAnswer.
  if (code == kGridNotifyHeaderRightButton) ownerNotices.push_back(column);
  return rightButtonAnswer;
}

int CHeaderTestGrid::GetArrangedBy(int* direction) {
  if (direction != nullptr) *direction = arrangedDirection;
  return arrangedBy;
}

void CHeaderTestGrid::SetArrangedBy(int column, int direction) {
  arrangedBy = column;
  arrangedDirection = direction;
}

bool CHeaderTestGrid::IsColumnShown(int column) {
  // Columns outside the range count as hidden.
  return column >= 0 && column < GetColumnCount() && columns[column].shown;
}

int CHeaderTestGrid::GetCategoryInfo(CategoryInfo* info) {
  // Column -1 is the "None" entry, which is always groupable.
  if (info->column == -1) {
    info->flags = kCategoryGroupable;
    SafeFormat(info->caption, sizeof(info->caption), "None");
    return info->flags;
  }
  if (info->column < 0 || info->column >= GetColumnCount()) return -1;
  const Column& c = columns[info->column];
  // A hidden column is rejected with -1 unless it is the arranged-by column, which still answers.
  if (info->column != arrangedBy && !c.shown) return -1;
  info->flags = c.groupable ? kCategoryGroupable : 0;
  SafeFormat(info->caption, sizeof(info->caption), "%s", c.caption.c_str());
  return info->flags;
}

void CHeaderTestGrid::GetSortOrderCaption(char* buffer, int size) {
  // A nonzero arrangedDirection reads "Lowest on Top" and zero reads "Highest on Top".
  SafeFormat(buffer, size, "%s", arrangedDirection ? "Lowest on Top" : "Highest on Top");
}

bool CHeaderTestGrid::GetHeaderDescription(int column, HeaderDescription* out) {
  if (column < 0 || column >= GetColumnCount()) return false;
  SafeFormat(out->caption, sizeof(out->caption), "%s", columns[column].caption.c_str());
  out->format = HDF_STRING | HDF_LEFT;
  return true;
}

LRESULT CHeaderTestGrid::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GRID_CALL) {
    GridCall call = {wp, lp, 0, {}};
    // For the header menu, lp points to two values: a pointer to the click POINT and the data
    // word. Other ops keep only wp and lp, and every call answers 1.
    if (wp == kGridCallHeaderMenu) {
      const LONG_PTR* args = reinterpret_cast<const LONG_PTR*>(lp);
      call.pt = *reinterpret_cast<const POINT*>(args[0]);
      call.data = static_cast<int>(args[1]);
    }
    calls.push_back(call);
    return 1;
  }
  if (msg == WM_NOTIFY) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
    // Only notifications from the header or the bar are recorded; any other sender goes to
    // CWnd::WindowProc.
    CFlatHeaderCtrl* from = hdr->hwndFrom == header.m_hWnd ? static_cast<CFlatHeaderCtrl*>(&header)
                            : hdr->hwndFrom == bar.m_hWnd  ? static_cast<CFlatHeaderCtrl*>(&bar)
                                                           : nullptr;
    if (from != nullptr) {
      const UINT code = hdr->code;
      notifyCodes.push_back(static_cast<int>(code));
      if (code == HDN_ITEMCHANGINGA || code == HDN_ITEMCHANGINGW)
        return from->OnItemChanging(reinterpret_cast<NMHEADERA*>(lp));
      if (code == HDN_BEGINDRAG) return beginDragAnswer;
      if (code == HDN_ENDDRAG) {
        // The kind is read at this moment, while the header is still inside its end of drag.
        dropKindsAtEndDrag.push_back(from->GetDropKind());
        return endDragAnswer;
      }
    }
  }
  return CWnd::WindowProc(msg, wp, lp);
}
