/*
 * Implements the report grid window. The public wrappers pack their arguments into a block of
 * LPARAM words and send WM_GRID_CALL, so OnGridCall and the Do methods it dispatches always run on
 * the window's thread; direct methods such as GetItem and SetItem check OnOwnThread and refuse
 * other threads. Rows are either stored in m_rows and ordered by m_order, or, in on-demand mode,
 * counted by m_onDemandCount and fetched from the owner through GN_GETCELLINFO into a fixed cache.
 * The selection is kept in three containers that stay in step, and every notification passes the
 * per-code filter in NotifyOwner.
 */
#include "controls/grid/ReportCtrl.h"

#include <algorithm>
#include <cstring>
#include "controls/pictures/Picture.h"

namespace {
const char kGridClass[] = "IGridCtrl";

// Argument blocks of WM_GRID_CALL hold pointer-sized words.
template <class... A>
LRESULT Call(HWND hwnd, int op, A... args) {
  // Each argument is widened to one LPARAM word, and a trailing 0 means a call with no arguments
  // still has a one-element block. SendMessageA waits until the window's thread has handled the
  // message, so the block on the caller's stack outlives its use.
  LPARAM block[] = {static_cast<LPARAM>(args)..., 0};
  return ::SendMessageA(hwnd, WM_GRID_CALL, op, reinterpret_cast<LPARAM>(block));
}
}  // namespace

bool CReportCtrl::RegisterWindowClass() {
  // The atom is kept after the first registration. If the module already has the class,
  // registration is skipped and the call still succeeds. The class procedure stays DefWindowProcA
  // until SubclassWindow takes the window over.
  static ATOM atom = 0;
  if (atom != 0) return true;
  WNDCLASSEXA wc = {sizeof(wc)};
  if (::GetClassInfoExA(GetResourceInstance(), kGridClass, &wc)) return true;
  wc = {sizeof(wc)};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = GetResourceInstance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kGridClass;
  atom = ::RegisterClassExA(&wc);
  return atom != 0;
}

CReportCtrl::CReportCtrl() {
  RegisterWindowClass();
  // The cache is sized once, here; FindCachedRow and AllocCachedRow index it by item % kCacheSize.
  m_cache.resize(kCacheSize);
  m_updateMutex = ::CreateMutexA(nullptr, FALSE, nullptr);
  m_greyBrush.CreateSolidBrush(RGB(178, 178, 178));
  m_blackBrush.CreateSolidBrush(RGB(0, 0, 0));
  m_pictures.resize(30);
}

CReportCtrl::~CReportCtrl() {
  // The window is destroyed first, while the rows and the header still exist.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  DeleteRows();
  DestroyHeader();
  if (m_updateMutex) ::CloseHandle(m_updateMutex);
}

bool CReportCtrl::Create(DWORD style, const RECT& rc, HWND parent, UINT id) {
  // Fails if the object already has a window. If subclassing or creating the children fails, the
  // new window is destroyed again.
  if (m_hWnd != nullptr || !RegisterWindowClass()) return false;
  HWND hwnd = ::CreateWindowExA(
      0, kGridClass, "", style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, parent,
      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), GetResourceInstance(), nullptr);
  if (hwnd == nullptr) return false;
  if (!SubclassWindow(hwnd) || !CreateChildren()) {
    ::DestroyWindow(hwnd);
    return false;
  }
  return true;
}

bool CReportCtrl::SubclassDlgItem(HWND dialog, int id) {
  HWND hwnd = ::GetDlgItem(dialog, id);
  if (hwnd == nullptr || !SubclassWindow(hwnd)) return false;
  // Takes over an existing dialog control and gives it the same children and set-up that Create
  // gives.
  return CreateChildren();
}

bool CReportCtrl::CreateChildren() {
  // The header is created first, so that ApplyFont below also sets its font.
  if (!CreateHeader()) return false;
  // The frame was sized before the grid took the window over: size it again
  // so that a WS_BORDER grid gets its sunken edge.
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HFONT parentFont = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
  // Without a parent font, the stock GUI font is used.
  if (parentFont == nullptr) parentFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  ApplyFont(parentFont, false);
  // Only the low 16 bits of the window style are kept as the grid's own style flags;
  // DoModifyGridStyle masks them the same way.
  m_style = static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)) & 0xFFFF;
  m_wheelStep = GetWheelScrollLines();
  // Layout comes after the font, because the row height is taken from the font's metrics.
  RecalcLayout();
  InitColors();
  EnableToolTips(true);
  return true;
}

bool CReportCtrl::OnOwnThread() const {
  // Before there is a window, every thread counts as the own thread, so set-up done before Create
  // runs directly.
  return m_hWnd == nullptr || ::GetWindowThreadProcessId(m_hWnd, nullptr) == ::GetCurrentThreadId();
}

int CReportCtrl::RowCount() const {
  // On demand the count is the owner's; otherwise it is the number of entries in the row order.
  return IsOnDemand() ? m_onDemandCount : static_cast<int>(m_order.size());
}

// ---------------------------------------------------------------------------
// Wrappers: any thread.

void CReportCtrl::RedrawAll() const {
  Call(m_hWnd, 4);
}
int CReportCtrl::GetFirstSelectedItem() const {
  return static_cast<int>(Call(m_hWnd, 5));
}
void CReportCtrl::SetSelectedItem(int item, bool notify) const {
  Call(m_hWnd, 6, item, notify ? 1 : 0);
}
bool CReportCtrl::IsItemSelected(int item) const {
  // Op 7 (and op 11 below) takes its single argument as the LPARAM itself, not as a pointer to a
  // block.
  return ::SendMessageA(m_hWnd, WM_GRID_CALL, 7, item) != 0;
}
void CReportCtrl::RedrawRow(int row, int secondRow) const {
  Call(m_hWnd, 8, row, secondRow);
}
int CReportCtrl::GetSelectedItems(std::vector<UINT>* items) const {
  return static_cast<int>(Call(m_hWnd, 9, reinterpret_cast<LPARAM>(items)));
}
void CReportCtrl::SetGridFont(HFONT font, int rowDrawing, bool redraw) const {
  Call(m_hWnd, 10, reinterpret_cast<LPARAM>(font), rowDrawing, redraw ? 1 : 0);
}
void CReportCtrl::RedrawColumn(int column) const {
  ::SendMessageA(m_hWnd, WM_GRID_CALL, 11, column);
}
int CReportCtrl::GetItemCount() const {
  return static_cast<int>(Call(m_hWnd, 12));
}
void CReportCtrl::SetPictureView(bool on, bool redraw) const {
  Call(m_hWnd, 13, on ? 1 : 0, redraw ? 1 : 0);
}
int CReportCtrl::SetImageLists(HIMAGELIST first, HIMAGELIST second) const {
  return static_cast<int>(
      Call(m_hWnd, 14, reinterpret_cast<LPARAM>(first), reinterpret_cast<LPARAM>(second)));
}
void CReportCtrl::SetItemCount(int count, bool scrollToTop) const {
  Call(m_hWnd, 16, count, scrollToTop ? 1 : 0);
}
void CReportCtrl::ClearSelection() const {
  Call(m_hWnd, 17);
}
void CReportCtrl::SelectItem(int item, bool keepOthers, bool notify) const {
  Call(m_hWnd, 18, item, keepOthers ? 1 : 0, notify ? 1 : 0);
}
int CReportCtrl::ShowColumn(int column, int position, int hint, bool redraw, int width) const {
  return static_cast<int>(Call(m_hWnd, 19, column, position, hint, redraw ? 1 : 0, width));
}
int CReportCtrl::HideColumn(int column, bool keepSort) const {
  // The middle word is unused; op 20 reads only the first and the third.
  return static_cast<int>(Call(m_hWnd, 20, column, 0, keepSort ? 1 : 0));
}
int CReportCtrl::HideAllColumns() const {
  return static_cast<int>(Call(m_hWnd, 21));
}
bool CReportCtrl::ModifyGridStyle(DWORD remove, DWORD add, UINT swpFlags) const {
  return Call(m_hWnd, 22, remove, add, swpFlags) != 0;
}
int CReportCtrl::DefineColumn(int index, const GridColumnDesc& desc) const {
  return static_cast<int>(Call(m_hWnd, 23, index, reinterpret_cast<LPARAM>(&desc), 0));
}
bool CReportCtrl::EnsureVisible(int item, bool fully) const {
  return Call(m_hWnd, 24, item, fully ? 1 : 0) != 0;
}

DWORD CReportCtrl::BeginUpdate() {
  // Waits at most 100 ms for the counter mutex. On a timeout or a failure the code is returned and
  // nothing is counted, so the caller must not pair that call with EndUpdate. WAIT_ABANDONED still
  // grants the mutex, so it counts.
  DWORD r = ::WaitForSingleObject(m_updateMutex, 100);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return r;
  ++m_updateCount;
  ::ReleaseMutex(m_updateMutex);
  return r;
}

DWORD CReportCtrl::EndUpdate() {
  DWORD r = ::WaitForSingleObject(m_updateMutex, 100);
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return r;
  bool released = false;
  // The count never goes below zero, and only the step from 1 to 0 is a release: two BeginUpdate
  // calls need two EndUpdate calls before the held-back paint happens.
  if (m_updateCount > 0) released = --m_updateCount == 0;
  ::ReleaseMutex(m_updateMutex);
  // A paint that was held back: one repaint now (InvalidateRect may be called
  // from any thread; the paint runs on the window's thread).
  if (released && m_hWnd != nullptr) {
    m_paintHeld = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return r;
}

// ---------------------------------------------------------------------------
// The operation table: runs on the window's thread.

LRESULT CReportCtrl::OnGridCall(WPARAM op, LPARAM lp) {
  const LPARAM* a = reinterpret_cast<const LPARAM*>(lp);
  switch (op) {
    case 1: {
      // Op 1 packs the column and the direction into lp itself as signed 16-bit halves, so -1
      // survives (0xFFFF reads as -1).
      int column = static_cast<short>(LOWORD(lp));
      int direction = static_cast<short>(HIWORD(lp));
      return OnSortColumn(column, direction, 1, 0);
    }
    case 2:
      if (a == nullptr) return 0;
      // a[0] points to a POINT; when it is null, (0, 0) is used.
      return OnHeaderMenu(static_cast<int>(a[1]), a[0] ? *reinterpret_cast<const POINT*>(a[0]) : POINT{});
    case 4: DoRedrawAll(); return 0;
    // m_selArray keeps the order of selection, so this is the earliest selected item still
    // selected, or -1 when nothing is selected.
    case 5: return m_selArray.empty() ? -1 : static_cast<LRESULT>(m_selArray.front());
    case 6:
      if (RowCount() > 0) {
        // Reuses op 18 with keepOthers 0, so the item becomes the only selection; a[1] is the
        // notify flag. With no rows, nothing happens.
        LPARAM select[] = {a[0], 0, a[1]};
        OnGridCall(18, reinterpret_cast<LPARAM>(select));
      }
      return 0;
    case 7: return m_selSet.count(static_cast<int>(lp)) ? 1 : 0;
    case 8: DoRedrawRow(static_cast<int>(a[0]), static_cast<int>(a[1])); return 0;
    case 9: {
      auto* out = reinterpret_cast<std::vector<UINT>*>(a[0]);
      if (out != nullptr) *out = m_selArray;
      return static_cast<LRESULT>(m_selArray.size());
    }
    case 10: {
      HFONT font = reinterpret_cast<HFONT>(a[0]);
      if (font != nullptr) {
        bool picture = m_pictureView;
        // Picture view is switched off around the font change. m_normalRowHeight holds the
        // one-line height that picture view triples, and clearing it makes DoSetPictureView
        // capture the new height. For example, a height of 18 becomes 54 in picture view;
        // switching off gives 18, the new font sets 20, and switching on again gives 60.
        if (picture) DoSetPictureView(false, false);
        ApplyFont(font, true);
        m_normalRowHeight = 0;
        if (picture) DoSetPictureView(true, false);
      }
      // The row-drawing value is stored even when no font is given.
      m_rowDrawing = static_cast<int>(a[1]);
      if (a[2]) DoRedrawAll();
      return 0;
    }
    case 11:
      // A column of -2 is ignored.
      if (static_cast<int>(lp) != -2) DoRedrawColumn(static_cast<int>(lp));
      return 0;
    case 12: return IsOnDemand() ? m_onDemandCount : StoredCount();
    case 13: DoSetPictureView(a[0] != 0, a[1] != 0); return 0;
    case 14: return DoSetImageLists(reinterpret_cast<HIMAGELIST>(a[0]), reinterpret_cast<HIMAGELIST>(a[1]));
    case 16: DoSetItemCount(static_cast<int>(a[0]), a[1] != 0); return 0;
    case 17: DoClearSelection(); return 0;
    case 18: {
      int item = static_cast<int>(a[0]);
      // The item is checked against the row count and then mapped to its display position; an item
      // with no position (PositionOf below 0) is not selected.
      if (item < 0 || item >= (IsOnDemand() ? m_onDemandCount : StoredCount())) return 0;
      int pos = PositionOf(item);
      if (pos < 0) return 0;
      // A one-row range that selects without toggling.
      SelectRange(pos, pos, true, a[1] != 0, false, a[2] != 0);
      return 0;
    }
    case 19:
      return ActivateColumn(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), a[3] != 0,
                            static_cast<int>(a[4]));
    case 20: return DeactivateColumn(static_cast<int>(a[0]), a[2] != 0);
    case 21: return DoHideAllColumns();
    case 22:
      return DoModifyGridStyle(static_cast<DWORD>(a[0]), static_cast<DWORD>(a[1]), static_cast<UINT>(a[2]))
                 ? 1
                 : 0;
    case 23: {
      const auto* desc = reinterpret_cast<const GridColumnDesc*>(a[1]);
      if (desc == nullptr) return -1;
      return DoDefineColumn(static_cast<int>(a[0]), *desc);
    }
    case 24: return DoEnsureVisible(static_cast<int>(a[0]), a[1] != 0) ? 1 : 0;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Notifications.

LRESULT CReportCtrl::NotifyOwner(NMHDR* record) {
  // Each code maps to a bit of m_notifyMask by its distance from -2048, modulo 32:
  // GN_DRAWSECONDLINE (-2048) is bit 0, GN_GETCELLINFO (-2056) is bit 8 and GN_SELECTIONCHANGED
  // (-2071) is bit 23. A cleared bit suppresses the notification, and the call returns 0.
  int bit = ((-2048 - record->code) % 32 + 32) % 32;
  if ((m_notifyMask & (1u << bit)) == 0) return 0;
  HWND parent = ::GetParent(m_hWnd);
  // Without a parent nothing is sent and 0 is returned, which SelectRange reads as no veto.
  if (parent == nullptr) return 0;
  return ::SendMessageA(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

LRESULT CReportCtrl::SendRecord(NMHDR* record, int code) {
  record->hwndFrom = m_hWnd;
  // idFrom is the grid's control id, so an owner with several grids can tell them apart.
  record->idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
  record->code = static_cast<UINT>(code);
  return NotifyOwner(record);
}

LRESULT CReportCtrl::SendNotify(int code, int row, int column, LPARAM value1, LPARAM value2, NMGRID* out) {
  NMGRID local = {};
  // With a caller-supplied record, the caller can fill other fields such as key, point and rect
  // before sending, and read the record after the owner has handled it.
  NMGRID* nm = out != nullptr ? out : &local;
  nm->row = row;
  nm->column = column;
  nm->value1 = value1;
  nm->value2 = value2;
  // group is filled in only in grouped mode and only for a stored row.
  if (IsGrouped() && row >= 0 && row < StoredCount()) nm->group = reinterpret_cast<LPARAM>(m_rows[row]->node);
  return SendRecord(&nm->hdr, code);
}

// ---------------------------------------------------------------------------
// Rows and the cache.

GridRow* CReportCtrl::FindCachedRow(int item) {
  // Item -1 is the new-item row. It is held apart from the cache and is valid only after
  // AllocCachedRow(-1).
  if (item == -1) return m_newRowValid ? &m_newRow : nullptr;
  if (item < 0) return nullptr;
  // The cache is direct-mapped: items with the same item % kCacheSize share one slot, and a slot
  // answers only for the item last stored in it.
  CacheEntry& e = m_cache[item % kCacheSize];
  return e.key == item ? &e.row : nullptr;
}

GridRow* CReportCtrl::AllocCachedRow(int item) {
  GridRow* row = nullptr;
  if (item == -1) {
    m_newRowValid = true;
    row = &m_newRow;
  } else if (item >= 0) {
    CacheEntry& e = m_cache[item % kCacheSize];
    // Takes the slot over and discards whatever item it held.
    e.key = item;
    row = &e.row;
  }
  if (row == nullptr) return nullptr;
  row->Clear();
  // Cells start as null pointers, one per column. Null means the cell has not been asked for yet,
  // and GetRow uses that to decide what to request.
  row->cells.resize(m_columns.size());
  return row;
}

void CReportCtrl::InvalidateCachedRow(int item) {
  // -2 empties the whole cache and the new-item row, and -1 just the new-item row; a single item
  // is dropped only if its slot still holds it.
  if (item == -2) {
    for (CacheEntry& e : m_cache) {
      e.key = -2;
      e.row.Clear();
    }
    m_newRowValid = false;
  } else if (item == -1) {
    m_newRowValid = false;
  } else if (item >= 0) {
    CacheEntry& e = m_cache[item % kCacheSize];
    if (e.key == item) {
      e.key = -2;
      e.row.Clear();
    }
  }
}

GridRow* CReportCtrl::GetRow(int item, int column1, int column2, UINT mask) {
  // In stored mode the row itself (or the new-item row for -1) is returned without asking the
  // owner.
  if (!IsOnDemand()) {
    if (item == -1) return &m_newRow;
    if (item < 0 || item >= StoredCount()) return nullptr;
    return m_rows[item].get();
  }
  if (item < -1 || item >= m_onDemandCount) return nullptr;
  GridRow* row = FindCachedRow(item);
  if (row == nullptr) row = AllocCachedRow(item);
  if (row == nullptr) return nullptr;
  int ncols = static_cast<int>(m_columns.size());
  if (static_cast<int>(row->cells.size()) < ncols) row->cells.resize(ncols);
  // A negative column1 also asks once for the row's own fields; fetched stops that request being
  // repeated while the row stays cached.
  if (column1 < 0 && !row->fetched) {
    row->fetched = true;
    RequestCellInfo(row, item, -1, mask);
    // GN_GETCELLINFO runs the owner's code, which may reset the count or the cache. If the slot no
    // longer holds this row, the pointer is not used again.
    if (FindCachedRow(item) != row) return nullptr;  // the owner changed the rows meanwhile
  }
  // Only cells in the range that are still null are requested. For example, GetItem on column 2 of
  // item 5 asks for column 2 alone, and finds it cached on the next call.
  for (int c = std::max(column1, 0); c <= column2 && c < ncols; ++c) {
    if (c < static_cast<int>(row->cells.size()) && row->cells[c]) continue;
    RequestCellInfo(row, item, c, mask);
    if (FindCachedRow(item) != row) return nullptr;
  }
  return row;
}

void CReportCtrl::SetRow(int item, const GridRow& src) {
  GridRow* dst = nullptr;
  if (IsOnDemand()) {
    dst = FindCachedRow(item);
    if (dst == nullptr) dst = AllocCachedRow(item);
  } else {
    // In stored mode the row is written through GetRow, so an item out of range is ignored.
    dst = GetRow(item, -1, -1, 0);
  }
  // Copying a row onto itself would clear its cells before reading them, so that case returns
  // early.
  if (dst == nullptr || dst == &src) return;
  dst->cells.clear();
  // Cells are deep-copied, and null entries stay null.
  for (const auto& c : src.cells) dst->cells.push_back(c ? std::make_unique<GridCell>(*c) : nullptr);
  dst->rowColor = src.rowColor;
  dst->secondLineHeight = src.secondLineHeight;
  dst->indent = src.indent;
  dst->state = src.state;
  dst->itemData = src.itemData;
}

void CReportCtrl::RequestCellInfo(GridRow* row, int item, int column, UINT mask) {
  // The record carries three 512-character texts, so it is built on the heap rather than on the
  // stack.
  auto rec = std::make_unique<NMGRIDCELL>();
  rec->info.item = item;
  rec->info.subitem = column;
  rec->info.mask = mask;
  rec->info.itemData = row->itemData;
  SendRecord(&rec->hdr, GN_GETCELLINFO);
  // The owner may have changed the row count meanwhile: store only into a
  // row the cache still holds for this item.
  if (IsOnDemand() && FindCachedRow(item) != row) return;
  const CGridItemInfo& info = rec->info;
  if (column >= 0) {
    if (column >= static_cast<int>(row->cells.size())) row->cells.resize(column + 1);
    // A cell answer replaces the stored cell outright with what the owner filled in; it is not
    // merged.
    row->cells[column] = std::make_unique<GridCell>();
    row->cells[column]->Assign(info);
  }
  if (column < 0) {
    // An answer for the row itself carries only what its mask says: it must
    // not wipe what the answers for the row's cells set.
    if (info.mask & GIF_BKCOLOR) row->rowColor = info.bkColor;
    if (info.mask & GIF_SECONDLINE) row->secondLineHeight = info.secondLineHeight;
    if (info.mask & GIF_STATE) row->state = info.state;
    if (info.mask & GIF_INDENT) row->indent = info.indent;
  } else {
    // A cell answer also sets the row's fields from its mask, or resets them to their none values.
    // So when several cells are asked for, the last answer decides the row colour, second line,
    // state and indent.
    row->rowColor = (info.mask & GIF_BKCOLOR) ? info.bkColor : CLR_NONE;
    row->secondLineHeight = (info.mask & GIF_SECONDLINE) ? info.secondLineHeight : 0;
    row->state = (info.mask & GIF_STATE) ? info.state : 0;
    row->indent = (info.mask & GIF_INDENT) ? info.indent : -1;
  }
  // Item data is taken from either kind of answer only when GIF_PARAM is set; otherwise the value
  // sent in is kept.
  if (info.mask & GIF_PARAM) row->itemData = info.itemData;
}

// ---------------------------------------------------------------------------
// Reading and writing cells (window's thread only).

bool CReportCtrl::GetItem(CGridItemInfo* info) {
  // Fails on another thread and for an item or column out of range; item -1 (the new-item row) is
  // allowed only with GS_NEWITEMROW.
  if (info == nullptr || !OnOwnThread()) return false;
  int item = info->item, column = info->subitem;
  int count = IsOnDemand() ? m_onDemandCount : StoredCount();
  if (item < -1 || item >= count || column >= GetColumnCount()) return false;
  if (item == -1 && !(m_style & GS_NEWITEMROW)) return false;
  // On demand, this fetches only this one cell, and only when it is missing.
  GridRow* row = GetRow(item, column, column, info->mask);
  if (row == nullptr) return false;
  // A partial reset keeps the caller's mask and indices. For an absent cell, or column -1, the
  // caller's mask is left as it was and then gains GIF_STATE and GIF_PARAM.
  info->Reset(false);
  if (const GridCell* cell = row->Cell(column)) cell->CopyTo(info);
  info->item = item;
  info->subitem = column;
  // State and item data always come from the row, and the row's state replaces the state copied
  // from the cell.
  info->state = row->state;
  info->itemData = row->itemData;
  info->mask |= GIF_STATE | GIF_PARAM;
  return true;
}

bool CReportCtrl::SetItem(const CGridItemInfo& info) {
  // Works in stored mode only; in on-demand mode the rows belong to the owner.
  if (!OnOwnThread() || IsOnDemand()) return false;
  int item = info.item, column = info.subitem;
  if (item < -1 || item >= StoredCount() || column < -1 || column >= GetColumnCount()) return false;
  GridRow* row = GetRow(item, -1, -1, 0);
  if (row == nullptr) return false;
  // Column -1 changes only the row's fields; any other column also merges into its cell, creating
  // the cell if needed.
  if (column >= 0) row->MutableCell(column)->Merge(info);
  if (info.mask & GIF_BKCOLOR) row->rowColor = info.bkColor;
  if (info.mask & GIF_SECONDLINE) row->secondLineHeight = info.secondLineHeight;
  if (info.mask & GIF_INDENT) row->indent = info.indent;
  if (info.mask & GIF_PARAM) row->itemData = info.itemData;
  // Bits 0x63 keep the row's values: for example, row state 0x22 with descriptor state 0x11 gives
  // 0x32.
  if (info.mask & GIF_STATE) row->state = (row->state & kKeptStateBits) | (info.state & ~kKeptStateBits);
  m_scrollDirty = true;  // set with the next paint: setting a scroll bar is slow
  // Only that row's line is repainted.
  if (m_autoRepaint) InvalidateItem(item);
  return true;
}

bool CReportCtrl::SetItemText(int item, int column, const char* text) {
  CGridItemInfo* info = new CGridItemInfo();
  info->item = item;
  info->subitem = column;
  info->mask = GIF_TEXT;
  info->SetText(text);
  // Column -1 is refused here, because a text belongs to a cell; the text is cut at 511
  // characters.
  bool ok = column >= 0 && SetItem(*info);
  delete info;
  return ok;
}

int CReportCtrl::InsertItem(LPARAM itemData, int parentItem) {
  // Returns -1 on another thread or on demand; otherwise the new row always goes at the end, and
  // its index is returned.
  if (!OnOwnThread() || IsOnDemand()) return -1;
  auto row = std::make_unique<GridRow>();
  row->itemData = itemData;
  int item = StoredCount();
  if (IsGrouped()) {
    GridGroupNode* parent = &m_root;
    // A parent item out of range puts the row at the top level, under m_root. The node becomes the
    // parent's last child, one level deeper than the parent.
    if (parentItem >= 0 && parentItem < item) parent = m_rows[parentItem]->node;
    auto* node = new GridGroupNode();
    node->row = item;
    node->parent = parent;
    node->depth = parent->depth + 1;
    GridGroupNode** tail = &parent->firstChild;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
    row->node = node;
    m_rows.push_back(std::move(row));
    // In grouped mode the list of visible rows is rebuilt on every insertion.
    RebuildVisibleRows();
  } else {
    m_rows.push_back(std::move(row));
    m_order.push_back(item);
    // Appending keeps the position lookup: add the one node, unless the
    // chains have grown long enough to rebuild it at the next query.
    if (!m_orderDirty && m_posNodes.size() < m_posBuckets.size() * 32) {
      // Each bucket covers runs of 16 consecutive items: item 35 goes to bucket (35 >> 4) % size,
      // that is 2 % size. The new node becomes the head of that bucket's chain.
      size_t b = (static_cast<size_t>(item) >> 4) % m_posBuckets.size();
      m_posNodes.push_back({item, static_cast<int>(m_order.size()) - 1, m_posBuckets[b]});
      m_posBuckets[b] = static_cast<int>(m_posNodes.size()) - 1;
    } else {
      // Once the chains average 32 nodes per bucket, or when there are no buckets at all (so there
      // is no modulo by zero), the lookup is left to be rebuilt.
      MarkOrderDirty();
    }
    // When the rows are arranged by a column, the group starts are marked again.
    if (m_arrangedBy >= 0) MarkGroupStarts();
  }
  // The scroll range is updated with the next paint.
  m_scrollDirty = true;
  if (m_autoRepaint && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return item;
}

bool CReportCtrl::DeleteAllItems() {
  if (!OnOwnThread()) return false;
  // Announces and frees the rows, then sets the scroll bars for an empty grid.
  OnDestroyRows();
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

// Announces every stored row (GN_DELETEITEM) and frees them.
void CReportCtrl::OnDestroyRows() {
  // On demand there are no stored rows to announce or free.
  if (IsOnDemand()) return;
  if (IsGrouped()) {
    DeleteGroupTree(&m_root, true);
  } else {
    // Each row is announced, with its item data as value2, before any row is freed.
    for (int i = 0; i < StoredCount(); ++i) SendNotify(GN_DELETEITEM, i, -1, 0, m_rows[i]->itemData);
  }
  DeleteRows();
  // -2 marks the focus and the anchor as no row.
  m_focusRow = -2;
  m_anchorRow = -2;
  m_topLine = 0;
}

void CReportCtrl::DeleteRows() {
  // Frees without notifying. The three selection containers are emptied together so they stay in
  // step.
  DeleteGroupTree(&m_root, false);
  m_selList.clear();
  m_selArray.clear();
  m_selSet.clear();
  m_order.clear();
  m_lines.clear();
  m_linesActive = false;
  m_rows.clear();
  MarkOrderDirty();
}

// ---------------------------------------------------------------------------
// Selection and focus.

UINT CReportCtrl::GetRowState(int item) {
  // On demand, the selected bit comes from m_selSet, because the row that held it may have left
  // the cache; an uncached row reports state 0 plus that bit.
  if (IsOnDemand()) {
    GridRow* row = FindCachedRow(item);
    UINT state = row ? row->state : 0;
    if (m_selSet.count(item)) state |= GIS_SELECTED;
    return state;
  }
  GridRow* row = GetRow(item, -1, -1, 0);
  return row ? row->state : 0;
}

void CReportCtrl::SetRowState(int item, UINT state) {
  // On demand, only a cached row takes the state.
  GridRow* row = IsOnDemand() ? FindCachedRow(item) : GetRow(item, -1, -1, 0);
  if (row != nullptr) row->state = state;
}

void CReportCtrl::AddToSelection(int item) {
  // The set rejects duplicates; the list and the array keep the order of selection.
  if (!m_selSet.insert(item).second) return;
  m_selList.push_back(item);
  m_selArray.push_back(static_cast<UINT>(item));
}

void CReportCtrl::RemoveFromSelection(int item) {
  if (m_selSet.erase(item) == 0) return;
  // The set held the item, so both finds succeed.
  m_selList.erase(std::find(m_selList.begin(), m_selList.end(), item));
  m_selArray.erase(std::find(m_selArray.begin(), m_selArray.end(), static_cast<UINT>(item)));
}

void CReportCtrl::DoClearSelection() {
  // The items are copied and the containers emptied first, so GetRowState below no longer adds the
  // selected bit. No notifications are sent.
  std::vector<int> items = m_selList;
  m_selList.clear();
  m_selArray.clear();
  m_selSet.clear();
  for (int item : items) {
    SetRowState(item, GetRowState(item) & ~GIS_SELECTED);
    InvalidateItem(item);
  }
}

void CReportCtrl::SetFocusRow(int position) {
  // m_focusRow is a display position; the old and new rows are repainted by item, with -2 meaning
  // none.
  int oldItem = PosToItem(m_focusRow);
  m_focusRow = position;
  if (oldItem != -2) InvalidateItem(oldItem);
  int newItem = PosToItem(position);
  if (newItem != -2) InvalidateItem(newItem);
}

void CReportCtrl::SelectRange(int first, int last, bool select, bool keepOthers, bool toggle, bool notify) {
  if (!OnOwnThread()) return;
  // Single selection shrinks the range to its first end and drops any other selection.
  if (m_style & GS_SINGLESEL) {
    last = first;
    keepOthers = false;
  }
  int count = RowCount();
  // first becomes the focus position even when select is false; in that case only the focus moves,
  // and the summary notification below is still sent.
  SetFocusRow(first);
  if (select) {
    // The positions are clamped to the rows: first 7 and last 3 give the range 3..7, and with no
    // rows hi is -1, so the loop does nothing.
    int lo = std::max(std::min(first, last), 0), hi = std::min(std::max(first, last), count - 1);
    std::unordered_set<int> range;
    for (int pos = lo; pos <= hi; ++pos) {
      int item = PosToItem(pos);
      range.insert(item);
      UINT state = GetRowState(item);
      // toggle flips each row's bit; otherwise the bit is set. Rows already in the wanted state
      // are skipped without notifications.
      UINT newState = toggle ? (state ^ GIS_SELECTED) : (state | GIS_SELECTED);
      if (newState == state) continue;
      // A non-zero answer to GN_SELCHANGING vetoes the change for that row only.
      if (notify && SendNotify(GN_SELCHANGING, item, -1, newState, 0) != 0) continue;
      if (newState & GIS_SELECTED)
        AddToSelection(item);
      else
        RemoveFromSelection(item);
      SetRowState(item, newState);
      InvalidateItem(item);
      if (notify) SendNotify(GN_SELCHANGED, item, -1, newState, 0);
    }
    if (lo <= hi) {
      // The far end is scrolled into view first and the first end last, so the focus row wins when
      // both cannot be shown.
      int other = std::clamp(last, lo, hi), own = std::clamp(first, lo, hi);
      DoEnsureVisible(PosToItem(other), true);
      DoEnsureVisible(PosToItem(own), true);
    }
    if (!keepOthers) {
      std::vector<int> others;
      // Rows outside the range are gathered first, because RemoveFromSelection changes m_selList
      // while it would be walked.
      for (int item : m_selList)
        if (!range.count(item)) others.push_back(item);
      for (int item : others) {
        UINT newState = GetRowState(item) & ~GIS_SELECTED;
        if (notify && SendNotify(GN_SELCHANGING, item, -1, newState, 0) != 0) continue;
        RemoveFromSelection(item);
        SetRowState(item, newState);
        InvalidateItem(item);
        if (notify) SendNotify(GN_SELCHANGED, item, -1, newState, 0);
      }
    }
  }
  if (notify) {
    // One summary notification, with row -2, follows the per-row ones.
    SendNotify(GN_SELECTIONCHANGED, -2, -1, 0, 0);
    if (m_hWnd) ::UpdateWindow(m_hWnd);
  }
}

// ---------------------------------------------------------------------------
// Row count, redrawing, scrolling into view.

void CReportCtrl::DoSetItemCount(int count, bool scrollToTop) {
  // Works only on demand, and a negative count is ignored. The selection is cleared without
  // per-row notifications.
  if (!IsOnDemand() || count < 0) return;
  DoClearSelection();
  m_onDemandCount = count;
  // Focus and anchor are pulled back inside the new count. With count 0, the focus goes to the
  // new-item row (-1) when the style has one, and to none (-2) otherwise.
  if (m_focusRow >= count) m_focusRow = count - 1;
  if (count == 0) m_focusRow = (m_style & GS_NEWITEMROW) ? -1 : -2;
  if (m_anchorRow >= count) m_anchorRow = count - 1;
  // Every cached row is dropped, so each one is asked for again on its next paint.
  InvalidateCachedRow(-2);
  if (scrollToTop) m_topLine = 0;
  UpdateScrollBars();
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
  SendNotify(GN_SELECTIONCHANGED, -2, -1, 0, 0);
}

void CReportCtrl::DoRedrawAll() {
  // With the cache on, every cell already asked for is asked again; cached rows past the current
  // count are dropped instead.
  if (IsOnDemand() && m_cacheOn) {
    for (CacheEntry& e : m_cache) {
      if (e.key < 0) continue;
      int item = e.key;
      if (item >= m_onDemandCount) {
        e.key = -2;
        e.row.Clear();
        continue;
      }
      for (size_t c = 0; c < e.row.cells.size(); ++c)
        if (e.row.cells[c]) RequestCellInfo(&e.row, item, static_cast<int>(c), 0);
    }
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReportCtrl::DoRedrawRow(int row, int secondRow) {
  int count = IsOnDemand() ? m_onDemandCount : StoredCount();
  // Rows outside the count are ignored.
  if (row < 0 || row >= count) return;
  if (IsOnDemand() && m_cacheOn) {
    GridRow* cached = FindCachedRow(row);
    if (cached != nullptr) {
      for (size_t c = 0; c < cached->cells.size(); ++c) {
        if (cached->cells[c]) RequestCellInfo(cached, row, static_cast<int>(c), 0);
        // Stops once the owner's answer has dropped the row from its slot.
        if (FindCachedRow(row) != cached) break;
      }
    }
  }
  // -2, or the same row, repaints just that row; any other second row repaints everything below
  // the top of the rows.
  if (secondRow == -2 || secondRow == row) {
    InvalidateItem(row);
  } else if (m_hWnd) {
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    rc.top = m_rowsTop;
    ::InvalidateRect(m_hWnd, &rc, FALSE);
  }
}

// On demand with the cache, the shown lines' cells of the column are asked
// for again and only those that now draw differently are repainted: a time
// column asked every few seconds mostly keeps its texts (days and hours
// away), and repainting a whole column of unchanged cells was most of what
// an idle window cost.
void CReportCtrl::DoRedrawColumn(int column) {
  // A column index out of range does nothing. pos < 0 means the column is not shown, so then only
  // changes to the whole row cause a repaint.
  if (column < 0 || column >= GetColumnCount()) return;
  const int pos = ColumnToPosition(column);
  if (m_hWnd == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  RECT strip = client;
  strip.left = ColumnLeft(column) - m_scrollX;
  strip.right = strip.left + GetColumnWidth(column);
  strip.top = m_rowsTop;
  if (!IsOnDemand() || !m_cacheOn) {
    if (pos >= 0) ::InvalidateRect(m_hWnd, &strip, FALSE);
    return;
  }
  // One line more than fit fully, to cover a partly shown last line.
  const int lines = FullyVisibleLines() + 1;
  int y = m_rowsTop;
  for (int line = m_topLine; line < m_topLine + lines && line < RowCount(); ++line) {
    GridRow* row = FindCachedRow(line);
    const int height = LineHeight(row);
    // A line not in the cache is asked for by its paint, and its height is
    // not known until then.
    bool cellChanged = false;
    bool rowChanged = false;
    bool layoutChanged = row == nullptr;
    if (row != nullptr) {
      const GridCell* old = column < static_cast<int>(row->cells.size()) ? row->cells[column].get() : nullptr;
      // The cell is copied by value, because RequestCellInfo replaces the unique_ptr and frees the
      // old cell.
      const GridCell before = old != nullptr ? *old : GridCell();
      const bool hadCell = old != nullptr;
      const COLORREF rowColor = row->rowColor;
      const UINT state = row->state;
      const int indent = row->indent;
      RequestCellInfo(row, line, column, 0);
      if (FindCachedRow(line) != row) {
        // The owner changed the rows meanwhile: everything below may differ.
        layoutChanged = true;
      } else {
        const GridCell* now =
            column < static_cast<int>(row->cells.size()) ? row->cells[column].get() : nullptr;
        cellChanged = hadCell != (now != nullptr) || (now != nullptr && !now->SameLook(before));
        rowChanged = row->rowColor != rowColor || row->state != state || row->indent != indent;
        // A changed line height moves every line below, so the test after this repaints from here
        // down.
        layoutChanged = LineHeight(row) != height;
      }
    }
    // Repaints from one pixel above this line to the bottom and stops, since the lines below have
    // moved or are not known.
    if (layoutChanged) {
      RECT rest = client;
      rest.top = y - 1;
      ::InvalidateRect(m_hWnd, &rest, FALSE);
      return;
    }
    if (rowChanged || (cellChanged && pos >= 0)) {
      // A change to the row's fields repaints the whole line across the client area; a cell change
      // repaints only the column's strip. Both reach one pixel past the line at the top and the
      // bottom.
      RECT rc = rowChanged ? client : strip;
      rc.top = y - 1;
      rc.bottom = y + height + 1;
      ::InvalidateRect(m_hWnd, &rc, FALSE);
    }
    y += height;
    if (y >= client.bottom) break;
  }
}

void CReportCtrl::InvalidateItem(int item) {
  if (m_hWnd == nullptr) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (item == -1) {
    // The new-item row sits between m_newRowTop and m_rowsTop.
    RECT rc = client;
    rc.top = m_newRowTop;
    rc.bottom = m_rowsTop;
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return;
  }
  int line = ItemToLine(item);
  // Rows are at least one row height high: a line past the window's worth
  // of lines is not shown.
  if (line < m_topLine || line > m_topLine + FullyVisibleLines() + 1) return;
  int y = m_rowsTop;
  // Lines can differ in height, so y is summed from the top line; on demand, an uncached row
  // passes null to LineHeight.
  for (int l = m_topLine; l < line && y < client.bottom; ++l) {
    int it = LineToItem(l);
    GridRow* row = IsOnDemand() ? FindCachedRow(it) : GetRow(it, -1, -1, 0);
    y += LineHeight(row);
  }
  // A line that starts below the client area is not repainted.
  if (y >= client.bottom) return;
  GridRow* row = IsOnDemand() ? FindCachedRow(item) : GetRow(item, -1, -1, 0);
  RECT rc = {client.left, y - 1, client.right, y + LineHeight(row) + 1};
  ::InvalidateRect(m_hWnd, &rc, FALSE);
}

bool CReportCtrl::DoEnsureVisible(int item, bool fully) {
  int line = ItemToLine(item);
  if (line < 0) return false;
  if (line < m_topLine) {
    SetTopLine(line);
    return true;
  }
  int visible = FullyVisibleLines();
  if (!fully) ++visible;
  // At least one line counts, so a window too small for a full line still scrolls to the line.
  if (visible < 1) visible = 1;
  if (line >= m_topLine + visible) SetTopLine(line - visible + 1);
  return true;
}

// ---------------------------------------------------------------------------
// Style, fonts, images.

bool CReportCtrl::DoModifyGridStyle(DWORD remove, DWORD add, UINT swpFlags) {
  // Ends any open cell edit first.
  if (m_editor != nullptr) EndEdit(true, nullptr);
  DWORD old = static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE));
  DWORD now = (old & ~remove) | add;
  if (now != old) {
    ::SetLastError(0);
    if (::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(now)) == 0 && ::GetLastError() != 0)
      return false;
    if (swpFlags != 0)
      ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
  }
  DWORD oldGrid = m_style, newGrid = now & 0xFFFF;
  // Horizontal grid lines take one pixel per row, so switching them adds one to the row height or
  // removes one.
  if ((oldGrid ^ newGrid) & GS_HGRIDLINES) m_rowHeight += (newGrid & GS_HGRIDLINES) ? 1 : -1;
  // Turning off cell focus forgets the focus column.
  if ((oldGrid & GS_CELLFOCUS) && !(newGrid & GS_CELLFOCUS)) m_focusColumn = -1;
  m_style = newGrid;
  RecalcLayout();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return true;
}

void CReportCtrl::ApplyFont(HFONT font, bool redraw) {
  LOGFONTA lf = {};
  // A null font, or one that GetObject cannot read, leaves everything unchanged.
  if (font == nullptr || ::GetObjectA(font, sizeof(lf), &lf) == 0) return;
  m_font.CreateFontIndirect(lf);
  lf.lfWeight = FW_BOLD;
  m_boldFont.CreateFontIndirect(lf);
  if (m_hHeader) ::SendMessageA(m_hHeader, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
  if (m_hBar) ::SendMessageA(m_hBar, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), FALSE);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, m_font.Get());
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  m_textHeight = tm.tmHeight;
  m_maxCharWidth = tm.tmMaxCharWidth;
  // For example, tmHeight 16 with no external leading and with grid lines gives 16 + 0 + 2 + 1 =
  // 19; the height is then raised to the image height + 1 if it is smaller.
  m_rowHeight = tm.tmHeight + tm.tmExternalLeading + 2 + ((m_style & GS_HGRIDLINES) ? 1 : 0);
  if (m_rowHeight < m_imageCy + 1) m_rowHeight = m_imageCy + 1;
  // Without a second image list, the check box is drawn two pixels smaller than the row.
  if (m_images2 == nullptr) m_checkCx = m_checkCy = m_rowHeight - 2;
  // Arranging by a column adds one more pixel.
  if (m_arrangedBy >= 0) ++m_rowHeight;
  if (redraw) {
    RecalcLayout();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void CReportCtrl::SetRowHeight(int height) {
  // Works only on the own thread and for heights of at least 1.
  if (!OnOwnThread() || height < 1) return;
  m_rowHeight = height;
  RecalcLayout();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CReportCtrl::DoSetImageLists(HIMAGELIST first, HIMAGELIST second) {
  // A list that is not given counts as 8 by 8.
  int cx = 8, cy = 8, cx2 = 8, cy2 = 8;
  IMAGEINFO ii = {};
  if (first != nullptr) {
    // Sizes are taken from image 0; if that cannot be read, 0 is returned and nothing changes.
    if (!::ImageList_GetImageInfo(first, 0, &ii)) return 0;
    cx = ii.rcImage.right - ii.rcImage.left;
    cy = ii.rcImage.bottom - ii.rcImage.top;
  }
  if (second != nullptr) {
    if (!::ImageList_GetImageInfo(second, 0, &ii)) return 0;
    cx2 = ii.rcImage.right - ii.rcImage.left;
    cy2 = ii.rcImage.bottom - ii.rcImage.top;
  }
  m_images = first;
  m_images2 = second;
  m_imageCx = cx;
  m_imageCy = cy;
  m_image2Cx = cx2;
  m_image2Cy = cy2;
  if (second != nullptr) {
    m_checkCx = cx2;
    m_checkCy = cy2;
  } else {
    m_checkCx = m_checkCy = m_rowHeight - 2;
  }
  if (m_hHeader) ::SendMessageA(m_hHeader, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(first));
  // Rows grow to fit the first list's images.
  if (m_rowHeight < m_imageCy + 1) m_rowHeight = m_imageCy + 1;
  RecalcLayout();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 1;
}

void CReportCtrl::DoSetPictureView(bool on, bool redraw) {
  // The one-line height is captured before the first switch. Picture view triples it, and
  // switching off restores it and clears the capture.
  if (m_normalRowHeight == 0) m_normalRowHeight = m_rowHeight;
  if (on != m_pictureView) {
    m_pictureView = on;
    m_rowHeight = on ? m_normalRowHeight * 3 : m_normalRowHeight;
    if (!on) m_normalRowHeight = 0;
    RecalcLayout();
  }
  // With redraw set, everything is repainted even when the mode did not change.
  if (redraw) DoRedrawAll();
}

int CReportCtrl::ReadWheelScrollLines() {
  HKEY key = nullptr;
  // Any failure to read a number gives 3 lines.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 3;
  // The buffer is one byte longer than the read size, so the text can always be terminated.
  char text[129] = {};
  DWORD size = 128, type = 0;
  LONG r = ::RegQueryValueExA(key, "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  ::RegCloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return 3;
  // The value may arrive without a terminator; size counts the bytes that were read.
  text[std::min<DWORD>(size, 128)] = '\0';
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 10);
  if (end == text) return 3;
  // WHEEL_PAGESCROLL (UINT_MAX) reads as -1: page scrolling.
  return static_cast<int>(static_cast<UINT>(v));
}
