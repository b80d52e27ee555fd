// The auction grid: set-up, views, search, sorting, selection, keys and the
// control's cell, tip and click slots.
#include "app/grid/AuctionGridCtrl.h"

#include "base/HookCensus.h"
#include <cstring>
#include <unordered_set>

#include "app/grid/AuctionGridCells.h"
#include "app/grid/GridImages.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotifyCodes.h"
#include "base/LockCapabilities.h"
#include "base/UiLockWait.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "resources/grid_ids.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {

// Passed as the requester in every QueueItemRequests call this grid makes, both in RefreshAuctions
// and in MoveSelection.
constexpr uint32_t kGridSource = 0x80;
// RefreshAuctions uses kRefreshPriority when its priority argument is zero and kManualPriority
// otherwise. MoveSelection always queues at kManualPriority.
constexpr int kRefreshPriority = 60;
constexpr int kManualPriority = 20;
constexpr DWORD kGridStyles = 0x2012;
// The message code ApplyView sends to m_notify, with the view record, when the applied record
// carries a group.
constexpr int kUiViewApplied = 44;
// What a refresh that could not read its rows tells the user.
constexpr char kRefreshBusyText[] =
    "The auctions were not refreshed: the auction data is busy. Try again in a moment.";

// The grid that GetAuctionGrid returns. SetAuctionGrid sets it, and the destructor clears it only
// when it still points at the grid being destroyed.
CAuctionGridCtrl* g_grid = nullptr;

// A wait cursor for the length of a scope.
class WaitCursor {
public:
  // SetCursor returns the cursor it replaces. The destructor puts that one back, so any cursor set
  // by code inside the scope is replaced at scope exit.
  WaitCursor() : m_old(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(m_old); }

private:
  HCURSOR m_old;
};

// Empties into from its last element down, then appends from's objects in from's order. from and
// into must be different lists: with one list, the emptying also empties the source before
// anything is copied.
void CopyList(const CObjectList& from, CObjectList& into) {
  while (!into.IsEmpty()) into.DetachAt(into.GetSize() - 1);
  for (CObject* object : from) into.Add(object);
}

// rows, ordered, brought in step with current: what is no longer in it is
// dropped, and what came into it meanwhile follows in its order there.
void KeepRowsOf(const CObjectList& current, CObjectList& rows) {
  // Example: rows [A,B,C] and current [C,D,A]. The first loop keeps A, drops B and keeps C, giving
  // [A,C]. The second loop appends D, giving [A,C,D]. kept also drops a second copy of an object
  // that appears twice in rows.
  const std::unordered_set<const CObject*> now(current.begin(), current.end());
  std::unordered_set<const CObject*> kept;
  CObjectList result(false);
  for (CObject* object : rows)
    if (now.count(object) != 0 && kept.insert(object).second) result.Add(object);
  for (CObject* object : current)
    if (kept.count(object) == 0) result.Add(object);
  // The old contents of rows are replaced by the reconciled order.
  CopyList(result, rows);
}

}  // namespace

// A function-local static, built on the first call and returned by reference. Every caller shares
// this one hooks object, including the census below.
AuctionGridHooks& GetAuctionGridHooks() {
  static AuctionGridHooks hooks;
  return hooks;
}

CAuctionGridCtrl* GetAuctionGrid() {
  return g_grid;
}

void SetAuctionGrid(CAuctionGridCtrl* grid) {
  g_grid = grid;
}

// A new grid starts on the all-auctions view, with only the view id marked valid.
CAuctionGridCtrl::CAuctionGridCtrl() {
  SetDefaultFlags(0x10000);
  m_view.Mask = ViewRecord::kViewValid;
  m_view.ViewId = kViewAll;
}

// Detaches the global pointer first, so GetAuctionGrid never returns a grid that is part-way
// through destruction. Then the alert and bug-report windows are destroyed, and finally the
// control's window if it still exists.
CAuctionGridCtrl::~CAuctionGridCtrl() {
  if (g_grid == this) g_grid = nullptr;
  DestroyAlertWindow();
  DestroyBugReport();
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

// Stores the collection, then delegates with a null list, so m_source ends up null. The list
// overload leaves m_collection as it is, and CopySourceRows prefers the collection whenever both
// are set.
void CAuctionGridCtrl::InitAuctionGrid(HWND notify, HWND detail, const CAuctionList* source,
                                       CGridColumnSet* columns) {
  m_collection = source;
  InitAuctionGrid(notify, detail, static_cast<const CObjectList*>(nullptr), columns);
}

// Appends to out without clearing it first. Returns false only when neither a collection nor a
// list was given, and SearchAuctions then searches the view's rows instead.
bool CAuctionGridCtrl::CopySourceRows(CObjectList& out) const {
  if (m_collection != nullptr) {
    m_collection->CollectAuctions(out, kFilterEvery, 0, 0, nullptr, nullptr, nullptr);
    return true;
  }
  if (m_source == nullptr) return false;
  for (CObject* object : *m_source) out.Add(object);
  return true;
}

void CAuctionGridCtrl::InitAuctionGrid(HWND notify, HWND detail, const CObjectList* source,
                                       CGridColumnSet* columns) {
  m_source = source;
  m_notify = notify;
  m_detail = detail;
  // A null column set falls back to the shared set from GetGridColumnSet.
  m_columns = columns != nullptr ? columns : &GetGridColumnSet();
  SetImageLists(GetGridImages(), nullptr);
  ModifyGridStyle(0, kGridStyles | GS_ONDEMAND);
  ApplyGridColours();
  int sortColumn = GetProfileIntEx(CGridColumnSet::kSection, "LastSortCol", kColShipping);
  // The stored sort column must still be defined. For example, a stored id that FindColumnDef no
  // longer knows falls back to kColShipping.
  if (FindColumnDef(sortColumn) == nullptr) sortColumn = kColShipping;
  m_sortColumn = sortColumn;
  // Any non-zero stored value becomes 1, so m_ascending is always 0 or 1.
  m_ascending = GetProfileIntEx(CGridColumnSet::kSection, "LastSortAscending", 1) != 0 ? 1 : 0;
  const int picture = GetProfileIntEx(CGridColumnSet::kSection, "PictureView", 0) != 0 ? 1 : 0;
  SetupAuctionColumns(picture);
  // Created once, with this control's window as its parent. A second InitAuctionGrid keeps the
  // existing dialog.
  if (m_itemDialog == nullptr) m_itemDialog = std::make_unique<CItemDlg>(m_hWnd);
  SetHeaderSort(m_sortColumn, m_ascending, false);
  SetGridFont(GetAppSettings().GetGridFont(m_hWnd), 0, true);
  CreateAlertWindow();
  // Set last. OnSelectionChanged ignores selection events until this is set, and WM_DESTROY saves
  // the settings only once it is set.
  m_initialised = 1;
}

// direction is seeded with m_ascending before the header is asked for its sort. When the header
// reports no sort column (a negative value), the last column SortRows recorded is saved instead.
void CAuctionGridCtrl::SaveGridSettings() {
  int direction = m_ascending;
  int column = HeaderSortColumn(&direction);
  if (column < 0) column = m_sortColumn;
  WriteProfileIntEx(CGridColumnSet::kSection, "LastSortCol", column);
  WriteProfileIntEx(CGridColumnSet::kSection, "LastSortAscending", direction != 0 ? 1 : 0);
  WriteProfileIntEx(CGridColumnSet::kSection, "PictureView", GetPictureView() ? 1 : 0);
}

// Reads the background colour from the settings and repaints every row, so a settings change can
// be reapplied by calling this again.
void CAuctionGridCtrl::ApplyGridColours() {
  m_clrBack = GetAppSettings().GridBgColor;
  RedrawAll();
}

// ---------------------------------------------------------------------------
// Rows.

int CAuctionGridCtrl::GetSelectedAuctions(CObjectList& out) const {
  // Each selected row inside m_shown is added with its row number as its id, so callers such as
  // UpdateAuctionRows can redraw by row without searching. Row indices past the end of m_shown are
  // skipped and not counted.
  std::vector<UINT> rows;
  GetSelectedItems(&rows);
  int count = 0;
  for (UINT row : rows) {
    if (row >= static_cast<UINT>(m_shown.GetSize())) continue;
    out.Add(row, m_shown.GetAt(static_cast<int>(row)));
    ++count;
  }
  return count;
}

// A row of -1 means the first selected row, or row 0 when nothing is selected. With no selection
// and a non-empty grid this gives the first auction; on an empty grid it gives null.
CAuctionItem* CAuctionGridCtrl::GetRowAuction(int row) const {
  if (row == -1) {
    row = GetFirstSelectedItem();
    if (row < 0) row = 0;
  }
  if (row < 0 || row >= m_shown.GetSize()) return nullptr;
  return static_cast<CAuctionItem*>(m_shown.GetAt(row));
}

// A linear scan that selects the first shown auction whose number matches exactly. It returns -1
// for a null or empty number, or when the auction is not among the shown rows.
int CAuctionGridCtrl::SelectAuctionByNumber(const char* itemNumber) {
  if (itemNumber == nullptr || itemNumber[0] == '\0') return -1;
  for (int row = 0; row < m_shown.GetSize(); ++row) {
    auto* auction = static_cast<CAuctionItem*>(m_shown.GetAt(row));
    if (std::strcmp(auction->ItemNumber, itemNumber) == 0) return SelectAuction(auction);
  }
  return -1;
}

// Returns the auction's row after selecting it and scrolling it into view, or -1 when the auction
// is null or not shown.
int CAuctionGridCtrl::SelectAuction(CAuctionItem* auction) {
  const int row = auction != nullptr ? m_shown.IndexOf(auction) : -1;
  if (row < 0) return -1;
  SelectItem(row, false, true);
  EnsureVisible(row, true);
  return row;
}

void CAuctionGridCtrl::RedrawAuctionRow(CAuctionItem* auction) {
  const int row = m_shown.IndexOf(auction);
  if (row >= 0) RedrawRow(row, -2);
}

// Lists built by GetSelectedAuctions carry row ids, and those rows are redrawn directly, skipping
// any id at or past the end of m_shown. Lists without ids are redrawn by looking each auction up
// in m_shown. Either way, the detail windows are told afterwards.
void CAuctionGridCtrl::UpdateAuctionRows(const CObjectList& auctions) {
  if (auctions.IsEmpty()) return;
  CObjectList& list = const_cast<CObjectList&>(auctions);
  if (list.Ids().GetSize() > 0) {
    for (int i = 0; i < list.Ids().GetSize(); ++i) {
      const int row = static_cast<int>(list.Ids().GetAt(i));
      if (row < m_shown.GetSize()) RedrawRow(row, -2);
    }
  } else {
    for (CObject* object : auctions) RedrawAuctionRow(static_cast<CAuctionItem*>(object));
  }
  TellDetailWindows(auctions);
}

// Sends one kUiRequestDone message per auction to each window that exists. For example, three
// auctions with both the item dialog and the detail window open give six messages. Missing or
// destroyed windows are skipped.
void CAuctionGridCtrl::TellDetailWindows(const CObjectList& auctions) {
  const HWND item = m_itemDialog != nullptr ? m_itemDialog->m_hWnd : nullptr;
  for (HWND window : {item, m_detail}) {
    if (window == nullptr || !::IsWindow(window)) continue;
    for (CObject* object : auctions) {
      CUiMessage message;
      SendUiMessage(&message, window, kUiRequestDone, object, 0);
    }
  }
}

void CAuctionGridCtrl::SetRowCount(bool scrollToTop) {
  SetItemCount(m_shown.GetSize(), scrollToTop);
}

// Each auction is removed from both the shown rows and the view rows, so ClearSearch cannot bring
// a removed auction back. Auctions found in neither list are ignored.
void CAuctionGridCtrl::RemoveFromRows(const CObjectList& auctions) {
  BeginUpdate();
  for (CObject* object : auctions) {
    int i = m_shown.IndexOf(object);
    if (i >= 0) m_shown.DetachAt(i);
    i = m_viewRows.IndexOf(object);
    if (i >= 0) m_viewRows.DetachAt(i);
  }
  EndUpdate();
}

void CAuctionGridCtrl::DropRows(const CObjectList& auctions, bool scrollToTop) {
  // Setting the row count clears the selection; the auctions that stay
  // selected are selected again at their new rows.
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  RemoveFromRows(auctions);
  // While m_keepingSelection is non-zero, OnSelectionChanged ignores each reselection. The single
  // report at the end tells m_notify about the final selection. For example, with B and E selected
  // and B dropped, only E is reselected, at its new row.
  ++m_keepingSelection;
  SetRowCount(scrollToTop);
  for (CObject* object : selected) {
    if (auctions.IndexOf(object) >= 0) continue;
    const int row = m_shown.IndexOf(object);
    if (row >= 0) SelectItem(row, true, false);
  }
  --m_keepingSelection;
  OnSelectionChanged(nullptr);
}

// Returns false without dropping anything when lock #1 is not had. Rows are compared with the
// deleted auctions in the deleted view, and with the listed auctions otherwise. An auction shown
// in both row lists is added to gone only once.
bool CAuctionGridCtrl::DropLeftRows() {
  CAuctionList& list = GetAuctionList();
  CObjectList gone(false);
  bool bugWaited = false;
  {
    // Both lists as they are at one moment: one hold of lock #1 around both
    // walks, let go before the rows are dropped (the selection's report
    // reads the settings).
    CDataLockHold lock;
    if (!lock.Held()) return false;
    std::unordered_set<const CObject*> listed, deleted;
    if (m_source != nullptr)
      listed.insert(m_source->begin(), m_source->end());
    else
      list.VisitAuctions([&listed](CAuctionItem* auction) { listed.insert(auction); });
    list.VisitAuctions([&deleted](CAuctionItem* auction) { deleted.insert(auction); },
                       CAuctionList::kVisitDeleted);
    const std::unordered_set<const CObject*>& shown = m_view.ViewId == kViewDeleted ? deleted : listed;
    for (const CObjectList* rows : {&m_shown, &m_viewRows})
      for (CObject* object : *rows)
        if (shown.count(object) == 0 && gone.IndexOf(object) < 0) gone.Add(object);
    // Records whether anything was waiting before the pruning. FinishBugReportWait then runs only
    // when this call emptied the waiting list, not when nothing was waiting to begin with.
    bugWaited = !m_bugWaiting.IsEmpty();
    for (int i = m_bugWaiting.GetSize() - 1; i >= 0; --i) {
      const CObject* waiting = m_bugWaiting.GetAt(i);
      if (listed.count(waiting) == 0 && deleted.count(waiting) == 0) m_bugWaiting.DetachAt(i);
    }
  }
  if (!gone.IsEmpty()) DropRows(gone, false);
  // The auctions the bug report waited for left: no refresh will answer.
  if (bugWaited && m_bugWaiting.IsEmpty()) FinishBugReportWait();
  return true;
}

void CAuctionGridCtrl::OnAuctionsLeft(uint64_t serial) {
  // Without lock #1 nothing is let go yet: the notice comes again, and until
  // it is acknowledged no record that left is freed.
  if (!DropLeftRows() || !CAuctionInfoDlg::LetGoOfLeftAuctions()) {
    // The same serial is posted back to this window, so the whole step runs again from the message
    // loop. When DropLeftRows fails, LetGoOfLeftAuctions is not called at all, because the ||
    // stops at the first false.
    if (m_hWnd != nullptr) ::PostMessageA(m_hWnd, WM_AUCTIONS_LEFT, static_cast<WPARAM>(serial), 0);
    return;
  }
  // Runs only after both the rows and the info dialogs have let go; the leave is acknowledged
  // after that.
  RecountViewsSoon();
  GetAuctionList().AcknowledgeLeave(serial);
}

// ---------------------------------------------------------------------------
// Views, search, sorting, refresh.

void CAuctionGridCtrl::ApplyView(const ViewRecord& view) {
  // Passing m_view itself re-collects the current view unchanged. Otherwise fields are merged by
  // mask. A negative group becomes 0 (for example, -3 gives 0). When both kGroupValid and
  // ClearGroup are set, the record's group wins, because it is applied after the clearing.
  if (&view != &m_view) {
    if (view.Mask & ViewRecord::kViewValid) {
      m_view.ViewId = view.ViewId;
      if (view.ClearGroup) m_view.GroupId = 0;
    }
    if (view.Mask & ViewRecord::kGroupValid) m_view.GroupId = view.GroupId < 0 ? 0 : view.GroupId;
    if (view.Mask & ViewRecord::kListingValid) m_view.ListingKind = view.ListingKind;
    m_view.Mask = view.Mask;
    m_view.ClearGroup = view.ClearGroup;
  }
  CObjectList collected(false);
  // The collection's own lists are walked by the collection under lock #1.
  const CObjectList* from = m_view.ViewId == kViewDeleted || m_collection != nullptr ? nullptr : m_source;
  // The rows of a view of many thousand auctions take a while to collect,
  // sort and show: the windows answer what other threads send them
  // between the steps.
  CUiLongWork windows("a view of the auction rows");
  CAuctionList& list = GetAuctionList();
  // A snapshot of the leave serial and both counts, compared after the sort to tell whether
  // auctions came or left while other messages were handled.
  const uint64_t leavesBefore = list.GetLeaveSerial();
  const int listedBefore = list.GetCount(), deletedBefore = list.GetDeletedCount();
  list.CollectAuctions(collected, m_view.ViewId, m_view.GroupId, m_view.ListingKind, from, nullptr, nullptr);
  int direction = m_ascending;
  int column = HeaderSortColumn(&direction);
  // SortRows returns true only when its sort let the windows run. So sorted and WindowsRan both
  // mean other messages may have changed the list; both are false when the header has no sort
  // column and nothing ran.
  const bool sorted = column >= 0 && SortRows(column, direction, 0, &collected);
  windows.LetWindowsRunWhenDue();
  if ((sorted || windows.WindowsRan()) &&
      (list.GetLeaveSerial() != leavesBefore || list.GetCount() != listedBefore ||
       list.GetDeletedCount() != deletedBefore)) {
    // Auctions came or left while the rows were sorted.
    CObjectList now(false);
    GetAuctionList().CollectAuctions(now, m_view.ViewId, m_view.GroupId, m_view.ListingKind, from, nullptr,
                                     nullptr);
    // For example, if auction X left and Y arrived during the sort, X is dropped from the sorted
    // rows and Y is appended after them, unsorted.
    KeepRowsOf(now, collected);
  }
  BeginUpdate();
  // A view change replaces both the view rows and the shown rows, and it clears the search text,
  // so any search result is discarded.
  CopyList(collected, m_viewRows);
  CopyList(collected, m_shown);
  m_searchText.clear();
  EndUpdate();
  SetRowCount(true);
  windows.LetWindowsRunWhenDue();
  // Tests the argument's mask; when the argument is m_view, that is the mask kept from the last
  // merge.
  if ((view.Mask & ViewRecord::kGroupValid) && m_notify != nullptr) {
    CUiMessage message;
    SendUiMessage(&message, m_notify, kUiViewApplied, &m_view, 0);
  }
  // Not while a modal window is over the main window (an import that runs
  // while the file is switched): the focus would activate the main window
  // and bring it in front of that window.
  HWND top = m_hWnd != nullptr ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
  if (m_hWnd != nullptr && (top == nullptr || ::IsWindowEnabled(top))) ::SetFocus(m_hWnd);
}

int CAuctionGridCtrl::SearchAuctions(const char* text) {
  if (text == nullptr) text = "";
  // Asking again for the current search does no work. Because ApplyView and ClearSearch clear the
  // text, an empty search right after them returns at once, since the shown rows are already the
  // view's.
  if (m_searchText == text) return m_shown.GetSize();
  WaitCursor wait;
  CObjectList result(false);
  CObjectList every(false);
  // The && stops before CopySourceRows unless the settings ask to search beyond the current view.
  // Without a source, the search falls back to the view's rows.
  const bool wholeList = GetAppSettings().FindCurrentView == 0 && CopySourceRows(every);
  // Empty text ignores wholeList and shows the view's rows again.
  if (text[0] == '\0') {
    CopyList(m_viewRows, result);
  } else {
    const std::vector<std::string> words = SplitSearchWords(text);
    // The copy is walked without the lock: its records stay valid memory on
    // this thread until its next message loop (AuctionList.h).
    const CObjectList& from = wholeList ? every : m_viewRows;
    for (CObject* object : from)
      if (AuctionMatchesWords(static_cast<CAuctionItem*>(object), words)) result.Add(object);
    // Rows taken from the whole source are in source order, so they are sorted by the grid's
    // current column. The view's rows are already sorted.
    if (wholeList) ResortRows(&result, 0);
  }
  m_searchText = text;
  BeginUpdate();
  CopyList(result, m_shown);
  EndUpdate();
  SetRowCount(true);
  return m_shown.GetSize();
}

void CAuctionGridCtrl::ClearSearch() {
  m_searchText.clear();
  BeginUpdate();
  CopyList(m_viewRows, m_shown);
  EndUpdate();
  SetRowCount(true);
}

bool CAuctionGridCtrl::SortRows(int columnId, int ascending, int redraw, CObjectList* list) {
  // An undefined column or -1 returns false before any sort state changes.
  if (columnId == -1 || FindColumnDef(columnId) == nullptr) return false;
  WaitCursor wait;
  // The column and direction are recorded before the re-entry check below, so a nested request
  // that returns early still sets the sort that the next ResortRows uses.
  m_sortColumn = columnId;
  m_ascending = ascending != 0 ? 1 : 0;
  m_lastSorted = columnId;
  // A resort that a message let in by the sort below asks for: the shown
  // rows are being sorted already.
  if (list == nullptr && m_sortingShown != 0) return false;
  // Sorted aside: the sort of many rows lets the windows answer what other
  // threads send them, and a row that a message adds or drops meanwhile is
  // kept as it left it.
  CObjectList sorted(false);
  CopyList(list != nullptr ? *list : m_shown, sorted);
  CUiLongWork windows("a sort of the auction rows");
  if (list == nullptr) ++m_sortingShown;
  ExchangeSortAuctions(sorted, columnId, m_ascending, [&windows] { windows.LetWindowsRunWhenDue(); });
  if (list == nullptr) --m_sortingShown;
  BeginUpdate();
  // Only the shown rows are reconciled here. A caller that passes its own list, as ApplyView does,
  // reconciles it itself.
  if (list == nullptr && windows.WindowsRan()) KeepRowsOf(m_shown, sorted);
  CopyList(sorted, list != nullptr ? *list : m_shown);
  EndUpdate();
  if (redraw) RedrawAll();
  // The result tells whether the windows ran during the sort, not whether the rows were sorted.
  return windows.WindowsRan();
}

void CAuctionGridCtrl::ResortRows(CObjectList* list, int redraw) {
  SortRows(m_sortColumn, m_ascending, redraw, list);
}

// Returns the value QueueItemRequests gives, or 0 when nothing was taken, the lock was busy, or
// every auction was filtered out. manual marks each kept auction as a manual refresh before
// queueing.
int CAuctionGridCtrl::RefreshAuctions(int manual, int allRows, int priority) {
  CObjectList taken(false);
  if (allRows)
    CopyList(m_shown, taken);
  else
    GetSelectedAuctions(taken);
  if (taken.IsEmpty()) return 0;
  CObjectList kept(false);
  {
    // Every row's activity and state in one hold of lock #1, not one take a
    // row: while another thread holds the data, the command waits once (the
    // window answering meanwhile) and then says so once.
    CDataLockHold lock;
    if (!lock.Held()) {
      AskAuctionListUser(m_hWnd, kRefreshBusyText, "Tarnwick", MB_OK | MB_ICONWARNING);
      return 0;
    }
    for (CObject* object : taken) {
      auto* auction = static_cast<CAuctionItem*>(object);
      // Left for good while the take waited: no longer the file's.
      const int state = auction->GetState(0);
      if ((state & kStateRemoved) != 0) continue;
      if (auction->GetActivity(0) != kActivityIdle || !auction->IsRefreshable()) continue;
      // Closed auctions are skipped only when refreshing every shown row; a selected closed
      // auction is still refreshed.
      if (allRows && IsClosedState(state)) continue;
      if (manual) auction->SetManualRefresh(1, 0);
      kept.Add(auction);
    }
  }
  if (kept.IsEmpty()) return 0;
  return GetAuctionList().QueueItemRequests(kGridSource, m_hWnd, kept, 0, 1, 0, 0,
                                            priority ? kManualPriority : kRefreshPriority);
}

// ---------------------------------------------------------------------------
// The control's slots.

int CAuctionGridCtrl::OnGetCellInfo(CGridItemInfo* info) {
  // Each time a time column's cell is asked for, its current on-screen position is recorded in
  // m_timeColumns: index 0 for time left, index 1 for time to bid.
  CAuctionItem* auction = GetRowAuction(info->item);
  if (auction == nullptr || m_columns == nullptr) return 0;
  if (!GetAuctionCellText(auction, info->subitem, *m_columns, info)) return 0;
  if (info->subitem == kColTimeLeft) m_timeColumns[0] = ColumnToPosition(kColTimeLeft);
  if (info->subitem == kColTimeToBid) m_timeColumns[1] = ColumnToPosition(kColTimeToBid);
  return 1;
}

int CAuctionGridCtrl::GetItemTip(const GridHitTest& hit, CGridItemInfo* cell) {
  CAuctionItem* auction = GetRowAuction(cell->item);
  // The auction may be null for a row outside m_shown; GetAuctionCellTip receives it as it is.
  return GetAuctionCellTip(auction, cell->subitem, hit.flags, cell);
}

int CAuctionGridCtrl::GetItemSecondLine(int item, char* text) {
  // kGridTextSize is passed as the size of the text buffer.
  return GetAuctionSecondLine(GetRowAuction(item), text, kGridTextSize);
}

int CAuctionGridCtrl::OnSelectionChanged(NMGRID* record) {
  (void)record;
  // Ignored before InitAuctionGrid finishes and while DropRows reselects rows; DropRows makes its
  // own single report afterwards.
  if (!m_initialised || m_keepingSelection) return 0;
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  if (m_notify != nullptr) {
    CUiMessage message;
    SendUiMessage(&message, m_notify, 2, &selected, 0);
  }
  return 0;
}

int CAuctionGridCtrl::RunHook(int command, CAuctionItem* auction) {
  return RunGridCommand(command, auction);
}

int CAuctionGridCtrl::OnItemActivate(NMGRID* record) {
  // Enter arrives as a key (OnGridKeyDown bids); here only double-clicks.
  if (static_cast<int>(record->hdr.code) == GN_KEYDOWN) return 1;
  // With nothing selected, a double-click runs no command and returns 0.
  if (GetFirstSelectedItem() < 0) return 0;
  CAuctionItem* auction = GetRowAuction(record->row);
  const bool onImage = (record->hitFlags & GHT_ONIMAGE) != 0;
  switch (record->column) {
    case kColItemNumber: return RunHook(kGridCmdOpenPage, auction);
    case kColFlag: return RunHook(kGridCmdFlag, auction);
    // In the title column, a double-click on the image opens notes and anywhere else bids.
    case kColTitle: return RunHook(onImage ? kGridCmdNotes : kGridCmdBid, auction);
    case kColShipping: return RunHook(kGridCmdCustomShipping, auction);
    case kColBids:
    case kColQuantity:
    case kColHighBidder:
    case kColSold: return RunHook(kGridCmdBidHistory, auction);
    case kColSeller: return RunHook(kGridCmdSellerItems, auction);
    case kColBidGroup: return RunHook(kGridCmdGroupProperties, auction);
    case kColNotes: return RunHook(kGridCmdNotes, auction);
    case kColItemCost: return RunHook(kGridCmdItemCost, auction);
    default: return RunHook(kGridCmdBid, auction);
  }
}

int CAuctionGridCtrl::OnItemClick(NMGRID* record) {
  // A click on the item-number image opens the auction's page, whatever the selection.
  if (record->column == kColItemNumber && (record->hitFlags & GHT_ONIMAGE))
    return RunHook(kGridCmdOpenPage, GetRowAuction(record->row));
  if (record->column != kColFlag) return 0;
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return 0;
  CObjectList changed(false);
  for (CObject* object : selected) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // Only flags 0 and 1 toggle: 0 becomes 1 and 1 becomes 0. An auction with flag 5, for example,
    // is left unchanged and is not redrawn.
    if (auction->FlagId != 0 && auction->FlagId != 1) continue;
    auction->SetFlagId(auction->FlagId == 0 ? 1 : 0, 1);
    changed.Add(auction);
  }
  for (CObject* object : changed) RedrawAuctionRow(static_cast<CAuctionItem*>(object));
  // Returns 1 for a click in the flag column with a selection, even when no flag changed.
  return 1;
}

LRESULT CAuctionGridCtrl::OnSortColumn(int column, int direction, int fromHeader, int reserved) {
  (void)fromHeader;
  (void)reserved;
  // Header sort requests are ignored while the columns are being changed; the return is 1 either
  // way.
  if (m_changingColumns) return 1;
  SortRows(column, direction != 0 ? 1 : 0, 1);
  return 1;
}

// ---------------------------------------------------------------------------
// Keys.

namespace {
// Sets the flag on every auction in one hold of lock #1; false, setting
// none, when the lock was not had.
bool SetFlagOnAll(const CObjectList& auctions, int flag) {
  // One hold for the whole list: either every flag is set or, when the lock is not had, none is.
  const CDataLockHold hold;
  if (!hold.Held()) return false;
  for (CObject* object : auctions) static_cast<CAuctionItem*>(object)->SetFlagId(flag, 0);
  return true;
}
}  // namespace

void CAuctionGridCtrl::SetFlagOnSelection(int flag) {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return;
  if (!SetFlagOnAll(selected, flag)) {
    TellAuctionsBusy(m_hWnd, "Tarnwick");
    return;
  }
  // The selected list carries row ids, so only those rows are redrawn.
  UpdateAuctionRows(selected);
}

void CAuctionGridCtrl::SelectAllRows() {
  if (m_shown.IsEmpty()) return;
  // Selects from row 0 to the last shown row in one call.
  SelectRange(0, m_shown.GetSize() - 1, true, false, false, true);
}

void CAuctionGridCtrl::CopyItemNumbers() {
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  std::string text;
  // Numbers are joined with CRLF. For example, two auctions give "123\r\n456", with no separator
  // after the last.
  for (int i = 0; i < selected.GetSize(); ++i) {
    if (i > 0) text += "\r\n";
    text += static_cast<CAuctionItem*>(selected.GetAt(i))->ItemNumber;
  }
  if (text.empty() || !::OpenClipboard(m_hWnd)) return;
  ::EmptyClipboard();
  // Two spare bytes, zero-filled, follow the copied text, so the clipboard text always ends with a
  // NUL.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
  if (block != nullptr) {
    if (void* p = ::GlobalLock(block)) {
      std::memcpy(p, text.c_str(), text.size());
      ::GlobalUnlock(block);
      // Once SetClipboardData succeeds, the clipboard owns the block; it is freed here only when
      // the call fails.
      if (::SetClipboardData(CF_TEXT, block) == nullptr) ::GlobalFree(block);
    } else {
      ::GlobalFree(block);
    }
  }
  ::CloseClipboard();
}

bool CAuctionGridCtrl::OnGridKeyDown(UINT key) {
  const bool ctrl = KeyHeld(VK_CONTROL);
  const bool shift = KeyHeld(VK_SHIFT);
  // Ctrl+A and Ctrl+M work with no selection. Every later key, arrows included, returns true with
  // no action when nothing is selected.
  if (ctrl && key == 'A') {
    SelectAllRows();
    return true;
  }
  if (ctrl && key == 'M') {
    RunHook(kGridCmdBidMinimum, nullptr);
    return true;
  }
  if (GetFirstSelectedItem() < 0) return true;
  if (ctrl && key == 'C') {
    CopyItemNumbers();
    return true;
  }
  if (key >= '0' && key <= '9' && (ctrl || shift)) {
    // Ctrl+digit sets flags 0 to 9, and Shift+digit sets 9 to 18. For example, Ctrl+3 gives 3 and
    // Shift+3 gives 12. With both keys held, Ctrl wins.
    SetFlagOnSelection(static_cast<int>(key - '0') + (ctrl ? 0 : 9));
    return true;
  }
  if (ctrl && key == 'E') {
    // Ctrl+E queues a manual refresh of the selection with priority on, while F5 queues a
    // non-manual one whose priority is on only with Ctrl.
    RefreshAuctions(1, 0, 1);
    return true;
  }
  switch (key) {
    case VK_RETURN: RunHook(kGridCmdBid, nullptr); return true;
    case VK_DELETE:
      RunHook(kGridCmdDelete, nullptr);
      ::SetFocus(m_hWnd);
      return true;
    case VK_F2: RunHook(kGridCmdNotes, nullptr); return true;
    case VK_F5: RefreshAuctions(0, 0, ctrl ? 1 : 0); return true;
    // false passes the key on to CReportCtrlEx's own handling.
    default: return false;
  }
}

// A non-zero next moves down one row and zero moves up one, stopping at the ends. For example, on
// the last of 5 rows, next leaves row 4 selected. With no selection, row 0 is chosen.
CAuctionItem* CAuctionGridCtrl::MoveSelection(int next) {
  const int count = m_shown.GetSize();
  if (count == 0) return nullptr;
  int row = GetFirstSelectedItem();
  if (row < 0)
    row = 0;
  else if (next && row + 1 < count)
    ++row;
  else if (!next && row > 0)
    --row;
  auto* auction = static_cast<CAuctionItem*>(m_shown.GetAt(row));
  SelectItem(row, false, true);
  EnsureVisible(row, true);
  // Only the auction moved to is queued, and only when NeedsRefresh asks for it.
  if (auction->NeedsRefresh(0, 1)) {
    CObjectList one(false);
    one.Add(auction);
    GetAuctionList().QueueItemRequests(kGridSource, m_hWnd, one, 0, 1, 0, 0, kManualPriority);
  }
  return auction;
}

// ---------------------------------------------------------------------------
// The window.

namespace {
// Results arrive in bursts (a refresh of every auction): the views are
// counted once, this long after the last of them.
constexpr UINT_PTR kRecountTimer = 0x7C0;
constexpr UINT kRecountDelayMs = 150;
}  // namespace

void CAuctionGridCtrl::RecountViewsSoon() {
  // Setting the same timer id again restarts its delay, so a burst of results arriving within 150
  // ms apart gives one recount after the last. Nothing is scheduled without a window or a notify
  // window.
  if (m_hWnd != nullptr && m_notify != nullptr) ::SetTimer(m_hWnd, kRecountTimer, kRecountDelayMs, nullptr);
}

void CAuctionGridCtrl::OnRecountTimer() {
  ::KillTimer(m_hWnd, kRecountTimer);
  if (m_notify != nullptr) ::PostMessageA(m_notify, WM_APP_EVENT, kAppCollectionChanged, 0);
}

LRESULT CAuctionGridCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kRecountTimer) {
        OnRecountTimer();
        return 0;
      }
      break;
    case WM_UI_MESSAGE: return HandleUiMessage(wp, lp);
    case WM_AUCTIONS_LEFT: OnAuctionsLeft(static_cast<uint64_t>(wp)); return 0;
    case WM_GRID_COMMAND: return OnAuctionNotify(static_cast<int>(wp), lp);
    case WM_KEYDOWN:
      if (OnGridKeyDown(static_cast<UINT>(wp))) return 0;
      break;
    case WM_RBUTTONUP: {
      // The control handles the click first; the tooltip is then popped so it does not cover the
      // menu.
      LRESULT r = CReportCtrlEx::WindowProc(msg, wp, lp);
      if (HWND tip = GetToolTipWnd()) ::SendMessageA(tip, TTM_POP, 0, 0);
      if (GetFirstSelectedItem() >= 0) {
        // Stored in screen coordinates for the context-menu command to read.
        LastMenuPoint = PointFromLParam(lp);
        ::ClientToScreen(m_hWnd, &LastMenuPoint);
        RunHook(kGridCmdContextMenu, nullptr);
      }
      return r;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == kGridCmdBugReport) {
        BugReportForSelection();
        return 0;
      }
      // Ids from 400 to just below 400 plus the column count, and 777 and 779, go to the header
      // menu. Other ids go to OnGridMenuCommand, and any it does not take go on to the base
      // control.
      if ((id >= 400 && id < 400 + kGridColumnCount) || id == 777 || id == 779) {
        OnHeaderMenuCommand(id);
        return 0;
      }
      if (OnGridMenuCommand(id)) return 0;
      break;
    }
    case WM_DESTROY: {
      LRESULT r = CReportCtrlEx::WindowProc(msg, wp, lp);
      DestroyAlertWindow();
      // Saved only after InitAuctionGrid, so a grid destroyed before set-up does not overwrite the
      // stored sort and picture settings.
      if (m_initialised) SaveGridSettings();
      return r;
    }
    default: break;
  }
  return CReportCtrlEx::WindowProc(msg, wp, lp);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AuctionGridHooks", [](CHookCensus& census) {
  // Each row describes one hook field of the shared object from GetAuctionGridHooks, with its link
  // source and what an empty hook falls back to.
  const AuctionGridHooks& grid = GetAuctionGridHooks();
  TW_HOOK_ROW(census, "AuctionGridHooks", grid, RunCommand, LinkSource::kDefault,
              "a test seam; empty means the grid's own handling");
  TW_HOOK_ROW(census, "AuctionGridHooks", grid, RaisePendingAlert, LinkSource::kDefault,
              "a test seam; empty means the alert engine's RaisePendingAlert");
  TW_HOOK_ROW(census, "AuctionGridHooks", grid, GetAlertWindow, LinkSource::kDefault,
              "a test seam; empty means the grid's own alert messages window");
  TW_HOOK_ROW(census, "AuctionGridHooks", grid, OpenPage, LinkSource::kDefault,
              "a test seam; empty means OpenAuctionPage");
  TW_HOOK_ROW(census, "AuctionGridHooks", grid, BlockSeller, LinkSource::kDefault,
              "a test seam; empty means the blocked-seller list's BlockSellers");
});
}  // namespace
