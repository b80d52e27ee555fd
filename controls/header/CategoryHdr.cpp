/*
 * Drives a three-item header bar that shows which grid column the rows are arranged by. Item 0 is
 * a fixed-width label, item 1 holds the arranged-by column's caption and image, and item 2 holds
 * the sort order caption that carries the sort mark. InitItems builds the items and must run
 * before Refresh, which returns early while fewer than three items exist. A press on item 1 opens
 * an owner-drawn popup; while it is tracked, m_menu points at the stack menu so WM_MEASUREITEM and
 * WM_DRAWITEM reach it, and the menu calls back into MeasureMenuItem and DrawMenuItem.
 */
#include "controls/header/CategoryHdr.h"

#include <cstring>

#include "base/SafeText.h"
#include "controls/header/CategoryMenu.h"

namespace {
const char kArrangedBy[] = "Arranged By:";

// The mask covers only text and format, so the item's width and image stay as they are.
void SetItemText(const CHeaderCtrl& header, int item, const char* text, int format) {
  HDITEMA hdi = {};
  hdi.mask = HDI_TEXT | HDI_FORMAT;
  hdi.pszText = const_cast<char*>(text);
  hdi.fmt = format;
  header.SetItem(item, &hdi);
}
}  // namespace

void CCategoryHdr::InitItems() {
  if (m_grid != nullptr && m_grid->GetReportHeader() != nullptr)
    SetImageList(m_grid->GetReportHeader()->GetImageList());
  HDITEMA hdi = {};
  hdi.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
  hdi.pszText = const_cast<char*>(kArrangedBy);
  hdi.fmt = HDF_STRING | HDF_RIGHT;
  // Width just fits the label plus margins, with no room for a sort mark; it becomes both minimum
  // and maximum below, so item 0 cannot be resized.
  const int best = CalcBestWidth(hdi, false);
  hdi.cxy = best;
  InsertItem(0, &hdi);
  // Items 1 and 2 start empty at 20 and 10 pixels; Refresh fills them in.
  hdi.pszText = const_cast<char*>("");
  hdi.fmt = HDF_STRING | HDF_LEFT;
  hdi.cxy = 20;
  InsertItem(1, &hdi);
  hdi.fmt = HDF_STRING | HDF_CENTER;
  hdi.cxy = 10;
  InsertItem(2, &hdi);
  HeaderItemRecord rec;
  // The no-divider flag also makes FindResizableColumn skip item 0.
  rec.flags = kHeaderNoDivider;
  rec.minWidth = rec.maxWidth = best;
  SetItemEx(0, rec);
  // Reset so that items 1 and 2 inherit neither the no-divider flag nor item 0's maximum.
  rec = HeaderItemRecord();
  rec.minWidth = 20;
  SetItemEx(1, rec);
  rec.minWidth = 10;
  SetItemEx(2, rec);
  // Seeded from the real window style so UpdateVisibility's change check compares against what is
  // actually on screen.
  m_shownState = (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE) ? SW_SHOW : SW_HIDE;
  Refresh(false);
}

void CCategoryHdr::Refresh(bool directionOnly) {
  // Items 1 and 2 must exist, so this does nothing before InitItems.
  if (m_grid == nullptr || GetItemCount() < 3) return;
  int direction = 0;
  const int column = m_grid->GetArrangedBy(&direction);
  if (!directionOnly) {
    HeaderDescription desc;
    // Column -1 means the grid is not arranged, and item 1 is then blanked.
    if (column >= 0 && m_grid->GetHeaderDescription(column, &desc)) {
      HDITEMA hdi = {};
      hdi.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
      hdi.pszText = desc.caption;
      hdi.fmt = desc.format;
      hdi.iImage = desc.image;
      SetItem(1, &hdi);
    } else {
      SetItemText(*this, 1, "", HDF_STRING | HDF_RIGHT);
    }
  }
  // Stays empty when not arranged, which blanks item 2.
  char caption[80] = {};
  if (column >= 0) m_grid->GetSortOrderCaption(caption, sizeof(caption));
  SetItemText(*this, 2, caption, HDF_STRING | (IsAutoFit() ? HDF_RIGHT : HDF_LEFT));
  RECT rc = {};
  GetWindowRect(&rc);
  // Item 2 takes half the bar's window width on every refresh, e.g. 150 pixels for a 300-pixel
  // bar.
  SetItemWidth(2, (rc.right - rc.left) / 2);
  // The mark goes on item 2 while arranged and is cleared with item -1 otherwise; notify true
  // makes SetSortColumn send WM_GRID_CALL to the parent.
  if (column >= 0)
    SetSortColumn(2, direction, true);
  else
    SetSortColumn(-1, 0, true);
}

void CCategoryHdr::UpdateVisibility() {
  int state = SW_SHOW;
  // Without show-only-while-grouped, or without a grid, the state is always SW_SHOW.
  if (m_showOnlyGrouped && m_grid != nullptr) {
    int direction = 0;
    state = m_grid->GetArrangedBy(&direction) >= 0 ? SW_SHOW : SW_HIDE;
  }
  // Only a change of state shows or hides the window and re-lays out the grid.
  if (state == m_shownState) return;
  m_shownState = state;
  ShowWindow(state);
  if (m_grid != nullptr) {
    m_grid->RecalcLayout();
    m_grid->ApplyHorizontalScroll();
  }
}

void CCategoryHdr::SyncWidths() {
  if (m_grid == nullptr) return;
  CFlatHeaderCtrl* header = m_grid->GetReportHeader();
  if (header == nullptr) return;
  // Position -1 fits every column. The grid header is fitted from position 0 only when the grid is
  // grouped, and FitToHeader honours that position only while that header's auto-fit is on.
  FitToHeader(*header, -1);
  header->FitToHeader(*this, (m_grid->GetGridStyle() & kGridStyleGrouped) ? 0 : -1);
}

HMENU CCategoryHdr::GetOpenMenu() const {
  return m_menu != nullptr ? m_menu->GetSafeHmenu() : nullptr;
}

// Ids come from OpenPopup's entries: a column number, or -1 for the last entry after WM_COMMAND's
// short cast. Direction 1 is always requested.
bool CCategoryHdr::OnCommand(int id) {
  if (m_grid != nullptr) m_grid->SetArrangedBy(id, 1);
  return true;
}

// Leaves buffer empty when there is no grid or when GetCategoryInfo returns a negative value;
// otherwise it copies the category caption, bounded by size.
void CCategoryHdr::CaptionOf(int column, char* buffer, int size, CategoryInfo* info) {
  info->column = column;
  buffer[0] = 0;
  if (m_grid == nullptr || m_grid->GetCategoryInfo(info) < 0) return;
  SafeConcatN(buffer, info->caption, 0, size);
}

void CCategoryHdr::OpenPopup(POINT pt) {
  // No second popup opens while one is being tracked.
  if (m_grid == nullptr || m_menu != nullptr) return;
  CCategoryMenu menu(this, m_imageWidth);
  if (!menu.CreatePopupMenu()) return;
  int direction = 0;
  const int arranged = m_grid->GetArrangedBy(&direction);
  const int columns = m_grid->GetColumnCount();
  for (int column = 0; column < columns; ++column) {
    // Hidden columns are skipped, except the one currently arranged by, which stays in the list.
    if (column != arranged && !m_grid->IsColumnShown(column)) continue;
    CategoryInfo info;
    info.column = column;
    const int flags = m_grid->GetCategoryInfo(&info);
    // Only columns whose flags include kCategoryGroupable get an entry; the column number is both
    // the command id and the item data that the measure and draw calls read back.
    if (flags < 0 || !(flags & kCategoryGroupable)) continue;
    ::AppendMenuA(menu.GetSafeHmenu(), MF_OWNERDRAW, static_cast<UINT_PTR>(column),
                  reinterpret_cast<LPCSTR>(static_cast<LONG_PTR>(column)));
  }
  ::AppendMenuA(menu.GetSafeHmenu(), MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu.GetSafeHmenu(), MF_OWNERDRAW, static_cast<UINT_PTR>(static_cast<WORD>(-1)),
                reinterpret_cast<LPCSTR>(static_cast<LONG_PTR>(-1)));
  ::ClientToScreen(m_hWnd, &pt);
  // m_menu points at a stack object only for the duration of the modal TrackPopupMenu call and is
  // cleared before menu goes out of scope.
  m_menu = &menu;
  ::TrackPopupMenu(menu.GetSafeHmenu(), TPM_CENTERALIGN | TPM_LEFTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
  m_menu = nullptr;
}

void CCategoryHdr::MeasureMenuItem(MEASUREITEMSTRUCT* mis) {
  char caption[80];
  CategoryInfo info;
  CaptionOf(static_cast<int>(static_cast<LONG_PTR>(mis->itemData)), caption, sizeof(caption), &info);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, GetFont());
  SIZE sz = {};
  ::GetTextExtentPoint32A(dc, caption, static_cast<int>(std::strlen(caption)), &sz);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  mis->itemWidth = static_cast<UINT>(sz.cx);
  // Height is the taller of image and text plus 2, e.g. 16-pixel images with a 13-pixel font give
  // 18; width is the caption text alone.
  mis->itemHeight = static_cast<UINT>((m_imageHeight > tm.tmHeight ? m_imageHeight : tm.tmHeight) + 2);
}

void CCategoryHdr::DrawMenuItem(DRAWITEMSTRUCT* dis) {
  char caption[80];
  CategoryInfo info;
  CaptionOf(static_cast<int>(static_cast<LONG_PTR>(dis->itemData)), caption, sizeof(caption), &info);
  HDC dc = dis->hDC;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  // With no popup tracked, the bar's own menu colours are used instead.
  const COLORREF gutter = m_menu != nullptr ? m_menu->GetGutterColor() : m_clrMenuHilight;
  const COLORREF menuColor = m_menu != nullptr ? m_menu->GetMenuColor() : m_clrMenu;
  RECT rc = dis->rcItem;
  ::InflateRect(&rc, -1, -1);
  if (selected) {
    CBrush fill;
    fill.CreateSolidBrush(gutter);
    ::FillRect(dc, &rc, fill);
  }
  HIMAGELIST images = GetImageList();
  // The image is drawn at the inset rectangle's top-left only when the category has one and the
  // bar has an image list.
  if ((info.flags & kCategoryHasImage) && images != nullptr)
    ::ImageList_Draw(images, info.image, dc, rc.left, rc.top, ILD_TRANSPARENT);
  // SaveDC and RestoreDC undo the font and colour changes on the menu's DC.
  const int saved = ::SaveDC(dc);
  ::SelectObject(dc, GetFont());
  ::SetBkColor(dc, selected ? gutter : menuColor);
  ::SetTextColor(dc, m_clrMenuText);
  RECT text = rc;
  // Text always starts past the image column, even when no image is drawn, so captions line up.
  text.left += m_imageWidth + 2;
  ::DrawTextA(dc, caption, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  ::RestoreDC(dc, saved);
  // The frame goes on the full item rectangle, outside the inset fill.
  if (selected) ::FrameRect(dc, &dis->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

LRESULT CCategoryHdr::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const POINT pt = PointFromLParam(lp);
      // Remembered so that WM_LBUTTONUP can tell a divider drag from a click.
      m_pressOnDivider = (m_hitFlags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
      // The caption area is item 1 short of the divider's grip: a press on a
      // divider drags the divider and never opens the popup.
      RECT caption = {};
      GetItemRect(1, &caption);
      caption.right -= ::GetSystemMetrics(SM_CXDRAG) + 1;
      if (!m_pressOnDivider && ::PtInRect(&caption, pt)) {
        OpenPopup(pt);
        return 0;
      }
      int direction = 0;
      // Otherwise the base handler runs only for divider presses or while arranged; a press
      // elsewhere on an unarranged bar is swallowed.
      if (m_pressOnDivider || (m_grid != nullptr && m_grid->GetArrangedBy(&direction) >= 0))
        return CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT pt = PointFromLParam(lp);
      const bool onDivider = m_pressOnDivider != 0;
      m_pressOnDivider = 0;
      // The base handler runs first, so widths are synced and the grid is laid out with the sizes
      // it leaves.
      LRESULT r = CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      SyncWidths();
      if (m_grid != nullptr) m_grid->RecalcLayout();
      RECT item2 = {};
      GetItemRect(2, &item2);
      int direction = 0;
      const int column = m_grid != nullptr ? m_grid->GetArrangedBy(&direction) : -1;
      // A release on item 2 that did not start on a divider flips the direction (0 becomes 1,
      // anything else becomes 0); the order caption is then refreshed and the rows re-sorted.
      if (!onDivider && ::PtInRect(&item2, pt) && column >= 0) {
        m_grid->SetArrangedBy(column, direction != 0 ? 0 : 1);
        Refresh(true);
        m_grid->SortRows();
      }
      return r;
    }
    case WM_MOUSEMOVE: {
      // Read before the base handler runs; while a divider is tracked, each move copies the bar's
      // widths onto the grid header.
      const bool tracking = IsTracking();
      LRESULT r = CFlatHeaderCtrl::WindowProc(msg, wp, lp);
      if (tracking && m_grid != nullptr) {
        if (CFlatHeaderCtrl* header = m_grid->GetReportHeader()) header->FitToHeader(*this, -1);
        m_grid->MarkLayoutChanged();
      }
      return r;
    }
    case WM_COMMAND:
      // A menu command has no control handle and notification code 0; the short cast turns the
      // last entry's 0xFFFF id into -1.
      if (lp == 0 && HIWORD(wp) == 0) return OnCommand(static_cast<short>(LOWORD(wp))) ? 0 : 1;
      break;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // Menu owner-draw messages go to the popup only while it is tracked; everything else falls
      // through to the base class.
      if (mis != nullptr && mis->CtlType == ODT_MENU && m_menu != nullptr) {
        m_menu->MeasureItem(mis);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      DRAWITEMSTRUCT* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (dis != nullptr && dis->CtlType == ODT_MENU && m_menu != nullptr) {
        m_menu->DrawItem(dis);
        return TRUE;
      }
      break;
    }
    default: break;
  }
  return CFlatHeaderCtrl::WindowProc(msg, wp, lp);
}
