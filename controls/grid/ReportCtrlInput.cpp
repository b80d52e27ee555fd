// The grid's input: hit testing, mouse, keys, wheel, scroll bars, header
// notifications, tooltips, the in-place editor and the layout.
#include <algorithm>
#include <cstring>
#include "controls/grid/CellEditWnd.h"
#include "controls/grid/ReportCtrl.h"

namespace {
// Gap in pixels kept between the cell's left edge, its image, its second image or check box and
// its text. HitTest, BeginEdit and the divider auto-width all add it the same way, so their sums
// must stay in step.
constexpr int kMargin = 2;
// The tooltip holds just this one tool, covering the client area. EnableToolTips, OnMouseMove and
// WM_SIZE all address that tool by this id.
constexpr UINT_PTR kTipId = 7777;

// The high bit of GetKeyState is set while the key is held, as of the message now being handled.
bool KeyDown(int vk) {
  return (::GetKeyState(vk) & 0x8000) != 0;
}
}  // namespace

// ---------------------------------------------------------------------------
// Layout and scrolling.

void CReportCtrl::RecalcLayout() {
  // Returns early unless OnOwnThread holds, so layout is only changed from the thread the check
  // accepts.
  if (m_hWnd == nullptr || !OnOwnThread()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Vertical bands from the top are: category bar, header, new-item row, then the rows. With a bar
  // of 0, a header of 20, a row height of 18 and a dialog frame of 3, m_newRowTop is 20 and
  // m_rowsTop is 20 + 18 + 6 = 44.
  int barH = CategoryBarHeight();
  m_headerHeight = (m_style & GS_NOHEADER) ? 0 : HeaderHeight();
  m_newRowTop = barH + m_headerHeight;
  m_rowsTop = m_newRowTop;
  if (m_style & GS_NEWITEMROW) m_rowsTop += m_rowHeight + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
  // Re-applying the current offsets re-clamps them to the new client size and places the header
  // and bar again.
  SetScrollX(m_scrollX);
  SetTopLine(m_topLine);
}

// Counts only whole rows of m_rowHeight below m_rowsTop. A client bottom of 300 with rows starting
// at 44 and a height of 18 gives 256 / 18 = 14.
int CReportCtrl::FullyVisibleLines() const {
  if (m_hWnd == nullptr) return 0;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  int h = client.bottom - m_rowsTop;
  return h > 0 && m_rowHeight > 0 ? h / m_rowHeight : 0;
}

void CReportCtrl::UpdateScrollBars() {
  // Pushes both bars through the setters. SetScrollBar then forwards only values that changed.
  m_scrollDirty = false;
  SetScrollX(m_scrollX);
  SetTopLine(m_topLine);
}

// Scroll bars are slow to set: only a change is passed on.
void CReportCtrl::SetScrollBar(int bar, const SCROLLINFO& si) {
  // One cached SCROLLINFO per bar. A cbSize of 0 means nothing has been sent yet, so the first
  // call always reaches SetScrollInfo. Only nMax, nPage and nPos are compared, since callers
  // always pass nMin 0.
  SCROLLINFO& last = bar == SB_HORZ ? m_lastHScroll : m_lastVScroll;
  if (last.cbSize != 0 && last.nMax == si.nMax && last.nPage == si.nPage && last.nPos == si.nPos) return;
  last = si;
  ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
}

void CReportCtrl::SetScrollX(int x) {
  // Setting a scroll bar can show or hide it, which resizes the client area and sends WM_SIZE.
  // WM_SIZE calls RecalcLayout, which calls this method again. The depth counter stops that
  // nesting past four levels.
  if (m_hWnd == nullptr || m_scrollDepth > 4) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  ++m_scrollDepth;
  int cw = client.right;
  // With a total width of 800 and a client width of 500, maxX is 300, so a request of 350 becomes
  // 300. When the columns fit, nPage and nMax are 0, which hides the bar.
  int maxX = std::max(0, m_totalWidth - cw);
  x = std::clamp(x, 0, maxX);
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS};
  si.nMin = 0;
  si.nMax = m_totalWidth > cw ? m_totalWidth - 2 : 0;
  si.nPage = m_totalWidth > cw ? static_cast<UINT>(cw) : 0;
  si.nPos = x;
  SetScrollBar(SB_HORZ, si);
  bool moved = x != m_scrollX;
  m_scrollX = x;
  int barH = CategoryBarHeight();
  // The category bar and header are shifted left by x and made wide enough to reach the far edge
  // of the columns. With x = 300 and width 800 they span 1100 pixels starting at -300.
  int w = std::max(cw, m_totalWidth) + x;
  MoveCategoryBar(-x, 0, w, barH, barH > 0);
  if (m_hHeader != nullptr) {
    bool show = !(m_style & GS_NOHEADER);
    // This rectangle is only a cache key for the last placement. The extra pixel when hidden makes
    // a shown and a hidden placement of the same geometry differ, so a GS_NOHEADER change still
    // reaches SetWindowPos.
    RECT place = {-x, barH, w - x, barH + m_headerHeight + (show ? 0 : 1)};
    if (!::EqualRect(&place, &m_headerPlace)) {
      m_headerPlace = place;
      ::SetWindowPos(m_hHeader, nullptr, -x, barH, w, m_headerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
  }
  // Only a real change of offset repaints, because a clamped or repeated request leaves the pixels
  // as they are.
  if (moved) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  --m_scrollDepth;
}

void CReportCtrl::SetTopLine(int line) {
  if (m_hWnd == nullptr || m_scrollDepth > 4) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  ++m_scrollDepth;
  int lines = GetLineCount();
  int page = FullyVisibleLines();
  // With 50 lines and 14 visible, the top can go no further than 36, and nMax 49 with nPage 14
  // sizes the thumb. When all lines fit, maxTop and the range are 0 and the bar hides. max(page,
  // 1) keeps a zero-height view from allowing the last line past the top.
  int maxTop = std::max(0, lines - std::max(page, 1));
  if (lines <= page) maxTop = 0;
  line = std::clamp(line, 0, maxTop);
  SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS};
  si.nMin = 0;
  si.nMax = lines > page ? lines - 1 : 0;
  si.nPage = lines > page ? static_cast<UINT>(page) : 0;
  si.nPos = line;
  SetScrollBar(SB_VERT, si);
  if (line != m_topLine) {
    m_topLine = line;
    // Only the part from the new-item row down is repainted; the header and category bar do not
    // move vertically.
    RECT rows = client;
    rows.top = m_newRowTop;
    ::InvalidateRect(m_hWnd, &rows, FALSE);
  }
  --m_scrollDepth;
}

void CReportCtrl::OnScroll(int bar, int code) {
  // An open editor is ended and saved first, since its window was placed over a cell rectangle
  // computed before the scroll.
  if (m_editor != nullptr) EndEdit(true, nullptr);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  SCROLLINFO si = {sizeof(si), SIF_ALL};
  ::GetScrollInfo(m_hWnd, bar, &si);
  if (bar == SB_HORZ) {
    // A line step is an eighth of the client width, at least 1: a 640-pixel client steps 80. Page
    // steps move a whole client width.
    int x = m_scrollX, step = std::max<int>(client.right / 8, 1);
    switch (code) {
      case SB_LINELEFT: x -= step; break;
      case SB_LINERIGHT: x += step; break;
      case SB_PAGELEFT: x -= client.right; break;
      case SB_PAGERIGHT: x += client.right; break;
      case SB_THUMBPOSITION:
      // nTrackPos is read from GetScrollInfo because it is a full 32-bit position, unlike the
      // 16-bit value carried in the message.
      case SB_THUMBTRACK: x = si.nTrackPos; break;
      case SB_LEFT: x = 0; break;
      // Overshooting to the full width or the last line is fine: SetScrollX and SetTopLine clamp
      // to the real maximum.
      case SB_RIGHT: x = m_totalWidth; break;
      default: return;
    }
    SetScrollX(x);
  } else {
    int line = m_topLine, page = std::max(FullyVisibleLines(), 1);
    switch (code) {
      case SB_LINEUP: --line; break;
      case SB_LINEDOWN: ++line; break;
      case SB_PAGEUP: line -= page; break;
      case SB_PAGEDOWN: line += page; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: line = si.nTrackPos; break;
      case SB_TOP: line = 0; break;
      case SB_BOTTOM: line = GetLineCount() - 1; break;
      default: return;
    }
    SetTopLine(line);
  }
}

// ---------------------------------------------------------------------------
// Hit testing.

bool CReportCtrl::CellRect(int line, int column, RECT* rc) {
  int left = ColumnLeft(column);
  // Fails for a column that is not shown, where ColumnLeft is negative, or for a line scrolled
  // above the top. Lines below the view still yield a rectangle.
  if (left < 0 || line < m_topLine) return false;
  int y = m_rowsTop;
  // Lines can be taller than m_rowHeight (see GHT_ONSECONDLINE), so the top is the sum of each
  // line's own height. The returned rectangle covers only the first line.
  for (int l = m_topLine; l < line; ++l) y += LineHeight(GetRow(LineToItem(l), -1, -1, 0));
  *rc = {left - m_scrollX, y, left - m_scrollX + m_columns[column].width, y + m_rowHeight};
  return true;
}

int CReportCtrl::HitTest(POINT pt, GridHitTest* out) {
  GridHitTest hit;
  hit.pt = pt;
  RECT client = {};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // Points outside the client area only get direction flags and keep the default row. The same
  // early return is taken when OnOwnThread fails.
  if (pt.x < 0) hit.flags |= GHT_TOLEFT;
  if (pt.x >= client.right) hit.flags |= GHT_TORIGHT;
  if (pt.y < 0) hit.flags |= GHT_ABOVE;
  if (pt.y >= client.bottom) hit.flags |= GHT_BELOW;
  if (hit.flags != 0 || !OnOwnThread()) {
    if (out) *out = hit;
    return hit.row;
  }
  // Anything above the new-item row is the category bar or header, both separate windows, so no
  // row or column is reported.
  if (pt.y < m_newRowTop) {
    hit.flags = GHT_ONHEADER;
    hit.row = -1;
    if (out) *out = hit;
    return hit.row;
  }
  int y = m_rowsTop;
  int rowH = m_rowHeight;
  GridRow* row = nullptr;
  // The band between m_newRowTop and m_rowsTop is the new-item row, reported as row and item -1.
  // The y of m_newRowTop + 1 matches the rectangle BeginEdit uses for that row.
  if (pt.y < m_rowsTop) {
    hit.row = -1;
    hit.item = -1;
    y = m_newRowTop + 1;
    row = GetRow(-1, -1, -1, 0);
  } else {
    // Walks visible lines from the top, adding each line's height until the point falls inside
    // one. A point below the last line leaves row null and ends as GHT_NOWHERE.
    for (int line = m_topLine; line < GetLineCount() && y <= pt.y; ++line) {
      int item = LineToItem(line);
      GridRow* r = GetRow(item, -1, -1, 0);
      int h = LineHeight(r);
      if (pt.y < y + h) {
        hit.row = LineToPos(line);
        hit.item = item;
        row = r;
        break;
      }
      y += h;
    }
  }
  if (hit.item == -2 || row == nullptr) {
    hit.flags = GHT_NOWHERE;
    hit.row = -2;
    hit.item = -2;
    if (out) *out = hit;
    return -2;
  }
  if (IsGrouped() && row->node) hit.group = reinterpret_cast<LPARAM>(row->node);
  // In an arranged list, a group-start row spans the whole width. Its leftmost square, one row
  // height wide, is the collapse button.
  if (!IsOnDemand() && m_arrangedBy >= 0 && (row->state & GIS_GROUPSTART) && hit.item >= 0) {
    hit.flags = pt.x <= rowH ? GHT_ONGROUPBUTTON : GHT_ONGROUPROW;
    hit.rect = {0, y, client.right, y + rowH};
    if (out) *out = hit;
    return hit.row;
  }
  // Below the first m_rowHeight pixels of a taller line, no cell part is tested.
  if (pt.y >= y + rowH) {
    hit.flags = GHT_ONSECONDLINE;
    if (out) *out = hit;
    return hit.row;
  }
  // Columns are walked in display order from the scrolled-off left edge. hit.column is the column
  // index, while hit.headerItem is the header slot whose m_itemToColumn entry maps to it.
  int x = -m_scrollX;
  for (size_t p = 0; p < m_shown.size(); ++p) {
    int c = m_shown[p];
    int w = m_columns[c].width;
    if (pt.x >= x && pt.x < x + w) {
      hit.column = c;
      hit.rect = {x, y, x + w, y + rowH};
      for (size_t i = 0; i < m_itemToColumn.size(); ++i)
        if (m_itemToColumn[i] == c) hit.headerItem = static_cast<int>(i);
      int cx = x;
      // Only the first shown column is indented, by one row height per level. The expand button is
      // the square just left of the text start: indent 2, row height 18 and a column at 0 put it
      // at 18..35.
      if (p == 0 && row->indent > 0) {
        cx += row->indent * rowH;
        if ((row->state & (GIS_EXPANDEDNODE | GIS_COLLAPSEDNODE)) && pt.x < cx && pt.x >= cx - rowH) {
          hit.flags = GHT_ONEXPAND;
          break;
        }
      }
      // In grouped mode, a node bound to a column reports that column, and its cell data is read
      // from it.
      if (IsGrouped() && row->node && row->node->column >= 0) hit.column = row->node->column;
      GridRow* full = GetRow(hit.item, hit.column, hit.column, 0);
      const GridCell* cell = full ? full->Cell(hit.column) : nullptr;
      cx += kMargin;
      UINT mask = cell ? cell->mask : 0;
      UINT fmt = m_columns[hit.column].format;
      // A column with GCF_IMAGEROOM reserves image space even when this cell has no image, keeping
      // text aligned. A click is only GHT_ONIMAGE when the cell really has one. The second slot is
      // the check box width when there is no second image list.
      if ((mask & GIF_IMAGE) || (fmt & GCF_IMAGEROOM)) {
        if ((mask & GIF_IMAGE) && pt.x >= cx && pt.x < cx + m_imageCx) {
          hit.flags = GHT_ONIMAGE;
          break;
        }
        cx += m_imageCx + kMargin;
      }
      if ((mask & GIF_IMAGE2) || (fmt & GCF_IMAGE2ROOM)) {
        int w2 = m_images2 ? m_image2Cx : m_checkCx;
        if ((mask & GIF_IMAGE2) && pt.x >= cx && pt.x < cx + w2) {
          hit.flags = GHT_ONIMAGE2;
          break;
        }
        cx += w2 + kMargin;
      }
      // A point inside the margins before the text counts as nowhere rather than text.
      hit.flags = pt.x >= cx ? GHT_ONTEXT : GHT_NOWHERE;
      break;
    }
    x += w;
  }
  if (hit.flags == 0) hit.flags = GHT_NOWHERE;
  if (out) *out = hit;
  return hit.row;
}

// ---------------------------------------------------------------------------
// Mouse.

LRESULT CReportCtrl::OnLButtonDown(WPARAM wp, LPARAM lp) {
  // Mouse coordinates are cast through short so points left of or above the window, seen during
  // capture, come out negative.
  Default(WM_LBUTTONDOWN, wp, lp);
  POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  GridHitTest hit;
  HitTest(pt, &hit);
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  NMGRID nm = {};
  nm.key = lp;
  nm.x = pt.x;
  nm.y = pt.y;
  nm.hitFlags = hit.flags;
  // The owner sees every group click first. A nonzero answer stops the button from toggling the
  // group's collapsed state.
  if (!IsOnDemand() && (hit.flags & (GHT_ONGROUPROW | GHT_ONGROUPBUTTON))) {
    LRESULT answer = SendNotify(GN_GROUPCLICK, hit.item, hit.column, hit.flags, 0, &nm);
    if ((hit.flags & GHT_ONGROUPBUTTON) && answer == 0 && hit.item >= 0) {
      m_rows[hit.item]->state ^= GIS_COLLAPSED;
      int top = m_topLine;
      // Collapsing changes which lines exist. Group starts are marked again, then the old top line
      // is re-clamped to the new count.
      MarkGroupStarts();
      SetTopLine(top);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return 0;
  }
  if (hit.flags & GHT_ONEXPAND) {
    if (SendNotify(GN_EXPANDING, hit.item, hit.column, hit.flags, 0, &nm) == 0) {
      SetGroupExpanded(hit.item, 2);
      SendNotify(GN_EXPANDED, hit.item, hit.column, hit.flags, 0);
    }
    return 0;
  }
  int oldFocusRow = m_focusRow, oldFocusColumn = m_focusColumn;
  if (m_style & GS_CELLFOCUS)
    m_focusColumn = (hit.column >= 0 && !(m_columns[hit.column].format & GCF_NOFOCUS)) ? hit.column : -1;
  if (hit.row == -2) {
    DoClearSelection();
    SendNotify(GN_SELECTIONCHANGED, -1, -1, 0, 0);
  } else {
    bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0;
    // The anchor is reused only if it still maps to an item. Otherwise the clicked row becomes the
    // anchor, so Shift-click with no anchor selects just that row.
    int anchor = m_anchorRow >= -1 && PosToItem(m_anchorRow) != -2 ? m_anchorRow : hit.row;
    if (ctrl && shift) {
      SelectRange(hit.row, anchor, true, true, false, true);
      m_anchorRow = hit.row;
    } else if (shift) {
      SelectRange(hit.row, anchor, true, false, false, true);
    } else if (ctrl) {
      SelectRange(hit.row, hit.row, true, true, true, true);
      m_anchorRow = hit.row;
    } else {
      SelectRange(hit.row, hit.row, true, false, false, true);
      m_anchorRow = hit.row;
      // A plain click on the cell that already had focus starts editing. This applies on the
      // new-item row, or on any row in cell-focus mode. The start key 1 is below 32, so it is
      // never mistaken for a typed character.
      if (hit.row == oldFocusRow && m_focusColumn == oldFocusColumn && m_focusColumn >= 0 &&
          (hit.row == -1 || (m_style & GS_CELLFOCUS)))
        BeginEdit(hit.row, m_focusColumn, 1);
    }
  }
  LPARAM data = 0;
  if (GridRow* row = GetRow(hit.item, -1, -1, 0)) data = row->itemData;
  // The owner also gets the row's item data. A nonzero reply passes the click to default handling
  // a second time.
  if (SendNotify(GN_CLICK, hit.item, hit.column, hit.flags, data, &nm) != 0) Default(WM_LBUTTONDOWN, wp, lp);
  return 0;
}

LRESULT CReportCtrl::OnRButtonDown(WPARAM wp, LPARAM lp) {
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  GridHitTest hit;
  HitTest(pt, &hit);
  NMGRID nm = {};
  nm.key = lp;
  nm.x = pt.x;
  nm.y = pt.y;
  nm.hitFlags = hit.flags;
  // Group rows only notify on a right click. Their selection is left alone.
  if (hit.flags & (GHT_ONGROUPROW | GHT_ONGROUPBUTTON)) {
    SendNotify(GN_GROUPRCLICK, hit.item, hit.column, hit.flags, 0, &nm);
    return 0;
  }
  LPARAM data = 0;
  if (GridRow* row = GetRow(hit.item, -1, -1, 0)) data = row->itemData;
  if (SendNotify(GN_RCLICK, hit.item, hit.column, hit.flags, data, &nm) != 0)
    return Default(WM_RBUTTONDOWN, wp, lp);
  if (hit.row == -2) return 0;
  bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0;
  int anchor = PosToItem(m_anchorRow) != -2 ? m_anchorRow : hit.row;
  if (ctrl && shift) {
    SelectRange(hit.row, anchor, true, true, false, true);
  } else if (shift) {
    SelectRange(hit.row, anchor, true, false, false, true);
  } else if (ctrl) {
    SelectRange(hit.row, hit.row, true, true, true, true);
  } else if (GetRowState(hit.item) & GIS_SELECTED) {
    SelectRange(hit.row, hit.row, false, true, false, true);
  } else {
    SelectRange(hit.row, hit.row, true, false, false, true);
  }
  // Shift-right-click extends from the existing anchor without moving it. All other right clicks
  // re-anchor.
  if (!shift) m_anchorRow = hit.row;
  return 0;
}

LRESULT CReportCtrl::OnLButtonDblClk(WPARAM wp, LPARAM lp) {
  POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  GridHitTest hit;
  HitTest(pt, &hit);
  if (hit.flags & (GHT_ONGROUPROW | GHT_ONGROUPBUTTON)) return 0;
  NMGRID nm = {};
  nm.key = lp;
  nm.x = pt.x;
  nm.y = pt.y;
  nm.hitFlags = hit.flags;
  LPARAM data = 0;
  if (GridRow* row = GetRow(hit.item, -1, -1, 0)) data = row->itemData;
  if (SendNotify(GN_DBLCLICK, hit.item, hit.column, hit.flags, data, &nm) != 0)
    Default(WM_LBUTTONDBLCLK, wp, lp);
  // After the owner has seen the double click, a grouped row whose node has children is expanded
  // or collapsed as well.
  if (IsGrouped() && hit.item >= 0 && m_rows[hit.item]->node && m_rows[hit.item]->node->firstChild) {
    SetGroupExpanded(hit.item, 2);
    SendNotify(GN_EXPANDED, hit.item, hit.column, hit.flags, 0);
  }
  return 0;
}

LRESULT CReportCtrl::OnMouseMove(WPARAM wp, LPARAM lp) {
  POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  // A repeated message at the same point skips the hit test and tooltip update.
  if (pt.x == m_lastMouse.x && pt.y == m_lastMouse.y) return Default(WM_MOUSEMOVE, wp, lp);
  m_lastMouse = pt;
  if ((wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) || !(m_style & GS_CELLTIPS) || m_editor != nullptr ||
      !m_tipsOn || m_toolTip == nullptr)
    return Default(WM_MOUSEMOVE, wp, lp);
  GridHitTest hit;
  HitTest(pt, &hit);
  GridRow* row = hit.column >= 0 ? GetRow(hit.item, hit.column, hit.column, 0) : nullptr;
  const GridCell* cell = row ? row->Cell(hit.column) : nullptr;
  // The single tool's rectangle is shrunk to the cell, or to its image when over the image. The
  // tooltip then treats leaving that area as leaving the tool and asks for text again on the next
  // cell.
  if (cell != nullptr && (cell->mask & GIF_TIP)) {
    TOOLINFOA ti = {sizeof(ti)};
    ti.hwnd = m_hWnd;
    ti.uId = kTipId;
    ti.rect = hit.rect;
    if (hit.flags & GHT_ONIMAGE) {
      ti.rect.left += kMargin;
      ti.rect.right = ti.rect.left + m_imageCx;
    }
    ::SendMessageA(m_toolTip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  return Default(WM_MOUSEMOVE, wp, lp);
}

LRESULT CReportCtrl::OnMouseWheel(WPARAM wp, LPARAM lp) {
  int delta = static_cast<short>(HIWORD(wp));
  int lines = GetLineCount();
  // A step of -1 scrolls by pages, one per notch. Notches are counted as delta / WHEEL_DELTA, and
  // a positive delta scrolls up.
  if (m_wheelStep == -1) {
    int n = delta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(n) && i < lines; ++i)
      PostMessage(WM_VSCROLL, n > 0 ? SB_PAGEUP : SB_PAGEDOWN);
  } else {
    // Whole notches only: half a notch (60) scrolls nothing.
    long long n = static_cast<long long>(delta / WHEEL_DELTA) * m_wheelStep;
    long long count = std::min<long long>(n < 0 ? -n : n, lines);
    for (long long i = 0; i < count; ++i) PostMessage(WM_VSCROLL, n > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
  // The system's own wheel handling would scroll the grid a second time.
  (void)lp;
  return 0;
}

// ---------------------------------------------------------------------------
// Keyboard.

void CReportCtrl::MoveFocusTo(int targetLine, bool ctrl, bool shift, bool homeEnd) {
  (void)homeEnd;
  // The target is a line. It is turned into a position and dropped if no item stands there.
  int target = LineToPos(targetLine);
  if (PosToItem(target) == -2) return;
  // With Ctrl, the target is re-anchored using the same call as a right click on a selected row.
  // With Shift, the range runs from the anchor, which stays put. Otherwise only the target is
  // selected.
  if (ctrl) {
    SelectRange(target, target, false, true, false, true);
    m_anchorRow = target;
  } else if (shift) {
    int anchor = PosToItem(m_anchorRow) != -2 ? m_anchorRow : target;
    SelectRange(target, anchor, true, false, false, true);
  } else {
    SelectRange(target, target, true, false, false, true);
    m_anchorRow = target;
  }
  // The grid scrolls so the newly focused item is in view.
  DoEnsureVisible(PosToItem(target), true);
}

LRESULT CReportCtrl::OnKeyDown(WPARAM wp, LPARAM lp) {
  int key = static_cast<int>(wp);
  int focusItem = PosToItem(m_focusRow);
  LPARAM data = 0;
  if (GridRow* row = focusItem != -2 ? GetRow(focusItem, -1, -1, 0) : nullptr) data = row->itemData;
  NMGRID nm = {};
  nm.key = key;
  // Cleared on every key and set only for unhandled keys without Ctrl. OnChar starts an edit only
  // for a character that directly follows such a key.
  m_typeToEdit = false;
  // WM_GETDLGCODE already offered this Enter to the owner, who handled it. Dropping it here keeps
  // the owner from seeing GN_KEYDOWN twice.
  if (m_skipEnter && key == VK_RETURN) {
    m_skipEnter = false;
    return 0;
  }
  // A nonzero answer from the owner consumes the key before any grid handling.
  if (SendNotify(GN_KEYDOWN, focusItem, m_focusColumn, 0, data, &nm) != 0) return 0;
  bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
  int lines = GetLineCount();
  int focusLine = PosToLine(m_focusRow);
  bool newRow = (m_style & GS_NEWITEMROW) != 0;
  switch (key) {
    case VK_ESCAPE: return 0;
    case VK_SPACE:
      if (m_focusRow != -2) SelectRange(m_focusRow, m_focusRow, true, true, ctrl, true);
      return 0;
    case VK_PRIOR: {
      int page = std::max(FullyVisibleLines(), 1);
      // Page Up on the top line first scrolls a page up, then focuses the new top. With a page of
      // 10, top 30 and focus 30, both become 20.
      if (focusLine == m_topLine) SetTopLine(m_topLine - page);
      MoveFocusTo(m_topLine, ctrl, shift, false);
      return 0;
    }
    case VK_NEXT: {
      int page = std::max(FullyVisibleLines(), 1);
      // Focus goes to the last fully visible line, or the last line if that is sooner. With top 20
      // and a page of 10, that is 29. If focus is already there, the view scrolls a page and focus
      // moves to 39.
      int last = std::min(m_topLine + page - 1, lines - 1);
      if (focusLine == last) {
        SetTopLine(m_topLine + page);
        last = std::min(m_topLine + page - 1, lines - 1);
      }
      MoveFocusTo(last, ctrl, shift, false);
      return 0;
    }
    case VK_HOME:
      if (lines > 0 && (focusLine != 0 || m_focusRow < 0)) {
        SetTopLine(0);
        MoveFocusTo(0, ctrl, shift, true);
      }
      return 0;
    case VK_END:
      if (lines > 0 && focusLine != lines - 1) {
        // Asking for the last line as top clamps it to the last full page, so the end of the list
        // fills the view.
        SetTopLine(lines - 1);
        MoveFocusTo(lines - 1, ctrl, shift, true);
      }
      return 0;
    case VK_UP:
    case VK_DOWN: {
      int target;
      if (m_focusRow == -2 || (m_focusRow >= 0 && focusLine < 0)) {
        target = newRow ? -1 : 0;
      } else if (key == VK_UP) {
        if (m_focusRow == -1 || (focusLine == 0 && !newRow)) return 0;
        target = focusLine - 1;
      } else {
        if (focusLine >= lines - 1) return 0;
        target = m_focusRow == -1 ? 0 : focusLine + 1;
      }
      if (target == -1) {
        SelectRange(-1, -1, false, true, false, true);
        return 0;
      }
      if (target >= lines) return 0;
      MoveFocusTo(target, ctrl, shift, false);
      return 0;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      bool left = key == VK_LEFT;
      // On a grouped row with row focus, Left collapses an expanded node. Otherwise it goes to the
      // parent row, or else to the new-item row. Right expands a collapsed node, or else goes to
      // the first child.
      if (IsGrouped() && m_focusColumn < 0 && focusItem >= 0) {
        GridGroupNode* node = m_rows[focusItem]->node;
        if (node == nullptr) return 0;
        if (left) {
          if (node->firstChild && node->expanded) {
            SetGroupExpanded(focusItem, 0);
          } else if (node->parent && node->parent->row >= 0) {
            MoveFocusTo(PosToLine(PositionOf(node->parent->row)), false, false, false);
          } else if (newRow) {
            SelectRange(-1, -1, false, true, false, true);
          }
        } else {
          if (node->firstChild && !node->expanded)
            SetGroupExpanded(focusItem, 1);
          else if (node->firstChild)
            MoveFocusTo(PosToLine(PositionOf(node->firstChild->row)), false, false, false);
        }
        return 0;
      }
      if (m_style & GS_CELLFOCUS) {
        int pos = ColumnToPosition(m_focusColumn);
        int step = left ? -1 : 1;
        // Walks shown positions in the arrow's direction and skips GCF_NOFOCUS columns. With shown
        // A, B (no focus), C, Right from A lands on C. Running off the left end returns to row
        // focus (-1). Running off the right end keeps the current column.
        int p = pos < 0 ? (left ? -1 : 0) : pos + step;
        for (; p >= 0 && p < GetShownCount(); p += step)
          if (!(m_columns[m_shown[p]].format & GCF_NOFOCUS)) break;
        if (p >= 0 && p < GetShownCount())
          m_focusColumn = m_shown[p];
        else if (left)
          m_focusColumn = -1;
        InvalidateItem(focusItem);
        return 0;
      }
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      // Without cell focus, the arrows scroll sideways by the same eighth-of-width step as the
      // scroll bar.
      SetScrollX(m_scrollX + (left ? -1 : 1) * std::max<int>(client.right / 8, 1));
      return 0;
    }
    default:
      if (!ctrl) m_typeToEdit = true;
      return Default(WM_KEYDOWN, wp, lp);
  }
}

LRESULT CReportCtrl::OnChar(WPARAM wp, LPARAM lp) {
  // Characters below 32, such as backspace, tab, Enter and Escape, never start an edit. The typed
  // character is passed on as the start key.
  if (m_typeToEdit && m_focusColumn >= 0 && (m_focusRow == -1 || (m_style & GS_CELLFOCUS)) && wp >= 32) {
    m_typeToEdit = false;
    BeginEdit(m_focusRow, m_focusColumn, static_cast<int>(wp));
    return 0;
  }
  return Default(WM_CHAR, wp, lp);
}

// ---------------------------------------------------------------------------
// The in-place editor.

int CReportCtrl::BeginEdit(int row, int column, int startKey) {
  // Returns 1 when an editor is active, 0 otherwise. Row -1 is the new-item row and is only
  // editable with GS_NEWITEMROW.
  if (!OnOwnThread() || row == -2 || column < 0 || column >= GetColumnCount()) return 0;
  if (row == -1 && !(m_style & GS_NEWITEMROW)) return 0;
  int item = PosToItem(row);
  if (item == -2) return 0;
  // Only one editor exists at a time. An open one is ended, saving its text, first.
  if (m_editor != nullptr) EndEdit(true, nullptr);
  GridRow* r = GetRow(item, column, column, 0);
  if (r == nullptr) return 0;
  const GridCell* cell = r->Cell(column);
  if (cell != nullptr && (cell->state & GIS_READONLY)) return 0;
  // The item is scrolled into view before its rectangle is computed, because CellRect depends on
  // the current top line.
  DoEnsureVisible(item, true);
  RECT rc = {};
  bool hasRect = false;
  if (item == -1) {
    int left = ColumnLeft(column);
    if (left >= 0) {
      rc = {left - m_scrollX, m_newRowTop + 1, left - m_scrollX + m_columns[column].width,
            m_newRowTop + 1 + m_rowHeight};
      hasRect = true;
    }
  } else {
    hasRect = CellRect(PosToLine(row), column, &rc);
  }
  if (hasRect) {
    // The editor covers only the text part of the cell. It skips the same margin, image and
    // second-image widths that HitTest uses. A column too narrow for any text leaves no rectangle.
    rc.left += kMargin;
    UINT mask = cell ? cell->mask : 0;
    UINT fmt = m_columns[column].format;
    if ((mask & GIF_IMAGE) || (fmt & GCF_IMAGEROOM)) rc.left += m_imageCx + kMargin;
    if ((mask & GIF_IMAGE2) || (fmt & GCF_IMAGE2ROOM))
      rc.left += (m_images2 ? m_image2Cx : m_checkCx) + kMargin;
    hasRect = rc.right > rc.left;
  }
  // The target is recorded before the owner is asked, so EndEdit knows where to store text even
  // for an editor the owner supplies.
  m_editRow = item;
  m_editColumn = column;
  NMGRIDEDIT rec = {};
  rec.row = item;
  rec.column = column;
  rec.rect = rc;
  rec.key = startKey;
  if (cell != nullptr) ::lstrcpynA(rec.text, cell->text.c_str(), kGridTextSize);
  rec.value = r->itemData;
  // A nonzero reply means the owner created its own editor and returned it in rec.editor. The grid
  // only keeps its handle and gives it focus.
  if (SendRecord(&rec.hdr, GN_BEGINEDIT) != 0) {
    if (rec.editor == nullptr || !::IsWindow(rec.editor)) return 0;
    m_editor = rec.editor;
    ::SetFocus(m_editor);
    return 1;
  }
  // The built-in editor is only made for cells with text and a usable rectangle. The owner's
  // rec.button reply decides whether it gets a button.
  if (cell == nullptr || !(cell->mask & GIF_TEXT) || !hasRect) return 0;
  auto* edit = new CCellEditWnd(item, column, rec.button != 0);
  ::OffsetRect(&rc, 0, 2);
  if (!edit->Create(m_hWnd, rc, cell->bold && m_boldFont.Get() ? m_boldFont.Get() : m_font.Get(),
                    cell->text.c_str())) {
    delete edit;
    return 0;
  }
  m_editor = edit->m_hWnd;
  edit->ApplyStartKey(startKey);
  ::SetFocus(m_editor);
  return 1;
}

void CReportCtrl::EndEdit(bool save, const NMGRIDEDIT* record) {
  // Clearing m_editor before the window closes makes any call that arrives meanwhile return here.
  if (!OnOwnThread() || m_editor == nullptr) return;
  HWND editor = m_editor;
  if (record == nullptr) {
    // Ended by the grid itself: let the editor end the usual way, once.
    auto* edit = dynamic_cast<CCellEditWnd*>(CWnd::FromHandle(editor));
    if (edit != nullptr && !edit->IsFinished()) {
      // Finish gets 13 or 27, the VK_RETURN and VK_ESCAPE codes, so the editor ends as if that key
      // was pressed. This call then stores nothing itself.
      edit->Finish(save ? 13 : 27);
      return;
    }
  }
  // Text is stored for a real row or the new-item row (-1), never in on-demand mode. It comes from
  // the owner's record when there is one, else from the editor window.
  if (save && !IsOnDemand() && m_editRow >= -1 && m_editColumn >= 0) {
    char text[kGridTextSize] = {};
    if (record != nullptr)
      ::lstrcpynA(text, record->text, kGridTextSize);
    else if (::IsWindow(editor))
      ::GetWindowTextA(editor, text, kGridTextSize);
    SetItemText(m_editRow, m_editColumn, text);
  }
  m_editor = nullptr;
  // The close is posted, not sent, because this can run inside the editor's own GN_ENDEDIT
  // notification, and its window must outlive that call.
  if (::IsWindow(editor)) ::PostMessageA(editor, WM_CLOSE, 0, 0);
  HWND focus = ::GetFocus();
  // If focus has left both the grid and its children, the grid drops its focused look.
  if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) m_hasFocus = false;
  InvalidateItem(m_editRow);
  m_editRow = -2;
  m_editColumn = -1;
}

// ---------------------------------------------------------------------------
// Notifications from the header, the tooltip and the editor.

LRESULT CReportCtrl::OnHeaderNotify(NMHDR* nm) {
  auto* hd = reinterpret_cast<NMHEADERA*>(nm);
  bool fromBar = m_hBar != nullptr && nm->hwndFrom == m_hBar;
  UINT code = nm->code;
  // Changing notifications are handled before any editor is ended.
  if (code == HDN_ITEMCHANGINGA || code == HDN_ITEMCHANGINGW) return OnHeaderItemChanging(nm);
  if (m_editor != nullptr) EndEdit(true, nullptr);
  int column = HeaderItemColumn(hd->iItem);
  switch (code) {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW: {
      if (hd->pitem == nullptr) return 0;
      if (fromBar) {
        // Header items on the bar cannot be narrower than 10 pixels. The width is pushed back to
        // 10 and nothing else changes.
        if ((hd->pitem->mask & HDI_WIDTH) && hd->pitem->cxy < 10) {
          HDITEMA hdi = {};
          hdi.mask = HDI_WIDTH;
          hdi.cxy = 10;
          ::SendMessageA(m_hBar, HDM_SETITEMA, hd->iItem, reinterpret_cast<LPARAM>(&hdi));
        }
        return 0;
      }
      if (column < 0 || column >= GetColumnCount()) return 0;
      // Only the header's alignment bits, the low two of fmt, are copied into the column's format.
      // The column's other flags are kept.
      if (hd->pitem->mask & HDI_FORMAT)
        m_columns[column].format =
            (m_columns[column].format & ~3u) | (static_cast<UINT>(hd->pitem->fmt) & 3u);
      if (hd->pitem->mask & HDI_WIDTH) {
        int width = hd->pitem->cxy;
        if (width < 10) {
          // The header reports the raised width in turn: that report stores it.
          HDITEMA hdi = {};
          hdi.mask = HDI_WIDTH;
          hdi.cxy = 10;
          ::SendMessageA(m_hHeader, HDM_SETITEMA, hd->iItem, reinterpret_cast<LPARAM>(&hdi));
          return 0;
        }
        // The total width changes by the difference only if the column is shown. Widening from 100
        // to 150 adds 50.
        if (ColumnToPosition(column) >= 0) m_totalWidth += width - m_columns[column].width;
        m_columns[column].width = width;
        SetScrollX(m_scrollX);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        SendNotify(GN_COLUMNWIDTH, -2, column, 0, 0);
      }
      return 0;
    }
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
      if (fromBar) return 0;
      // The owner may veto sorting on a header click. On-demand and no-sort grids never sort.
      if (SendNotify(GN_HEADERCLICK, -2, column, 0, 0) != 0) return 0;
      if (m_style & (GS_ONDEMAND | GS_NOSORT)) return 0;
      Resort();
      return 0;
    // A nonzero return stops a header drag. When grouped, the first header item cannot be dragged.
    case HDN_BEGINDRAG: return (IsGrouped() && hd->iItem == 0 && !fromBar) ? 1 : 0;
    case HDN_ENDDRAG: {
      if (fromBar) return 0;
      int kind = HeaderDropKind();
      // Kind 0 lets the header reorder its items and marks the layout for rebuilding. For the
      // other kinds, returning 1 stops the header's own reorder, because the drop either arranges
      // by that column or, with GS_DRAGHIDE, removes it.
      if (kind == 0) {
        m_layoutDirty = true;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
      }
      if (kind == 1 && column >= 0) {
        SetArrangedBy(column, 1);
      } else if (kind == -1 && (m_style & GS_DRAGHIDE) && column >= 0) {
        DeactivateColumn(column, true);
      }
      return 1;
    }
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW: {
      if (fromBar || column < 0) return 0;
      if (SendNotify(GN_DIVIDERDBLCLICK, -2, column, 0, 0) != 0) return 0;
      if (IsOnDemand() || (m_columns[column].format & GCF_NOAUTOWIDTH)) return 0;
      HDC dc = ::GetDC(m_hWnd);
      // The auto width is the widest stored cell: two margins, plus the image and second-image
      // slots the cell has, plus its text measured in its own font. A 16-pixel image and 60 pixels
      // of text give 4 + 18 + 60 = 82. The minimum is 10.
      int widest = 10;
      for (int item = 0; item < StoredCount(); ++item) {
        const GridCell* cell = m_rows[item]->Cell(column);
        if (cell == nullptr) continue;
        int w = 2 * kMargin;
        if (cell->mask & GIF_IMAGE) w += m_imageCx + kMargin;
        if (cell->mask & GIF_IMAGE2) w += (m_images2 ? m_image2Cx : m_checkCx) + kMargin;
        HGDIOBJ old = ::SelectObject(dc, cell->bold && m_boldFont.Get() ? m_boldFont.Get() : m_font.Get());
        SIZE sz = {};
        ::GetTextExtentPoint32A(dc, cell->text.c_str(), static_cast<int>(cell->text.size()), &sz);
        ::SelectObject(dc, old);
        widest = std::max(widest, static_cast<int>(w + sz.cx));
      }
      ::ReleaseDC(m_hWnd, dc);
      SetColumnWidth(column, widest);
      return 0;
    }
  }
  return 0;
}

void CReportCtrl::EnableToolTips(bool on) {
  if (m_hWnd == nullptr) return;
  TOOLINFOA ti = {sizeof(ti)};
  ti.hwnd = m_hWnd;
  ti.uId = kTipId;
  if (on) {
    // The tooltip window is created once and kept. Turning tips off only removes the tool.
    if (m_toolTip == nullptr) m_toolTip = CreateToolTip();
    if (m_toolTip == nullptr) return;
    ::SendMessageA(m_toolTip, TTM_ACTIVATE, TRUE, 0);
    ti.uFlags = 0;
    // The text callback makes the tooltip send TTN_NEEDTEXT, answered by OnToolTipText. Setting a
    // maximum width lets long tips wrap onto several lines.
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    ::GetClientRect(m_hWnd, &ti.rect);
    ::SendMessageA(m_toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageA(m_toolTip, TTM_SETMAXTIPWIDTH, 0, 350);
    m_tipsOn = true;
  } else if (m_toolTip != nullptr) {
    ::SendMessageA(m_toolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    m_tipsOn = false;
  }
}

LRESULT CReportCtrl::OnToolTipText(NMHDR* nm, bool wide) {
  // Both buffers are cleared first. A point with no tip then yields empty text, and the tooltip
  // does not show empty text.
  m_tipText[0] = '\0';
  m_tipTextW[0] = L'\0';
  // The tooltip asks while the mouse rests over the cell.
  POINT pt = {};
  ::GetCursorPos(&pt);
  ::ScreenToClient(m_hWnd, &pt);
  GridHitTest hit;
  HitTest(pt, &hit);
  bool have = false;
  GridRow* row = hit.column >= 0 ? GetRow(hit.item, hit.column, hit.column, 0) : nullptr;
  const GridCell* cell = row ? row->Cell(hit.column) : nullptr;
  if (cell != nullptr && (cell->mask & GIF_TIP)) {
    // The cell's fields plus item, column and item data are handed to GetItemTip. A nonzero result
    // means it supplied text.
    auto info = std::make_unique<CGridItemInfo>();
    cell->CopyTo(info.get());
    info->item = hit.item;
    info->subitem = hit.column;
    info->itemData = row->itemData;
    info->text[0] = '\0';
    if (GetItemTip(hit, info.get()) != 0) {
      info->text[kGridTextSize - 1] = '\0';
      ::lstrcpynA(m_tipText, info->text, kGridTextSize);
      ::MultiByteToWideChar(CP_ACP, 0, m_tipText, -1, m_tipTextW, kGridTextSize);
      m_tipTextW[kGridTextSize - 1] = L'\0';
      have = true;
    }
  }
  if (wide) {
    auto* t = reinterpret_cast<NMTTDISPINFOW*>(nm);
    t->lpszText = m_tipTextW;
    t->szText[0] = L'\0';
  } else {
    auto* t = reinterpret_cast<NMTTDISPINFOA*>(nm);
    t->lpszText = m_tipText;
    t->szText[0] = '\0';
  }
  (void)have;
  return 0;
}

// ---------------------------------------------------------------------------
// The window procedure.

LRESULT CReportCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GRID_CALL: return OnGridCall(wp, lp);
    case WM_PAINT: OnPaint(); return 0;
    // The background is reported as erased, so no separate erase happens before WM_PAINT.
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT: {
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      // Only the rows from the new-item row down are drawn here. The header and category bar are
      // separate windows.
      rc.top = m_newRowTop;
      HDC dc = reinterpret_cast<HDC>(wp);
      int saved = ::SaveDC(dc);
      ::IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
      DrawRows(dc, rc);
      ::RestoreDC(dc, saved);
      return 0;
    }
    case WM_SIZE:
      // A resize ends an open edit and resizes the tooltip's single tool to the new client area.
      if (m_editor != nullptr) EndEdit(true, nullptr);
      RecalcLayout();
      if (m_toolTip != nullptr) {
        TOOLINFOA ti = {sizeof(ti)};
        ti.hwnd = m_hWnd;
        ti.uId = kTipId;
        ::GetClientRect(m_hWnd, &ti.rect);
        ::SendMessageA(m_toolTip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
      }
      return 0;
    case WM_SETFONT: ApplyFont(reinterpret_cast<HFONT>(wp), LOWORD(lp) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font.Get());
    case WM_DESTROY:
      if (m_editor != nullptr && ::IsWindow(m_editor)) ::DestroyWindow(m_editor);
      m_editor = nullptr;
      OnDestroyRows();
      if (m_toolTip != nullptr) ::DestroyWindow(m_toolTip);
      m_toolTip = nullptr;
      // Falls through to default handling after the editor, rows and tooltip are released.
      break;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      if (nm == nullptr) break;
      int code = static_cast<int>(nm->code);
      if (code == GN_ENDEDIT && nm->hwndFrom == m_editor) {
        auto* rec = reinterpret_cast<NMGRIDEDIT*>(nm);
        // The editor's notifications are passed to the owner as if sent by the grid. A nonzero
        // owner reply discards the edit. Otherwise it is saved unless it ended with Escape.
        rec->hdr.hwndFrom = m_hWnd;
        if (NotifyOwner(nm) != 0) {
          EndEdit(false, rec);
        } else {
          EndEdit(rec->key != VK_ESCAPE, rec);
        }
        return 0;
      }
      if (code == GN_EDITBUTTON && nm->hwndFrom == m_editor) {
        auto* rec = reinterpret_cast<NMGRIDEDIT*>(nm);
        rec->hdr.hwndFrom = m_hWnd;
        return NotifyOwner(nm);
      }
      if (m_toolTip != nullptr && nm->hwndFrom == m_toolTip) {
        if (nm->code == TTN_NEEDTEXTA) return OnToolTipText(nm, false);
        if (nm->code == TTN_NEEDTEXTW) return OnToolTipText(nm, true);
        break;
      }
      if ((m_hHeader != nullptr && nm->hwndFrom == m_hHeader) ||
          (m_hBar != nullptr && nm->hwndFrom == m_hBar))
        return OnHeaderNotify(nm);
      break;
    }
    // Without TTF_SUBCLASS the tooltip cannot see the mouse itself, so mouse messages are relayed
    // to it. Double clicks and the wheel are not relayed.
    case WM_LBUTTONDOWN: RelayToTip(msg, wp, lp); return OnLButtonDown(wp, lp);
    case WM_RBUTTONDOWN: RelayToTip(msg, wp, lp); return OnRButtonDown(wp, lp);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(wp, lp);
    case WM_MOUSEMOVE: RelayToTip(msg, wp, lp); return OnMouseMove(wp, lp);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: RelayToTip(msg, wp, lp); break;
    case WM_MOUSEWHEEL: return OnMouseWheel(wp, lp);
    case WM_KEYDOWN: return OnKeyDown(wp, lp);
    case WM_CHAR: return OnChar(wp, lp);
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wp)); return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wp)); return 0;
    case WM_SETFOCUS:
      m_hasFocus = true;
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wp);
      // Focus moving to a child, such as the editor, keeps the grid's focused look.
      m_hasFocus = to != nullptr && ::IsChild(m_hWnd, to);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return 0;
    }
    case WM_GETDLGCODE: {
      auto* m = reinterpret_cast<MSG*>(lp);
      if (m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
        // Enter is offered to the owner first; handled, the grid takes it.
        LPARAM data = 0;
        int focusItem = PosToItem(m_focusRow);
        if (GridRow* row = focusItem != -2 ? GetRow(focusItem, -1, -1, 0) : nullptr) data = row->itemData;
        NMGRID nm = {};
        nm.key = VK_RETURN;
        if (SendNotify(GN_KEYDOWN, focusItem, m_focusColumn, 0, data, &nm) != 0) {
          m_skipEnter = true;
          // DLGC_WANTMESSAGE claims this Enter from the dialog, which would otherwise use it for
          // its default button. m_skipEnter then stops OnKeyDown from notifying again.
          return DLGC_WANTARROWS | DLGC_WANTMESSAGE;
        }
      }
      // Wanting arrows keeps a dialog from using them to move between controls.
      return DLGC_WANTARROWS;
    }
    case WM_SETCURSOR:
      // The arrow cursor is forced only over the client area. Borders and child windows get their
      // default cursors.
      if (reinterpret_cast<HWND>(wp) == m_hWnd && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_SYSCOLORCHANGE:
      InitColors();
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      break;
    // The wheel step is refreshed when system settings change, and the message still reaches
    // default handling.
    case WM_SETTINGCHANGE: m_wheelStep = GetWheelScrollLines(); break;
    case WM_NCCALCSIZE: {
      LRESULT r = Default(msg, wp, lp);
      if (::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_BORDER) {
        // The border is drawn as a sunken edge: inset by the edge less the
        // border the system already took.
        RECT* rc = reinterpret_cast<RECT*>(lp);
        // With an edge of 2 and a border of 1, the client area loses one more pixel on each side.
        int dx = ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXBORDER);
        int dy = ::GetSystemMetrics(SM_CYEDGE) - ::GetSystemMetrics(SM_CYBORDER);
        rc->left += dx;
        rc->top += dy;
        rc->right -= dx;
        rc->bottom -= dy;
      }
      return r;
    }
    case WM_NCPAINT: {
      LRESULT r = Default(msg, wp, lp);
      if (::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_BORDER) {
        // The edge is drawn in window coordinates, so the window rectangle is moved to the origin
        // first.
        HDC dc = ::GetWindowDC(m_hWnd);
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        ::OffsetRect(&rc, -rc.left, -rc.top);
        ::DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
        ::ReleaseDC(m_hWnd, dc);
      }
      return r;
    }
  }
  return Default(msg, wp, lp);
}

void CReportCtrl::RelayToTip(UINT msg, WPARAM wp, LPARAM lp) {
  if (m_toolTip == nullptr || !m_tipsOn) return;
  // The relayed message carries its time and its screen position from GetMessagePos, cast through
  // short so coordinates on monitors left of or above the primary one stay negative.
  MSG m = {m_hWnd, msg, wp, lp, static_cast<DWORD>(::GetMessageTime()), {}};
  DWORD pos = ::GetMessagePos();
  m.pt = {static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  ::SendMessageA(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}
