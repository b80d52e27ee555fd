// The grid's columns: definitions, the shown subset in header order, widths.
#include <algorithm>
#include <cstdio>
#include "controls/grid/ReportCtrl.h"

// Inserts a column definition at index, where index equal to the count appends. An index outside
// 0..count returns -1 and changes nothing. The new column is only defined, not shown:
// ActivateColumn adds its header item. A negative width takes kDefaultColumnWidth, the image is
// kept only with GCF_HEADERIMAGE, and a null caption becomes empty.
int CReportCtrl::DoDefineColumn(int index, const GridColumnDesc& desc) {
  int count = GetColumnCount();
  if (index < 0 || index > count) return -1;
  Column col;
  col.format = desc.format;
  col.width = desc.width < 0 ? kDefaultColumnWidth : desc.width;
  col.minWidth = desc.minWidth;
  col.maxWidth = desc.maxWidth;
  col.image = (desc.format & GCF_HEADERIMAGE) ? desc.image : -1;
  col.caption = desc.caption ? desc.caption : "";
  col.hint = desc.hint;
  if (m_columns.capacity() == m_columns.size()) m_columns.reserve(m_columns.size() + 8);
  m_columns.insert(m_columns.begin() + index, col);
  if (index < count) {
    // Later definitions move up: renumber their header items, and give every
    // stored row an empty cell at the index so each cell keeps its column.
    if (m_hHeader != nullptr) {
      int items = static_cast<int>(::SendMessageA(m_hHeader, HDM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < items; ++i) {
        HDITEMA hdi = {};
        hdi.mask = HDI_LPARAM;
        if (!::SendMessageA(m_hHeader, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&hdi))) continue;
        if (hdi.lParam >= index) {
          ++hdi.lParam;
          ::SendMessageA(m_hHeader, HDM_SETITEMA, i, reinterpret_cast<LPARAM>(&hdi));
        }
      }
    }
    // Only rows holding more than index cells get the empty cell, because shorter rows store
    // nothing at that column. For example, with index 2 a five-cell row gets null at 2 and its old
    // cells 2..4 move to 3..5, while a two-cell row is left alone.
    auto shift = [index](GridRow& row) {
      if (static_cast<int>(row.cells.size()) > index) row.cells.insert(row.cells.begin() + index, nullptr);
    };
    for (auto& row : m_rows) shift(*row);
    shift(m_newRow);
    InvalidateCachedRow(-2);
    // The arranged-by and focus columns are column indices too, so they follow the shift.
    // RebuildColumnOrder then rereads the renumbered header without notifying.
    if (m_arrangedBy >= index) ++m_arrangedBy;
    if (m_focusColumn >= index) ++m_focusColumn;
    RebuildColumnOrder(false);
  }
  return index;
}

int CReportCtrl::HeaderItemColumn(int headerItem) const {
  if (headerItem < 0 || headerItem >= static_cast<int>(m_itemToColumn.size())) return -1;
  return m_itemToColumn[headerItem];
}

int CReportCtrl::ColumnToPosition(int column) const {
  for (size_t i = 0; i < m_shown.size(); ++i)
    if (m_shown[i] == column) return static_cast<int>(i);
  return -1;
}

int CReportCtrl::PositionToColumn(int position) const {
  if (position < 0 || position >= static_cast<int>(m_shown.size())) return -1;
  return m_shown[position];
}

// Returns empty when the index is out of range or the column lacks GCF_CAPTION. The pointer points
// into m_columns, so a later DoDefineColumn insert can leave it dangling.
const char* CReportCtrl::GetColumnCaption(int column) const {
  if (column < 0 || column >= GetColumnCount()) return "";
  const Column& c = m_columns[column];
  return (c.format & GCF_CAPTION) ? c.caption.c_str() : "";
}

int CReportCtrl::GetColumnWidth(int column) const {
  if (column < 0 || column >= GetColumnCount()) return 0;
  return m_columns[column].width;
}

// Sums the stored widths of the shown columns to its left, in display order. For example, shown
// order [3, 0, 5] with widths 80, 120 and 50 gives 200 for column 5, and a hidden column gives -1.
int CReportCtrl::ColumnLeft(int column) const {
  int x = 0;
  for (int c : m_shown) {
    if (c == column) return x;
    x += m_columns[c].width;
  }
  return -1;
}

// Fails off the owning thread or for a bad index. Clamping applies the default, then the minimum,
// then the maximum, so a maximum below the minimum wins, and a maxWidth of 0 means no limit. With
// minimum 40 and maximum 200, 10 becomes 40 and 500 becomes 200.
bool CReportCtrl::SetColumnWidth(int column, int width) {
  if (!OnOwnThread() || column < 0 || column >= GetColumnCount()) return false;
  Column& c = m_columns[column];
  if (width < 0) width = kDefaultColumnWidth;
  if (width < c.minWidth) width = c.minWidth;
  if (c.maxWidth > 0 && width > c.maxWidth) width = c.maxWidth;
  int pos = ColumnToPosition(column);
  // m_totalWidth sums shown columns only. A hidden column's new width just waits in its definition
  // until ActivateColumn shows it without a width.
  if (pos >= 0) m_totalWidth += width - c.width;
  c.width = width;
  if (pos >= 0 && m_hHeader != nullptr) {
    for (size_t item = 0; item < m_itemToColumn.size(); ++item) {
      if (m_itemToColumn[item] != column) continue;
      HDITEMA hdi = {};
      hdi.mask = HDI_WIDTH;
      hdi.cxy = width;
      ::SendMessageA(m_hHeader, HDM_SETITEMA, item, reinterpret_cast<LPARAM>(&hdi));
    }
    m_layoutDirty = true;
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return true;
}

// Rebuilds m_shown (columns in display order) from the header's order array, and m_itemToColumn
// (header item to column) from each item's lParam, then recomputes m_totalWidth. For example,
// items with lParams 4, 0, 2 and order [2, 0, 1] give m_shown [2, 4, 0]. Without a header both
// tables end empty and the width is zero.
void CReportCtrl::RebuildColumnOrder(bool notify) {
  m_shown.clear();
  m_itemToColumn.clear();
  if (m_hHeader == nullptr) return;
  int n = static_cast<int>(::SendMessageA(m_hHeader, HDM_GETITEMCOUNT, 0, 0));
  if (n > 0) {
    std::vector<int> order(n);
    if (!::SendMessageA(m_hHeader, HDM_GETORDERARRAY, n, reinterpret_cast<LPARAM>(order.data())))
      for (int i = 0; i < n; ++i) order[i] = i;
    m_itemToColumn.assign(n, -1);
    for (int i = 0; i < n; ++i) {
      HDITEMA hdi = {};
      hdi.mask = HDI_LPARAM;
      if (::SendMessageA(m_hHeader, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&hdi)))
        m_itemToColumn[i] = static_cast<int>(hdi.lParam);
    }
    for (int pos = 0; pos < n; ++pos) {
      int item = order[pos];
      if (item >= 0 && item < n) m_shown.push_back(m_itemToColumn[item]);
    }
  }
  m_totalWidth = 0;
  for (int c : m_shown)
    if (c >= 0 && c < GetColumnCount()) m_totalWidth += m_columns[c].width;
  // A focus column that is no longer shown moves to the rightmost shown column, or to -1 when none
  // is shown.
  if (m_focusColumn >= 0 && ColumnToPosition(m_focusColumn) < 0)
    m_focusColumn = m_shown.empty() ? -1 : m_shown.back();
  m_layoutDirty = false;
  m_columnsChanged = true;
  if (notify) OnColumnOrderChanged();
}

// Clears the collapsed flag on every row. A grouped grid then rebuilds its visible rows; otherwise
// group starts are remarked only if something was collapsed or lines are active.
void CReportCtrl::ExpandAllGroups() {
  bool any = false;
  for (auto& row : m_rows) {
    if (row->state & GIS_COLLAPSED) any = true;
    row->state &= ~GIS_COLLAPSED;
  }
  if (IsGrouped()) {
    RebuildVisibleRows();
  } else if (any || m_linesActive) {
    MarkGroupStarts();
  }
}

// Shows a defined column at a display position clamped to 0..shown count, and returns the new
// header item. It returns -1 for a bad argument, a missing header or an already shown column.
// Groups are expanded and the hint is stored even for a shown column, and the category bar,
// visible rows and layout are refreshed either way. A positive width overrides the stored one.
int CReportCtrl::ActivateColumn(int column, int position, int hint, bool redraw, int width) {
  if (column < 0 || column >= GetColumnCount() || m_hHeader == nullptr) return -1;
  ExpandAllGroups();
  Column& col = m_columns[column];
  col.hint = hint;
  int result = -1;
  if (ColumnToPosition(column) < 0) {
    HDITEMA hdi = {};
    hdi.mask = HDI_FORMAT | HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
    // The low 16 bits of the format are header formats; bits 16 to 23 become the item record's
    // flags below.
    hdi.fmt = static_cast<int>(col.format & 0xFFFF);
    hdi.cxy = width > 0 ? width : col.width;
    hdi.lParam = column;
    hdi.iOrder = std::clamp(position, 0, GetShownCount());
    if (col.format & GCF_HEADERIMAGE) {
      hdi.mask |= HDI_IMAGE;
      hdi.iImage = col.image;
    }
    if (col.format & GCF_CAPTION) {
      hdi.mask |= HDI_TEXT;
      hdi.pszText = const_cast<char*>(col.caption.c_str());
    }
    int sortDir = 0;
    int sortColumn = HeaderSortColumn(&sortDir);
    int sortItem = HeaderSortItem();
    result =
        static_cast<int>(::SendMessageA(m_hHeader, HDM_INSERTITEMA, column, reinterpret_cast<LPARAM>(&hdi)));
    if (result >= 0) {
      char tip[128] = {};
      if (col.format & GCF_SORTTIP) std::snprintf(tip, sizeof(tip), "Sort by: %s", col.caption.c_str());
      SetHeaderItemRecord(result, (col.format >> 16) & 0xFF, col.minWidth, col.maxWidth, tip);
      HDITEMA back = {};
      back.mask = HDI_WIDTH;
      if (::SendMessageA(m_hHeader, HDM_GETITEMA, result, reinterpret_cast<LPARAM>(&back)))
        col.width = back.cxy;
      RebuildColumnOrder(true);
      // The header keeps its sort mark on an item index: keep it on its column.
      // The header keeps its sort mark on an item index: an item inserted at
      // or below it moves the mark back onto its column.
      if (sortColumn >= 0 && result <= sortItem) SetHeaderSort(sortColumn, sortDir, true);
      // Showing the arranged-by column ends the arrangement: its group flags are cleared from
      // every row and the grouping lines are turned off.
      if (m_arrangedBy == column) {
        m_arrangedBy = -1;
        --m_rowHeight;
        for (auto& row : m_rows) row->state &= ~(GIS_GROUPSTART | GIS_COLLAPSED);
        m_linesActive = false;
      }
      m_layoutDirty = true;
    }
  }
  RefreshCategoryBar(false);
  if (IsGrouped()) RebuildVisibleRows();
  RecalcLayout();
  if (redraw) DoRedrawAll();
  return result;
}

// Hides a shown column by deleting its header item and returns the delete's result. It returns 0
// if the column is invalid, hidden or has no item. The width is read before the delete and kept
// only if the delete succeeds, so showing the column again restores it.
int CReportCtrl::DeactivateColumn(int column, bool keepSort) {
  if (column < 0 || column >= GetColumnCount() || m_hHeader == nullptr) return 0;
  int pos = ColumnToPosition(column);
  if (pos < 0) return 0;
  int item = -1;
  for (size_t i = 0; i < m_itemToColumn.size(); ++i)
    if (m_itemToColumn[i] == column) item = static_cast<int>(i);
  if (item < 0) return 0;
  int sortDir = 0;
  int sortColumn = HeaderSortColumn(&sortDir);
  // The sort position is taken before the delete. With keepSort, the sort is set again only when
  // that position is 1 or more, and it is cleared if the hidden column was the sort column.
  int sortPos = ColumnToPosition(sortColumn);
  HDITEMA hdi = {};
  hdi.mask = HDI_WIDTH;
  ::SendMessageA(m_hHeader, HDM_GETITEMA, item, reinterpret_cast<LPARAM>(&hdi));
  LRESULT r = ::SendMessageA(m_hHeader, HDM_DELETEITEM, item, 0);
  if (r) m_columns[column].width = hdi.cxy;
  RebuildColumnOrder(true);
  if (keepSort && sortPos >= 1) {
    if (sortColumn == column)
      SetHeaderSort(-1, 1, true);
    else
      SetHeaderSort(sortColumn, sortDir, true);
  }
  m_layoutDirty = true;
  RecalcLayout();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return static_cast<int>(r);
}

// Returns 1 once every shown column is hidden. On the first failure it returns 0, leaving the
// earlier columns hidden and the rest shown.
int CReportCtrl::DoHideAllColumns() {
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (ColumnToPosition(c) < 0) continue;
    if (DeactivateColumn(c, false) == 0) return 0;
  }
  return 1;
}
