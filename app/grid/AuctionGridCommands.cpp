// The auction commands of the grid: its context menu (menu 132) and the same
// entries of the main window's menus, and what the keys, cells and the
// other windows' grid codes ask for. Each works on the selection and does
// nothing when nothing is selected.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/FlagDlg.h"
#include "app/groups/GroupDialogs.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "app/itemdialogs/ItemDlgCommand.h"
#include "app/log/LogViewDlg.h"
#include "app/program/MainDlg.h"
#include "app/itemdialogs/MultipleBidDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionPages.h"
#include "auctions/AuctionSelection.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/EventLog.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessage.h"
#include "controls/menus/SettingsMenus.h"
#include "features/imports/BlockSellers.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"

namespace {

// Source tag passed with this file's condition checks, item requests, pending bids and log lines.
constexpr uint32_t kGridSource = 0x80;

// Takes out of items every record that is no longer in the collection or
// among the deleted auctions (it left for good). The caller holds the
// records (a CAuctionHold), so a record still listed at its old address is
// the one it chose.
void KeepStillListed(CObjectList& items) {
  // Records are matched by address against the lookup by number, deleted auctions included. When
  // the lookup as a whole fails, nothing is kept.
  CObjectList listed(false);
  if (FindListedAuctions(AuctionNumbers(items), kLookupWithDeleted, listed, nullptr) != kAuctionFound) {
    items.RemoveAll();
    return;
  }
  // Runs backwards so that DetachAt does not shift the indices still to be visited.
  for (int i = items.GetSize() - 1; i >= 0; --i)
    if (listed.IndexOf(items.GetAt(i)) < 0) items.DetachAt(i);
}
// The delete and restore mode of the grid's own deletions.
constexpr uint32_t kGridDeleteMode = 0x100000;
// Queue priorities: a whole view's refresh gets 60, and the single refresh before a bid gets 20.
constexpr int kRefreshPriority = 60;
constexpr int kManualPriority = 20;
// The removal question lists at most this many auctions, then dots and the last one.
constexpr int kMaxListedAuctions = 20;
// Grid command code posted with WM_GRID_COMMAND, carrying the first selected row id.
constexpr int kGridEnsureVisible = 71;
// UI message code that asks the main window to make a bid group and answer its id.
constexpr int kUiNewBidGroup = 23;

// Menu ids of the grid's commands (menu 132 and the Edit menu).
enum : int {
  kCmdNoGroup = 1537,
  kCmdNewGroup = 1343,
  kCmdAskSeller = 2515,
  kCmdBlockSeller = 1345,
  kCmdCopyNumbers = 1331,
  kCmdSelectAll = 1336,
  kCmdStatusWon = 1391,
  kCmdStatusLost = 1392,
  kCmdStatusClosed = 1389,
  kCmdStatusOpen = 1393,
  kCmdLogHistory = 1356,
  kCmdCancelBids = 1528,
  kCmdRefreshItems = 1527,
  // Group commands are 36864 plus the group id, up to 46864, so group ids 0 to 10000 fit. The
  // range is inclusive at both ends.
  kGroupBase = 36864,
  kGroupLast = 46864,
  // Select-view and refresh-view commands are these bases plus the view's index in the view table.
  // The two ranges are 100 apart, so they don't overlap while kViewCount is at most 100.
  kSelectViewBase = 32868,
  kRefreshViewBase = 32968,
};

CAuctionItem* AuctionAt(const CObjectList& list, int i) {
  // The list holds auction records only, so the cast is unchecked.
  return static_cast<CAuctionItem*>(list.GetAt(i));
}

// Maps the grid's page kinds 1 to 4 to page ids. Any other kind gives -1, which OpenAuctionPages
// treats as nothing to open.
int PageKindOf(int kind) {
  switch (kind) {
    case 1: return kPageItem;
    case 2: return kPageBidHistory;
    case 3: return kPageSellerItems;
    case 4: return kPageContactSeller;
    default: return -1;
  }
}

void EnableCommand(HMENU menu, UINT id, bool on) {
  ::EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

// ---------------------------------------------------------------------------
// Menus.

void MarkAuctionMenu(HMENU menu, const CObjectList& selection) {
  // Entries are enabled from the selection's counted states: bid entries when any auction has a
  // bid, open entries when any is open, and refresh when any can be refreshed. One entry is always
  // enabled.
  if (menu == nullptr) return;
  CAuctionSelection counted;
  for (CObject* object : selection) counted.Add(object);
  counted.CountStates();
  EnableCommand(menu, kCmdAuctionWithBid, counted.AnyWithBid != 0);
  EnableCommand(menu, kCmdAuctionOpenA, counted.AnyOpen != 0);
  EnableCommand(menu, kCmdAuctionOpenB, counted.AnyOpen != 0);
  EnableCommand(menu, kCmdAuctionRefresh, counted.AnyRefreshable != 0);
  EnableCommand(menu, kCmdAuctionAlways, true);
  // "Add to bid group": its fixed entries, then one entry per group.
  HMENU groups = ::GetSubMenu(menu, 0);
  if (groups == nullptr) return;
  std::vector<BidGroupMenuEntry> entries;
  // The bid groups are read in the form meant for this thread. Each one becomes a submenu entry
  // beside the fixed ones.
  const CUiBidGroups bidGroups = ReadBidGroupsOnUiThread();
  for (int i = 0; i < bidGroups.GetSize(); ++i)
    entries.push_back({bidGroups.GetGroup(i)->GroupId, bidGroups.GetGroup(i)->Name});
  BuildAuctionMenu(groups, counted, entries);
}

void CAuctionGridCtrl::MarkGridAuctionMenu(HMENU menu) {
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  MarkAuctionMenu(menu, selected);
}

// Gives back the whole menu resource through resource so the caller destroys all of it; the
// returned popup is only its first submenu. When this grid is the main window's grid, the main
// window sets the item states, so both menus agree.
HMENU CAuctionGridCtrl::LoadContextMenu(HMENU* resource) {
  *resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_AUCTION));
  if (*resource == nullptr) return nullptr;
  HMENU popup = ::GetSubMenu(*resource, 0);
  CMainDlg* main = GetMainDlg();
  if (main != nullptr && main->GetGridWindow() == m_hWnd) {
    main->UpdateMenuItemStates(popup, IDM_AUCTION);
  } else {
    MarkGridAuctionMenu(popup);
  }
  return popup;
}

bool CAuctionGridCtrl::IsGridMenuCommand(int id) {
  switch (id) {
    case kCmdNoGroup:
    case kCmdNewGroup:
    case kGridCmdOpenPage:
    case kGridCmdBidHistory:
    case kGridCmdSellerItems:
    case kCmdAskSeller:
    case kCmdBlockSeller:
    case kGridCmdNotes:
    case kGridCmdFlag:
    case kGridCmdCustomShipping:
    case kCmdCopyNumbers:
    case kCmdSelectAll:
    case kCmdStatusWon:
    case kCmdStatusLost:
    case kCmdStatusClosed:
    case kCmdStatusOpen:
    case kGridCmdBugReport:
    case kCmdLogHistory:
    case kGridCmdDelete:
    case kGridCmdBid:
    case kGridCmdBidMinimum:
    case kCmdCancelBids:
    case kCmdRefreshItems: return true;
    default: break;
  }
  // Group ids include kGroupLast, while the view ranges stop before base + kViewCount.
  if (id >= kGroupBase && id <= kGroupLast) return true;
  if (id >= static_cast<int>(kSelectViewBase) && id < static_cast<int>(kSelectViewBase) + kViewCount)
    return true;
  return id >= static_cast<int>(kRefreshViewBase) && id < static_cast<int>(kRefreshViewBase) + kViewCount;
}

bool CAuctionGridCtrl::OnGridMenuCommand(int id) {
  // Returns false only for ids that aren't the grid's. Every grid id returns true, even when
  // nothing is selected and nothing happens.
  if (!IsGridMenuCommand(id)) return false;
  if (id >= kSelectViewBase && id < kSelectViewBase + kViewCount) {
    // For example, 32870 selects the auctions of the view at table index 2, and 32970 queues a
    // refresh of that view.
    SelectViewAuctions(GetViewTable()[id - kSelectViewBase].Id, 0);
    return true;
  }
  if (id >= kRefreshViewBase && id < kRefreshViewBase + kViewCount) {
    SelectViewAuctions(GetViewTable()[id - kRefreshViewBase].Id, 1);
    return true;
  }
  if (id >= kGroupBase && id <= kGroupLast) {
    // For example, 36869 moves the selection to group 5. kCmdNoGroup below gives group 0.
    SetSelectionGroup(id - kGroupBase);
    return true;
  }
  switch (id) {
    case kCmdNoGroup: SetSelectionGroup(0); return true;
    case kCmdNewGroup: {
      CObjectList selected(false);
      if (GetSelectedAuctions(selected) == 0) return true;
      // The main window makes the group and answers its id (without one,
      // the grid runs the group dialog itself).
      int groupId = 0;
      if (m_notify != nullptr) {
        CUiMessage message;
        groupId = static_cast<int>(SendUiMessage(&message, m_notify, kUiNewBidGroup, nullptr, 0));
      } else if (const CBidGroup* group = RunAddBidGroupDialog(m_hWnd, nullptr)) {
        groupId = group->GroupId;
      }
      // A group id of 0 (no group made, or the dialog cancelled) leaves the selection's groups
      // unchanged.
      if (groupId != 0) SetSelectionGroup(groupId);
      return true;
    }
    case kCmdAskSeller: OpenAuctionPages(4); return true;
    case kCmdBlockSeller: BlockSelectedSellers(); return true;
    case kCmdCopyNumbers: CopyItemNumbers(); return true;
    case kCmdSelectAll: SelectViewAuctions(kViewAll, 0); return true;
    case kCmdStatusWon: SetSelectionStatus(kStateWon); return true;
    case kCmdStatusLost: SetSelectionStatus(kStateLost); return true;
    case kCmdStatusClosed: SetSelectionStatus(kStateClosed); return true;
    case kCmdStatusOpen: SetSelectionStatus(kStateOpen); return true;
    case kCmdLogHistory: {
      CObjectList selected(false);
      if (GetSelectedAuctions(selected) > 0) RunLogViewerForAuctions(selected, m_hWnd);
      return true;
    }
    // Cancelling bids goes through the auction notice handler with code 75.
    case kCmdCancelBids: OnAuctionNotify(75, 0); return true;
    // Holding Ctrl passes 1 as the third argument of the refresh.
    case kCmdRefreshItems: RefreshAuctions(0, 0, KeyHeld(VK_CONTROL) ? 1 : 0); return true;
    // The grid ids not handled above, such as open page, bid, delete, notes and flag, run through
    // the command table with no auction named.
    default: RunGridCommand(id, nullptr); return true;
  }
}

// ---------------------------------------------------------------------------
// The command table.

std::vector<CAuctionItem*> CAuctionGridCtrl::SelectedVector() {
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  std::vector<CAuctionItem*> out;
  for (CObject* object : selected) out.push_back(static_cast<CAuctionItem*>(object));
  return out;
}

// Dialog commands leave the switch by break to the shared tail that refreshes the selection's
// rows. A cancelled dialog returns 0 without that refresh.
int CAuctionGridCtrl::RunGridCommand(int command, CAuctionItem* auction) {
  switch (command) {
    case kGridCmdContextMenu: {
      // The context menu opens only with a selected row, at LastMenuPoint. Afterwards the whole
      // loaded resource is destroyed, not just the popup.
      if (GetFirstSelectedItem() < 0) return 0;
      HMENU resource = nullptr;
      HMENU popup = LoadContextMenu(&resource);
      if (popup != nullptr)
        ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, LastMenuPoint.x, LastMenuPoint.y, 0, m_hWnd,
                         nullptr);
      if (resource != nullptr) ::DestroyMenu(resource);
      return 1;
    }
    // Row -1 and no view rows: the selection is deleted.
    case kGridCmdDelete: return DeleteSelectedAuctions(-1, 0);
    case kGridCmdDeleteAllDeleted: return DeleteAllDeletedAuctions();
    case kGridCmdRestore: return RestoreSelectedAuctions();
    case kGridCmdOpenPage: return OpenAuctionPages(1);
    case kGridCmdBidHistory: return OpenAuctionPages(2);
    case kGridCmdSellerItems: return OpenAuctionPages(3);
    case kGridCmdBidMinimum: return BidMinimum();
    case kGridCmdBid: return BidOnAuctions(auction);
    case kGridCmdBugReport: BugReportForSelection(); return 1;
    case kGridCmdNotes: {
      std::vector<CAuctionItem*> selected = SelectedVector();
      if (selected.empty()) return 0;
      CNotesDlg dialog(selected, m_hWnd);
      if (dialog.DoModal() != IDOK) return 0;
      break;
    }
    case kGridCmdFlag: {
      std::vector<CAuctionItem*> selected = SelectedVector();
      if (selected.empty()) return 0;
      CFlagDlg dialog(selected, -1, m_hWnd);
      if (dialog.DoModal() != IDOK) return 0;
      break;
    }
    case kGridCmdCustomShipping:
    case kGridCmdItemCost: {
      std::vector<CAuctionItem*> selected = SelectedVector();
      if (selected.empty()) return 0;
      CItemCostDlg dialog(
          command == kGridCmdItemCost ? CItemCostDlg::kModeItemCost : CItemCostDlg::kModeShipping, selected,
          m_hWnd);
      if (dialog.DoModal() != IDOK) return 0;
      break;
    }
    case kGridCmdGroupProperties: {
      // Uses the named auction, else the row that GetRowAuction(-1) gives, and still needs a
      // selection. The dialog's result is returned, and the grid is redrawn when it is non-zero.
      CAuctionItem* row = auction != nullptr ? auction : GetRowAuction(-1);
      if (row == nullptr || GetFirstSelectedItem() < 0) return 0;
      const int changed = RunGroupPropertiesDialog(row->GroupId, m_hWnd);
      if (changed) RedrawAll();
      return changed;
    }
    default: {
      // Commands whose windows other parts of the program bring.
      AuctionGridHooks& hooks = GetAuctionGridHooks();
      // Without a hook, such commands return 0.
      return hooks.RunCommand != nullptr ? hooks.RunCommand(*this, command, auction) : 0;
    }
  }
  // A dialog changed the selection's records.
  CObjectList selected(false);
  // The selection is read again after the dialog, since its records are what changed.
  GetSelectedAuctions(selected);
  UpdateAuctionRows(selected);
  return 1;
}

// ---------------------------------------------------------------------------
// Deleting and restoring.

int CAuctionGridCtrl::DeleteSelectedAuctions(int row, int useViewRows) {
  CObjectList items(false);
  if (useViewRows) {
    // Each shown row is added with its row index as id, so the ids keep the rows in the grid's
    // order.
    for (int i = 0; i < m_shown.GetSize(); ++i) items.Add(static_cast<uint32_t>(i), m_shown.GetAt(i));
  } else if (row >= 0) {
    if (CAuctionItem* auction = GetRowAuction(row)) items.Add(static_cast<uint32_t>(row), auction);
  } else {
    GetSelectedAuctions(items);
  }
  return DeleteAuctionItems(items);
}

int CAuctionGridCtrl::DeleteAuctionByNumber(const char* itemNumber) {
  // The caller (the item dialog) names the auction by its number; the
  // record is found again here, whatever the grid has selected.
  CObjectList items(false);
  // Nothing is added when the number isn't found. DeleteAuctionItems then returns 0. A record that
  // isn't shown gets row id 0.
  WithAuctionOrLog(itemNumber, kLookupWithDeleted, "delete it", [&](CAuctionItem& auction) {
    const int row = m_shown.IndexOf(&auction);
    items.Add(static_cast<uint32_t>(row >= 0 ? row : 0), &auction);
  });
  return DeleteAuctionItems(items);
}

int CAuctionGridCtrl::DeleteAuctionItems(CObjectList& items) {
  if (items.IsEmpty()) return 0;
  // The deletion is permanent when Shift is held or the grid shows the deleted view.
  const int permanent = KeyHeld(VK_SHIFT) || m_view.ViewId == kViewDeleted ? 1 : 0;
  // The rows may still show a record that left before this call (its
  // notice not handled yet), and the questions below let this thread's
  // messages run, that notice among them: every such record is held whole
  // for the call, so no other auction can take its memory, and only what is
  // still listed after the questions is deleted.
  const CAuctionHold hold(GetAuctionList(), CAuctionHold::kSinceAcknowledged);

  std::string text = "Would you like to remove item(s)?";
  const int count = items.GetSize();
  const auto line = [&](int i) {
    const CAuctionItem* auction = AuctionAt(items, i);
    text += "\r\n";
    text += auction->ItemNumber;
    text += " - ";
    text += auction->Title;
  };
  // For example, 25 auctions list auctions 1 to 20, then dots, then auction 25. With 20 or fewer,
  // all are listed and nothing more.
  for (int i = 0; i < count && i < kMaxListedAuctions; ++i) line(i);
  if (count > kMaxListedAuctions) {
    text += ".\r\n.\r\n.\r\n.";
    line(count - 1);
  }
  // Any answer but Yes returns 0 with nothing changed.
  if (AskAuctionListUser(m_hWnd, text.c_str(), "Warning", MB_YESNO | MB_ICONWARNING) != IDYES) return 0;

  KeepStillListed(items);
  if (items.IsEmpty()) return 0;
  CAuctionList& list = GetAuctionList();
  int affected = 0;
  if (!list.ConfirmConditionalBidCancel(items, m_hWnd, &affected)) return 0;
  // Checked again after ConfirmConditionalBidCancel, which also receives the window, so records
  // that left meanwhile are dropped before deleting.
  KeepStillListed(items);
  if (items.IsEmpty()) return 0;
  // When cancelling affected conditional bids, the remaining conditions are evaluated again.
  if (affected) list.EvaluateConditionalBids(kGridSource);

  // firstRow becomes the smallest shown row among the items, and stays the row count when none is
  // shown. Deleting rows 4 and 7 of 10 leaves 8 rows and selects row 4, the row that followed the
  // first deleted one.
  int firstRow = m_shown.GetSize();
  for (CObject* object : items) {
    const int at = m_shown.IndexOf(object);
    if (at >= 0) firstRow = std::min(firstRow, at);
  }
  const AuctionDeleteResult deleted = list.DeleteAuctions(kGridDeleteMode, m_hWnd, items, 0, 0, permanent, 0);
  // A refused deletion tells the user the reason and returns 0 with the rows untouched.
  if (!deleted.Done()) {
    const std::string told =
        "The auctions were not deleted: " + deleted.Reason() + ". Try again once it is done.";
    AskAuctionListUser(m_hWnd, told.c_str(), "Warning", MB_OK | MB_ICONWARNING);
    return 0;
  }
  RemoveFromRows(items);
  SetRowCount(false);
  const int rows = m_shown.GetSize();
  if (rows > 0) {
    const int select = std::min(firstRow, rows - 1);
    SelectItem(select, false, true);
    EnsureVisible(select, true);
  }
  // Returns the number of auctions the question named, which can exceed the number deleted when
  // some left after it.
  return count;
}

int CAuctionGridCtrl::DeleteAllDeletedAuctions() {
  if (AskAuctionListUser(m_hWnd, "Would you like to remove all items?", "Warning",
                         MB_YESNO | MB_ICONWARNING) != IDYES)
    return 0;
  // In the deleted view, the shown rows and view rows are detached from the end before the list
  // deletes the records. The grid then shows no row of a removed record.
  if (m_view.ViewId == kViewDeleted) {
    ClearSelection();
    BeginUpdate();
    while (!m_shown.IsEmpty()) m_shown.DetachAt(m_shown.GetSize() - 1);
    while (!m_viewRows.IsEmpty()) m_viewRows.DetachAt(m_viewRows.GetSize() - 1);
    EndUpdate();
    SetRowCount(false);
  }
  GetAuctionList().DeleteAllDeletedItems();
  return 1;
}

int CAuctionGridCtrl::RestoreSelectedAuctions() {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return 0;
  const int restored = GetAuctionList().RestoreDeleted(kGridDeleteMode, selected);
  // The view is rebuilt, since restored auctions leave the deleted view.
  RefreshView();
  return restored;
}

// ---------------------------------------------------------------------------
// Pages, sellers and the clipboard.

int CAuctionGridCtrl::OpenAuctionPages(int kind) {
  const int pageKind = PageKindOf(kind);
  CObjectList selected(false);
  if (pageKind < 0 || GetSelectedAuctions(selected) == 0) return 0;
  CObjectList pages(false);
  // For example, three auctions from two sellers open two seller pages. lstrcmpA compares the
  // names case-sensitively in the locale's order.
  if (kind == 3) {
    // One page per seller (names compared as the locale orders them).
    for (CObject* object : selected) {
      const auto* auction = static_cast<const CAuctionItem*>(object);
      bool known = false;
      for (CObject* taken : pages)
        if (::lstrcmpA(static_cast<const CAuctionItem*>(taken)->Seller, auction->Seller) == 0) known = true;
      if (!known) pages.Add(object);
    }
  } else {
    for (CObject* object : selected) pages.Add(object);
  }
  // More than one selected auction always opens new pages. A single one follows the setting.
  const int newPage = selected.GetSize() > 1 ? 1 : GetAppSettings().OpenInNewPage;
  const AuctionGridHooks& hooks = GetAuctionGridHooks();
  for (CObject* object : pages) {
    const auto* auction = static_cast<const CAuctionItem*>(object);
    if (hooks.OpenPage != nullptr)
      hooks.OpenPage(auction, pageKind, newPage);
    else
      OpenAuctionPage(auction, pageKind, newPage);
  }
  // With the internal browser, a posted command later brings the first selected row into view.
  if (GetAppSettings().UseIntBrowser)
    ::PostMessageA(m_hWnd, WM_GRID_COMMAND, kGridEnsureVisible, static_cast<LPARAM>(selected.Ids().GetAt(0)));
  return pages.GetSize();
}

int CAuctionGridCtrl::BlockSelectedSellers() {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return 0;
  std::vector<std::string> sellers;
  for (CObject* object : selected) {
    const char* seller = static_cast<const CAuctionItem*>(object)->Seller;
    // Empty seller names are skipped. The hook, when set, blocks one seller per call.
    if (seller[0] != '\0') sellers.push_back(seller);
  }
  const AuctionGridHooks& hooks = GetAuctionGridHooks();
  if (hooks.BlockSeller == nullptr) return BlockSellers(sellers);
  for (const std::string& seller : sellers) hooks.BlockSeller(seller.c_str());
  return static_cast<int>(sellers.size());
}

// ---------------------------------------------------------------------------
// Status, groups and bids.

void CAuctionGridCtrl::SetSelectionStatus(int state) {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return;
  CAuctionList& list = GetAuctionList();
  // Nothing changes when the data lock can't be taken.
  if (!list.Lock(kLockData)) return;
  const CTime now = CurrentTime();
  for (CObject* object : selected) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // A closed state with no end time, or the far-future one, gets the current time as its end.
    if (IsClosedState(state) && (!IsTimeSet(auction->EndTime) || auction->EndTime == TimeFarFuture.Get()))
      auction->EndTime = now;
    auction->SetState(state, 0, 0);
    auction->ModifyItemFlags(0, kItemHighBidderUnknown, 0);
  }
  list.Unlock(kLockData);
  UpdateAuctionRows(selected);
  RecountViewsSoon();
}

void CAuctionGridCtrl::SetSelectionGroup(int groupId) {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return;
  // The second argument, 1, is passed for every auction.
  for (CObject* object : selected) static_cast<CAuctionItem*>(object)->SetGroupId(groupId, 1);
  RedrawAll();
  TellDetailWindows(selected);
  // The views and the group pane count auctions by group.
  RecountViewsSoon();
}

void CAuctionGridCtrl::AuctionsRegrouped(const CObjectList& auctions) {
  for (CObject* object : auctions) RedrawAuctionRow(static_cast<CAuctionItem*>(object));
  RecountViewsSoon();
}

int CAuctionGridCtrl::BidOnAuctions(CAuctionItem* auction) {
  // A named auction that is neither shown nor in the list returns 0 before anything is read from
  // it.
  if (auction != nullptr && m_shown.IndexOf(auction) < 0 && !GetAuctionList().ContainsAuction(auction)) {
    // An auction named by another window (an alert line) that has left the
    // list since: nothing to bid on.
    return 0;
  }
  CObjectList selected(false);
  GetSelectedAuctions(selected);
  // With no auction named, a single selection opens the item dialog for that auction, and several
  // selected auctions open the multiple bid dialog.
  if (auction == nullptr && selected.GetSize() == 1) auction = AuctionAt(selected, 0);
  int result = 0;
  if (auction != nullptr) {
    // An auction that needs a refresh is queued at the manual priority before its dialog opens.
    if (auction->NeedsRefresh(0, 1)) {
      CObjectList one(false);
      one.Add(auction);
      GetAuctionList().QueueItemRequests(kGridSource, m_hWnd, one, 0, 1, 0, 0, kManualPriority);
    }
    // The item dialog (another window when a hook stands in for it).
    AuctionGridHooks& hooks = GetAuctionGridHooks();
    result = hooks.RunCommand != nullptr ? hooks.RunCommand(*this, kGridCmdBid, auction)
                                         : ShowItemDialog(*this, auction);
    CObjectList one(false);
    one.Add(auction);
    UpdateAuctionRows(one);
  } else if (selected.GetSize() > 1) {
    std::vector<CAuctionItem*> auctions;
    for (CObject* object : selected) auctions.push_back(static_cast<CAuctionItem*>(object));
    CMultipleBidDlg dialog(auctions, m_hWnd);
    if (dialog.DoModal() == IDOK) {
      // The rows as they are after the dialog's wait, which let auctions go.
      CObjectList now(false);
      GetSelectedAuctions(now);
      UpdateAuctionRows(now);
      result = 1;
    }
  }
  // Focus goes back to the grid after either dialog.
  if (m_hWnd != nullptr) ::SetFocus(m_hWnd);
  return result;
}

int CAuctionGridCtrl::BidMinimum() {
  CObjectList selected(false);
  if (GetSelectedAuctions(selected) == 0) return 0;
  CAuctionList& list = GetAuctionList();
  const CAppSettings& settings = GetAppSettings();
  int placed = 0;
  for (CObject* object : selected) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // Closed and fixed-price auctions are skipped and don't count.
    if (IsClosedState(auction->GetState(1)) || auction->IsFixedPrice()) continue;
    const int minimum = auction->GetMinimumBid(1);
    // A minimum not known yet would store a snipe of nothing.
    if (minimum <= 0) continue;
    ItemLogin login;
    login.BidUserId = auction->BidUserId;
    login.BidPassword = auction->BidPassword;
    std::string user, password;
    // Without the account list's lock the snipe would be stored for no
    // account (or the auction's name without its password): it is not set.
    if (settings.GetItemCredentials(&login, user, password, 1) == CAppSettings::kAccountLockFailed) {
      LogEvent(kLogErrors, 0, nullptr, -1, 0, kGridSource,
               "Minimum bid for %s not set: the account list was busy", auction->ItemNumber);
      continue;
    }
    // Only calls that return 0 count as placed. The return value is that count.
    if (list.PlacePendingBid(auction, kSnipeAtBidTime, 1, kGridSource, minimum, 1, settings.SpineTime,
                             user.c_str(), password.c_str(), m_hWnd, 1, 0, 0) == 0)
      ++placed;
  }
  UpdateAuctionRows(selected);
  return placed;
}

// ---------------------------------------------------------------------------
// Selecting by view.

int CAuctionGridCtrl::SelectViewAuctions(int viewId, int refresh) {
  ClearSelection();
  CObjectList collected(false);
  // The deleted view and a grid with a collection collect from the whole list. Otherwise auctions
  // are collected from m_source.
  const CObjectList* from = viewId == kViewDeleted || m_collection != nullptr ? nullptr : m_source;
  GetAuctionList().CollectAuctions(collected, viewId, 0, 0, from, nullptr, nullptr);
  if (refresh) {
    if (collected.IsEmpty()) return 0;
    // A refresh selects nothing and returns what QueueItemRequests returns. An empty view returns
    // 0.
    return GetAuctionList().QueueItemRequests(kGridSource, m_hWnd, collected, 0, 1, 0, 0, kRefreshPriority);
  }
  const int rows = m_shown.GetSize();
  // When the view holds every shown row (always true for the All view), the rows are selected as
  // one range instead of one by one.
  bool coversAll = viewId == kViewAll;
  if (!coversAll) {
    std::unordered_set<const CObject*> inView(collected.begin(), collected.end());
    coversAll = true;
    for (CObject* object : m_shown)
      if (inView.count(object) == 0) {
        coversAll = false;
        break;
      }
  }
  int selected = 0;
  if (coversAll) {
    if (rows > 0) SelectRange(0, rows - 1, true, false, false, false);
    selected = rows;
  } else {
    for (CObject* object : collected) {
      const int row = m_shown.IndexOf(object);
      if (row < 0) continue;
      SelectItem(row, true, false);
      ++selected;
    }
  }
  // Called once after all rows are selected rather than once per row.
  OnSelectionChanged(nullptr);
  return selected;
}
