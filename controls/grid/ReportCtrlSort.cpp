// The grid's sorting and grouping: the two-key sort of the visible order, the
// comparator, the arranged-by column with its group rows, and the group tree.
#include <algorithm>
#include <cstring>
#include "controls/grid/GridCompare.h"
#include "controls/grid/RelativeDate.h"
#include "controls/grid/ReportCtrl.h"

namespace {
// Reduces a comparison result to -1, 0 or 1.
int Sign(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// A stable merge sort of v[first..last] that takes an element of the right
// run first only when before(right, left) holds; it touches nothing outside
// the range and ends whatever the comparator answers.
template <class T, class Before>
void StableMergeSort(std::vector<T>& v, int first, int last, Before before) {
  // Works bottom-up, merging runs of width 1, 2, 4 and so on. Each pass writes all n elements into
  // buf and then copies them back. Example: n 5 takes passes of width 1, 2 and 4.
  int n = last - first + 1;
  if (n < 2) return;
  std::vector<T> buf(n);
  T* a = v.data() + first;
  for (int width = 1; width < n; width *= 2) {
    for (int lo = 0; lo < n; lo += 2 * width) {
      int mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = before(a[j], a[i]) ? a[j++] : a[i++];
      while (i < mid) buf[k++] = a[i++];
      while (j < hi) buf[k++] = a[j++];
    }
    std::copy(buf.begin(), buf.end(), a);
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// Positions, lines and the position lookup.

int CReportCtrl::PosToItem(int position) const {
  // Position -1 is the new-item row only when the style has one; any other negative position, or
  // one past the end, gives -2.
  if (position == -1) return (m_style & GS_NEWITEMROW) ? -1 : -2;
  if (position < 0) return -2;
  if (IsOnDemand()) return position < m_onDemandCount ? position : -2;
  return position < static_cast<int>(m_order.size()) ? m_order[position] : -2;
}

// While some group is collapsed (m_linesActive), only the shown lines count; otherwise every
// position is a line.
int CReportCtrl::GetLineCount() const {
  if (IsOnDemand()) return m_onDemandCount;
  return m_linesActive ? static_cast<int>(m_lines.size()) : static_cast<int>(m_order.size());
}

int CReportCtrl::LineToPos(int line) const {
  if (line < 0 || line >= GetLineCount()) return line == -1 ? -1 : -2;
  // m_lines maps each shown line to its position; otherwise line and position are the same.
  return m_linesActive && !IsOnDemand() ? m_lines[line] : line;
}

int CReportCtrl::PosToLine(int position) const {
  if (position < 0) return position == -1 ? -1 : -2;
  // m_lines is built in increasing position order by MarkGroupStarts, so a binary search finds the
  // line. Positions hidden in a collapsed group give -2.
  if (!m_linesActive || IsOnDemand()) return position < RowCount() ? position : -2;
  auto it = std::lower_bound(m_lines.begin(), m_lines.end(), position);
  return it != m_lines.end() && *it == position ? static_cast<int>(it - m_lines.begin()) : -2;
}

// Inverts m_order through a chained hash table that is rebuilt only when m_orderDirty is set.
// There are at least 16 buckets, about one per 16 rows, keyed by item >> 4. Example: 1000 rows
// give 63 buckets, and item 100 goes to bucket 6. Each bucket head is its newest node, chained
// through next. Items not in the order give -2.
int CReportCtrl::PositionOf(int item) {
  if (item == -1) return -1;
  if (item < 0) return -2;
  if (IsOnDemand()) return item < m_onDemandCount ? item : -2;
  if (item >= StoredCount()) return -2;
  int n = static_cast<int>(m_order.size());
  if (m_orderDirty) {
    size_t buckets = std::max<size_t>(16, static_cast<size_t>(n) / 16 + 1);
    m_posBuckets.assign(buckets, -1);
    m_posNodes.clear();
    m_posNodes.reserve(n);
    for (int pos = 0; pos < n; ++pos) {
      size_t b = (static_cast<size_t>(m_order[pos]) >> 4) % buckets;
      m_posNodes.push_back({m_order[pos], pos, m_posBuckets[b]});
      m_posBuckets[b] = static_cast<int>(m_posNodes.size()) - 1;
    }
    m_orderDirty = false;
  }
  size_t b = (static_cast<size_t>(item) >> 4) % m_posBuckets.size();
  for (int i = m_posBuckets[b]; i >= 0; i = m_posNodes[i].next)
    if (m_posNodes[i].item == item) return m_posNodes[i].position;
  return -2;
}

// ---------------------------------------------------------------------------
// The comparator.

int CReportCtrl::CompareItems(int item1, int column1, int item2, int column2, bool sameGroup) {
  // Each row is fetched with text requested for its column; a missing row or cell, or a cell
  // without text, compares as empty text.
  GridRow* r1 = GetRow(item1, column1, column1, GIF_TEXT);
  const GridCell* c1 = r1 ? r1->Cell(column1) : nullptr;
  GridRow* r2 = GetRow(item2, column2, column2, GIF_TEXT);
  const GridCell* c2 = r2 ? r2->Cell(column2) : nullptr;
  const char* t1 = c1 && (c1->mask & GIF_TEXT) ? c1->text.c_str() : "";
  const char* t2 = c2 && (c2->mask & GIF_TEXT) ? c2->text.c_str() : "";
  // When both texts are empty, images are compared: image2 if either cell has one set, otherwise
  // image. A missing cell counts as -1.
  if (t1[0] == '\0' && t2[0] == '\0') {
    bool second = (c1 && c1->image2 != -1) || (c2 && c2->image2 != -1);
    int v1 = c1 ? (second ? c1->image2 : c1->image) : -1;
    int v2 = c2 ? (second ? c2->image2 : c2->image) : -1;
    return v1 < v2 ? -1 : (v1 > v2 ? 1 : 0);
  }
  // Whether the comparison uses dates depends on column1 alone.
  bool isDate = column1 >= 0 && column1 < GetColumnCount() && (m_columns[column1].format & GCF_DATE);
  if (isDate) {
    DATE d1 = 0, d2 = 0;
    // If either date fails to parse, the texts are compared bytewise.
    bool ok1 = ParseGridDate(t1, &d1), ok2 = ok1 && ParseGridDate(t2, &d2);
    if (ok1 && ok2) {
      // For group starts (sameGroup), dates in the same relative date group count as equal. Seeing
      // dates before or after m_sortTime sets flags that later calls pass to IsSameDateGroup.
      if (sameGroup && IsSameDateGroup(d1, d2, m_sortTime, m_datesBefore && m_datesAfter)) return 0;
      if (d1 < m_sortTime || d2 < m_sortTime) m_datesBefore = true;
      if (d1 > m_sortTime || d2 > m_sortTime) m_datesAfter = true;
      return d1 < d2 ? -1 : (d2 < d1 ? 1 : 0);
    }
    return Sign(std::strcmp(t1, t2));
  }
  return CompareCellTexts(t1, t2);
}

// ---------------------------------------------------------------------------
// Sorting the flat list.

void CReportCtrl::SortRange(int column, int first, int last, bool ascending) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(m_order.size()) - 1);
  // right is placed before left only when it sorts strictly earlier in the chosen direction, so
  // equal rows keep their order.
  StableMergeSort(m_order, first, last, [&](int right, int left) {
    int c = CompareItems(left, column, right, column, false);
    return ascending ? c > 0 : c < 0;
  });
}

void CReportCtrl::QuickSortRange(int column, int first, int last, bool ascending) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(m_order.size()) - 1);
  if (last - first < 1) return;
  auto cmp = [&](int a, int b) {
    int c = CompareItems(a, column, b, column, false);
    return ascending ? c : -c;
  };
  // Hoare partition around the middle element's value, then recursion into each side.
  int pivot = m_order[first + (last - first) / 2];
  int i = first, j = last;
  while (i <= j) {
    while (i <= last && cmp(m_order[i], pivot) < 0) ++i;
    while (j >= first && cmp(m_order[j], pivot) > 0) --j;
    if (i <= j) std::swap(m_order[i++], m_order[j--]);
  }
  // A comparator that contradicts itself can leave a side as large as the
  // range: finish such a range with the merge sort instead of looping.
  if (j >= last || i <= first) {
    SortRange(column, first, last, ascending);
    return;
  }
  if (first < j) QuickSortRange(column, first, j, ascending);
  if (i < last) QuickSortRange(column, i, last, ascending);
}

int CReportCtrl::SortItems(int column, bool ascending) {
  // Works only on the control's own thread. done restores the cursor on every return after the
  // wait cursor is set.
  if (!OnOwnThread()) return 0;
  HCURSOR oldCursor = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // The sort time is captured once so every date comparison in this sort uses the same reference.
  m_sortTime = CurrentOleDate();
  auto done = [&](int r) {
    ::SetCursor(oldCursor);
    return r;
  };
  if (IsOnDemand()) return done(0);
  // A column beyond the count means no sort column. With no sort column and no arranged-by column
  // there is nothing to do.
  if (column >= GetColumnCount()) column = -1;
  if (column < 0 && m_arrangedBy < 0) return done(0);
  m_datesBefore = m_datesAfter = false;
  // The header arrow is set only for a column shown in the header.
  if (column >= 0 && ColumnToPosition(column) >= 0) SetHeaderSort(column, ascending ? 1 : 0, true);
  m_sorting = true;
  if (IsGrouped()) {
    int focusItem = PosToItem(m_focusRow);
    // The tree is sorted by the column and then, stably, by the arranged-by column. Arranged-by
    // therefore becomes the primary key and the column breaks ties.
    if (column >= 0) SortGroupTree(column, &m_root, ascending, true);
    RebuildVisibleRows();
    if (m_arrangedBy >= 0) {
      SortGroupTree(m_arrangedBy, &m_root, m_arrangedDir != 0, true);
      RebuildVisibleRows();
    }
    // Focus is remembered by item and mapped back to its new position after the rebuild.
    if (focusItem >= 0) m_focusRow = PositionOf(focusItem);
  } else {
    int n = static_cast<int>(m_order.size());
    if (n == 0) {
      m_sorting = false;
      return done(0);
    }
    int focusItem = PosToItem(m_focusRow);
    int anchorItem = PosToItem(m_anchorRow);
    // The same two stable passes as in the tree. Example: arranged by Date and sorted by Name
    // leaves the names ascending within each date group.
    if (column >= 0) SortRange(column, 0, n - 1, ascending);
    if (m_arrangedBy >= 0) SortRange(m_arrangedBy, 0, n - 1, m_arrangedDir != 0);
    // The order changed, so it is marked before positions are looked up again.
    MarkOrderDirty();
    if (m_arrangedBy >= 0) MarkGroupStarts();
    if (anchorItem >= 0) m_anchorRow = PositionOf(anchorItem);
    if (focusItem >= 0) {
      m_focusRow = PositionOf(focusItem);
      DoEnsureVisible(focusItem, true);
    }
  }
  m_sorting = false;
  MarkOrderDirty();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return done(1);
}

int CReportCtrl::Resort() {
  if (!OnOwnThread()) return 0;
  int direction = 1;
  // direction starts at 1, so the sort is ascending unless HeaderSortColumn writes another value.
  int column = HeaderSortColumn(&direction);
  return SortItems(column, direction != 0);
}

// ---------------------------------------------------------------------------
// The arranged-by column and its group rows.

int CReportCtrl::GetArrangedBy(int* direction) {
  if (direction) *direction = m_arrangedDir;
  return m_arrangedBy;
}

void CReportCtrl::SetArrangedBy(int column, int direction) {
  // Does nothing off the control's thread or in on-demand mode; columns past the count are ignored
  // and anything below -1 becomes -1.
  if (!OnOwnThread() || IsOnDemand()) return;
  if (column >= GetColumnCount()) return;
  if (column < -1) column = -1;
  if (column == m_arrangedBy && direction == m_arrangedDir) return;
  // The same column with a new direction only resorts and re-marks the groups.
  if (column == m_arrangedBy && column >= 0) {
    m_arrangedDir = direction;
    RefreshCategoryBar(true);
    Resort();
    MarkGroupStarts();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  if (m_arrangedBy >= 0) {
    int old = m_arrangedBy;
    // In flat mode the old arranged-by column goes back into the header at its remembered
    // position.
    if (!IsGrouped() && ColumnToPosition(old) < 0) {
      ActivateColumn(old, std::max(m_arrangedPos, 0), m_columns[old].hint, false, 0);
    }
    // The pixel added to the row height when arranging began is taken back only while m_arrangedBy
    // is still set.
    if (m_arrangedBy >= 0) {
      m_arrangedBy = -1;
      --m_rowHeight;
    }
    // Group flags and the shown-line map are cleared, so every row becomes a line again.
    for (auto& row : m_rows) row->state &= ~(GIS_GROUPSTART | GIS_COLLAPSED);
    m_linesActive = false;
    m_lines.clear();
  }
  if (column >= 0) {
    m_arrangedPos = ColumnToPosition(column);
    ++m_rowHeight;
    // In flat mode the arranged-by column is taken out of the header, and its position is
    // remembered for putting it back.
    if (!IsGrouped() && m_arrangedPos >= 0) DeactivateColumn(column, true);
    m_arrangedBy = column;
    m_arrangedDir = direction;
    CreateCategoryHeader();
  } else {
    // Clearing the arrangement still records the direction.
    m_arrangedDir = direction;
  }
  RefreshCategoryBar(false);
  if (column >= 0) Resort();
  RecalcLayout();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  RefreshCategoryBar(false);
  MarkGroupStarts();
}

void CReportCtrl::MarkGroupStarts() {
  // Walks m_order. A row starts a group when it is first, or when it compares unequal to the
  // current group's start row under the arranged-by column using date groups. Each member takes
  // its start row's collapsed bit. The line map is used only when some row is hidden. Example: A1
  // A2 B1 with A collapsed gives lines [0, 2].
  m_lines.clear();
  m_linesActive = false;
  if (IsOnDemand()) return;
  int n = static_cast<int>(m_order.size());
  if (m_arrangedBy < 0) {
    for (int pos = 0; pos < n; ++pos) m_rows[m_order[pos]]->state &= ~GIS_GROUPSTART;
    return;
  }
  bool hidden = false;
  int startItem = -1;
  UINT startCollapsed = 0;
  std::vector<int> lines;
  lines.reserve(n);
  for (int pos = 0; pos < n; ++pos) {
    int item = m_order[pos];
    GridRow* row = m_rows[item].get();
    bool start = pos == 0;
    if (!start) {
      // In grouped mode a row that has child nodes never starts a new group.
      bool parentNode = IsGrouped() && row->node && row->node->firstChild;
      start = !parentNode && CompareItems(startItem, m_arrangedBy, item, m_arrangedBy, true) != 0;
    }
    if (start) {
      startItem = item;
      startCollapsed = row->state & GIS_COLLAPSED;
      row->state |= GIS_GROUPSTART;
      lines.push_back(pos);
    } else {
      // A member keeps its other state bits, drops its own group-start flag, and takes the start
      // row's collapsed bit.
      row->state = (row->state & ~(GIS_GROUPSTART | GIS_COLLAPSED)) | startCollapsed;
      if (startCollapsed)
        hidden = true;
      else
        lines.push_back(pos);
    }
  }
  if (hidden) {
    m_lines = std::move(lines);
    m_linesActive = true;
  }
}

void CReportCtrl::GetSortOrderCaption(char* buffer, int size) {
  // The buffer gets an empty string when nothing is arranged by, or a caption chosen by date
  // versus other columns and by direction.
  if (buffer == nullptr || size < 1) return;
  buffer[0] = '\0';
  if (m_arrangedBy < 0 || m_arrangedBy >= GetColumnCount()) return;
  bool date = (m_columns[m_arrangedBy].format & GCF_DATE) != 0;
  bool asc = m_arrangedDir != 0;
  const char* text =
      date ? (asc ? "Earliest on Top" : "Latest on Top") : (asc ? "Lowest on Top" : "Highest on Top");
  ::lstrcpynA(buffer, text, size);
}

int CReportCtrl::GetCategoryInfo(CategoryInfo* info) {
  if (info == nullptr) return -1;
  int image = -1;
  char caption[sizeof(info->caption)];
  const int flags = GetCategoryInfo(info->column, &image, caption, sizeof(caption));
  // Returns the flags from the column overload after copying its image and caption into the
  // record.
  if (flags == -1) return -1;  // a column that is not offered leaves the record as it was
  info->flags = flags;
  info->image = image;
  ::lstrcpynA(info->caption, caption, sizeof(info->caption));
  return flags;
}

bool CReportCtrl::GetHeaderDescription(int column, HeaderDescription* out) {
  if (out == nullptr || column < 0 || column >= GetColumnCount()) return false;
  const Column& c = m_columns[column];
  // Only the low 16 format bits are reported. The image is reported only with GCF_HEADERIMAGE, and
  // the caption only with GCF_CAPTION.
  out->format = static_cast<int>(c.format & 0xFFFF);
  out->image = (c.format & GCF_HEADERIMAGE) ? c.image : -1;
  out->caption[0] = '\0';
  if (c.format & GCF_CAPTION) ::lstrcpynA(out->caption, c.caption.c_str(), sizeof(out->caption));
  return true;
}

int CReportCtrl::GetCategoryInfo(int column, int* image, char* caption, int size) {
  // The offered columns are -1 ("None"), the arranged-by column, and columns shown in the header;
  // any other column gives -1. Flag 1 is set except for column 0 in grouped mode, and flag 2 when
  // the column has a header image.
  if (column != -1) {
    if (column < 0 || column >= GetColumnCount()) return -1;
    if (column != m_arrangedBy && ColumnToPosition(column) < 0) return -1;
  }
  if (caption && size > 0) caption[0] = '\0';
  if (image) *image = -1;
  if (column == -1) {
    if (caption && size > 0) ::lstrcpynA(caption, "None", size);
    return 1;
  }
  const Column& c = m_columns[column];
  int flags = (column == 0 && IsGrouped()) ? 0 : 1;
  // The caption comes from the header description, which shows the caption
  // under 0x4000; without it, the column's own caption when it carries tips.
  const char* text = (c.format & GCF_CAPTION) ? c.caption.c_str() : "";
  if (text[0] == '\0' && (c.format & GCF_SORTTIP)) text = c.caption.c_str();
  if (caption && size > 0) ::lstrcpynA(caption, text, size);
  if (c.format & GCF_HEADERIMAGE) {
    flags |= 2;
    if (image) *image = c.image;
  }
  return flags;
}

// ---------------------------------------------------------------------------
// The group tree (grouped mode).

int CReportCtrl::CompareNodes(GridGroupNode* a, GridGroupNode* b, int column) {
  // A node's own column, when set, overrides the column being sorted by.
  int ca = a->column >= 0 ? a->column : column;
  int cb = b->column >= 0 ? b->column : column;
  return CompareItems(a->row, ca, b->row, cb, false);
}

void CReportCtrl::InsertGroupNode(GridGroupNode** list, GridGroupNode* node, int where, GridGroupNode* after,
                                  int column, bool ascending) {
  node->next = nullptr;
  if (*list == nullptr) {
    *list = node;
    return;
  }
  auto before = [&](GridGroupNode* other) {
    int c = CompareNodes(node, other, column);
    return ascending ? c < 0 : c > 0;
  };
  // where 0 inserts first, 2 after the given node, and 3 in sorted position; any other value, or 2
  // without a node, appends at the end.
  if (where == 0 || (where == 3 && before(*list))) {
    node->next = *list;
    *list = node;
    return;
  }
  GridGroupNode* prev = *list;
  if (where == 2 && after != nullptr) {
    prev = after;
  } else if (where == 3) {
    // After the last node that it does not sort before: equal nodes keep
    // their arrival order.
    for (GridGroupNode* n = *list; n != nullptr; n = n->next)
      if (!before(n)) prev = n;
  } else {
    while (prev->next != nullptr) prev = prev->next;
  }
  node->next = prev->next;
  prev->next = node;
}

void CReportCtrl::SortGroupTree(int column, GridGroupNode* node, bool ascending, bool recurse) {
  // Children are collected and their subtrees sorted first. The stable sort then orders the
  // children, and the list is relinked through next in the new order.
  std::vector<GridGroupNode*> children;
  for (GridGroupNode* c = node->firstChild; c != nullptr; c = c->next) children.push_back(c);
  for (GridGroupNode* c : children)
    if (recurse && c->firstChild != nullptr) SortGroupTree(column, c, ascending, recurse);
  // The same order as inserting each child in sorted position, one after
  // the other, without the quadratic walk.
  StableMergeSort(children, 0, static_cast<int>(children.size()) - 1,
                  [&](GridGroupNode* right, GridGroupNode* left) {
                    int c = CompareNodes(right, left, column);
                    return ascending ? c < 0 : c > 0;
                  });
  node->firstChild = nullptr;
  GridGroupNode** tail = &node->firstChild;
  for (GridGroupNode* c : children) {
    c->next = nullptr;
    *tail = c;
    tail = &c->next;
  }
}

void CReportCtrl::RebuildVisibleRows() {
  // Rebuilds m_order as a pre-order walk of the tree, using a stack pushed in reverse so siblings
  // come out in list order. Children of collapsed nodes are not pushed. A node with an invalid row
  // is skipped together with its subtree. Indent is applied only when column 0 is the first shown
  // column.
  m_order.clear();
  m_maxDepth = 0;
  bool indent = ColumnToPosition(0) == 0;
  std::vector<GridGroupNode*> stack;
  for (GridGroupNode* c = m_root.firstChild; c != nullptr; c = c->next) stack.push_back(c);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    GridGroupNode* n = stack.back();
    stack.pop_back();
    if (n->row < 0 || n->row >= StoredCount()) continue;
    GridRow* row = m_rows[n->row].get();
    m_order.push_back(n->row);
    row->indent = indent ? n->depth : 0;
    m_maxDepth = std::max(m_maxDepth, n->depth);
    row->state &= ~(GIS_EXPANDEDNODE | GIS_COLLAPSEDNODE);
    if (n->firstChild != nullptr) {
      row->state |= n->expanded ? GIS_EXPANDEDNODE : GIS_COLLAPSEDNODE;
      if (n->expanded) {
        size_t at = stack.size();
        for (GridGroupNode* c = n->firstChild; c != nullptr; c = c->next) stack.push_back(c);
        std::reverse(stack.begin() + static_cast<long>(at), stack.end());
      }
    }
  }
  MarkOrderDirty();
  // Outside a sort, a GCF_FITINDENT column 0 is resized to fit the deepest indent, but never below
  // its minimum width.
  if (!m_sorting && GetColumnCount() > 0 && (m_columns[0].format & GCF_FITINDENT)) {
    int wanted = std::max(m_columns[0].minWidth, m_maxDepth * m_rowHeight);
    // The width changes only when it is off by half a row height or more. Example: row height 18
    // and depth 3 want 54; a width of 50 is off by 4, which is under 9, so it is kept.
    if (std::abs(wanted - m_columns[0].width) >= m_rowHeight / 2) {
      SetColumnWidth(0, wanted);
      UpdateScrollBars();
      SendNotify(GN_INDENTWIDENED, -2, 0, 0, 0);
    }
  }
}

void CReportCtrl::DeleteGroupTree(GridGroupNode* node, bool announce) {
  // Frees the subtree bottom-up, announcing each child's row if asked and detaching the row from
  // its node. The node passed in is not freed; only its child list is cleared.
  GridGroupNode* c = node->firstChild;
  while (c != nullptr) {
    GridGroupNode* next = c->next;
    DeleteGroupTree(c, announce);
    if (announce && c->row >= 0 && c->row < StoredCount())
      SendNotify(GN_DELETEITEM, c->row, -1, 0, m_rows[c->row]->itemData);
    if (c->row >= 0 && c->row < StoredCount()) m_rows[c->row]->node = nullptr;
    delete c;
    c = next;
  }
  node->firstChild = nullptr;
}

bool CReportCtrl::SetGroupExpanded(int item, int how) {
  if (!OnOwnThread() || !IsGrouped() || item < 0 || item >= StoredCount()) return false;
  // how: 0 collapses, 1 expands, 2 toggles.
  if (how < 0 || how > 2) return false;
  GridGroupNode* node = m_rows[item]->node;
  if (node == nullptr) return false;
  node->expanded = how == 2 ? !node->expanded : how == 1;
  int focusItem = PosToItem(m_focusRow);
  SetFocusRow(-2);
  RebuildVisibleRows();
  if (focusItem >= 0) {
    GridGroupNode* f = m_rows[focusItem]->node;
    // The nearest ancestor that is still shown takes the focus.
    GridGroupNode* shown = f;
    // Ends at the outermost collapsed ancestor, which is the one still shown; with no collapsed
    // ancestor the focus stays on the node itself.
    for (GridGroupNode* a = f ? f->parent : nullptr; a != nullptr && a != &m_root; a = a->parent)
      if (!a->expanded) shown = a;
    if (shown != nullptr && shown != &m_root && shown->row >= 0) {
      SetFocusRow(PositionOf(shown->row));
      DoEnsureVisible(shown->row, true);
    }
  }
  // The top line is applied again after the line count changed.
  SetTopLine(m_topLine);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}
