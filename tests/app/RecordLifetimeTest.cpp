// Record lifetime, as the windows meet it: every way an auction leaves the
// collection tells the grid (its rows go, the views are counted again)
// before the record can be freed, a record is freed only once the UI
// thread has handled that notice and no request holds it, and the windows
// that show one auction (the item, notes and flag dialogs, the detail
// panel, Set Pending Bid, the web snipe list, a bid group's delete) find it
// by its item number when they act: one that went is "gone", and the
// auction that took its memory is never touched. Freed records are
// poisoned.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/itemdialogs/AuctionInfoDlg.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "app/itemdialogs/BidSignInTest.h"
#include "app/groups/DlgDeleteGroup.h"
#include "app/itemdialogs/FlagDlg.h"
#include "app/itemdialogs/ItemDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "app/itemdialogs/SetPendingBidDlg.h"
#include "auctions/AuctionFile.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/workers/RequestThreadPool.h"
#include "features/websync/WebSyncDlg.h"
#include "features/websync/WebSyncRows.h"
#include "resources/biddialogs_ids.h"
#include "resources/groups_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/itemdialogs_ids.h"
#include "resources/resource.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "resources/mainwindow_ids.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

using lifetime_test::Sweep;
using lifetime_test::Told;
using lifetime_test::ToldGone;

namespace {

class RecordLifetimeTest : public RecordLifetimeFixture {
public:
  void RefreshFindsGone(CAuctionItem* auction) { lifetime_test::RefreshFindsGone(grid.m_hWnd, auction); }
  // An auction the item dialog can bid on and buy.
  CAuctionItem* Biddable(const char* number) {
    CAuctionItem* auction = Listed(number);
    auction->CurrentPrice = 500;
    auction->BuyItNowPrice = 5000;
    auction->ActionFlags = kActionBidForm | kActionBuyItNow;
    auction->BidQuantity = 1;
    auction->Quantity = 1;
    return auction;
  }
  // Takes the auction out as a refresh that finds it gone does, frees it,
  // and makes a new auction that takes its memory. The new one.
  CAuctionItem* RemoveAndReuse(CAuctionItem* auction, const char* newNumber) {
    RefreshFindsGone(auction);
    EXPECT_EQ(Sweep(), 1) << "the removed record is freed once nothing holds it";
    CAuctionItem* reused = Biddable(newNumber);
    EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(auction)) << "the memory is taken again";
    return reused;
  }
  static bool Untouched(const CAuctionItem* auction) {
    return auction->SnipeKind == kSnipeNone && auction->MaxBid == 0 && auction->BidUserId[0] == '\0' &&
           auction->Notes[0] == '\0' && auction->FlagId == 0 && auction->GroupId == 0;
  }
};

// Every way out, with the view the grid shows when it happens.
struct WayOut {
  const char* name;
  int view;
  bool startDeleted;  // the auctions are in DeletedItems first
  std::function<void(RecordLifetimeTest&, CAuctionItem*)> takeOut;
};

}  // namespace

TEST_F(RecordLifetimeTest, EveryWayOutTellsTheGridAndTheViews) {
  const lifetime_test::CleanupDays days(1, 1);
  TempFolder folder;
  const std::string previousFile = GetAuctionFile().GetFileName();
  auto closeAndOld = [](CAuctionItem* a) {
    a->State = kStateLost;
    a->EndTime = CurrentTime() - CTimeSpan(3 * 86400);
    a->DeletedTime = CurrentTime() - CTimeSpan(3600);
  };
  auto selectAndDelete = [](RecordLifetimeTest& t, CAuctionItem* a) {
    t.grid.SelectAuction(a);
    t.grid.DeleteSelectedAuctions(-1, 0);
  };
  const WayOut cases[] = {
      {"delete", kViewAll, false, selectAndDelete},
      {"delete for good", kViewDeleted, true, selectAndDelete},
      {"auto-delete, All view", kViewAll, false,
       [&](RecordLifetimeTest&, CAuctionItem* a) {
         closeAndOld(a);
         GetAuctionList().AutoDeleteClosed(0);
       }},
      {"auto-delete, Deleted view", kViewDeleted, false,
       [&](RecordLifetimeTest&, CAuctionItem* a) {
         closeAndOld(a);
         GetAuctionList().AutoDeleteClosed(0);
       }},
      {"daily purge, Deleted view", kViewDeleted, true,
       [&](RecordLifetimeTest&, CAuctionItem* a) {
         closeAndOld(a);
         GetAuctionList().PurgeDeletedItems();
       }},
      {"daily purge, All view", kViewAll, true,
       [&](RecordLifetimeTest&, CAuctionItem* a) {
         closeAndOld(a);
         GetAuctionList().PurgeDeletedItems();
       }},
      {"delete all deleted", kViewDeleted, true,
       [](RecordLifetimeTest&, CAuctionItem*) { GetAuctionList().DeleteAllDeletedItems(); }},
      {"file switch", kViewAll, false,
       [](RecordLifetimeTest&, CAuctionItem*) { EXPECT_TRUE(ClearCollection(GetAuctionList())); }},
      {"file new", kViewAll, false,
       [&](RecordLifetimeTest&, CAuctionItem*) {
         EXPECT_EQ(GetAuctionFile().NewFile(folder.File("New.tw3").c_str()).Code(), 0);
       }},
      {"refresh finds it gone", kViewAll, false,
       [](RecordLifetimeTest& t, CAuctionItem* a) { t.RefreshFindsGone(a); }},
      {"refresh finds its seller blocked", kViewAll, false,
       [](RecordLifetimeTest& t, CAuctionItem* a) {
         a->ModifyStatusFlags(kStatusSellerBlocked, 0, 1);
         t.RefreshFindsGone(a);
         a = nullptr;
       }},
  };
  int n = 0;
  for (const WayOut& c : cases) {
    SCOPED_TRACE(c.name);
    CAuctionList& list = GetAuctionList();
    std::vector<CAuctionItem*> made;
    for (int i = 0; i < 3; ++i) {
      const std::string number = "6600" + std::to_string(n) + "0000" + std::to_string(i);
      made.push_back(Listed(number.c_str()));
    }
    ++n;
    if (c.startDeleted) {
      CObjectList all(false);
      for (CAuctionItem* a : made) all.Add(a);
      EXPECT_TRUE(list.DeleteAuctions(0, nullptr, all, 0, 0, 0, 0).Done());
    }
    ShowView(c.view);
    PumpUntil([] { return false; }, 30);
    host.events.clear();
    c.takeOut(*this, made[1]);
    PumpUntil([&] { return host.EventsOf(kAppCollectionChanged) > 0; }, 2000);
    EXPECT_GT(host.EventsOf(kAppCollectionChanged), 0) << "the views are counted again";
    EXPECT_TRUE(RowsAreLive());
    Sweep();
    grid.RedrawAll();
    ::UpdateWindow(grid.m_hWnd);
    EXPECT_TRUE(RowsAreLive());
    EXPECT_TRUE(ClearCollection(list));
    Sweep();
    ShowView(kViewAll);
  }
  GetAuctionFile().SetFileName(previousFile.c_str());
}

// Deleted for good on the housekeeping thread (the daily purge): until the
// grid has handled the notice the record stays, whatever its age.
TEST_F(RecordLifetimeTest, NoRecordIsFreedBeforeTheGridHandledItsNotice) {
  CAuctionItem* auction = Listed("660100000001");
  Listed("660100000002");
  ShowView(kViewAll);
  const size_t blocks = AuctionItemPool::BlocksInUse();
  std::thread housekeeping([auction] {
    CObjectList one(auction, false);
    EXPECT_TRUE(GetAuctionList().DeleteAuctions(32, nullptr, one, 0, 0, 1, 0).Done());
  });
  housekeeping.join();
  CAuctionList& list = GetAuctionList();
  ASSERT_TRUE(list.Lock(kLockData));
  for (CObject* object : RemovedOf(list))
    static_cast<CAuctionItem*>(object)->DeletedTime = CurrentTime() - CTimeSpan(3600);
  list.Unlock(kLockData);
  list.SweepRemovedItems();
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), blocks) << "freed while the grid still showed it";
  EXPECT_EQ(std::memcmp(auction->ItemNumber, "660100000001", 13), 0) << "the record was poisoned";
  EXPECT_EQ(Sweep(), 1);
  EXPECT_TRUE(RowsAreLive());
  EXPECT_EQ(grid.GetItemCount(), 1);
}

// A refresh that runs while its auction is deleted for good keeps the
// record whole until the request is done, however long it runs.
TEST_F(RecordLifetimeTest, ARunningRequestKeepsItsRecordPastTheSweep) {
  LinkAuctionsWithRequestQueue();
  CRequestQueue& queue = GetRequestQueue();
  queue.ReleaseDeferredRequests();
  CAuctionItem* auction = Listed("660200000001");
  ASSERT_NE(queue.AddRequest(0, 702, auction, grid.m_hWnd, 60, -1, nullptr, 5, 0, 0, 1), nullptr);
  CRequest* running = queue.GetNextRequest(0, 0, 0);
  ASSERT_NE(running, nullptr);
  ASSERT_EQ(running->Item, auction);
  CObjectList one(auction, false);
  EXPECT_TRUE(GetAuctionList().DeleteAuctions(0, grid.m_hWnd, one, 0, 0, 1, 1).Done());
  // The delete request itself runs at once (it does nothing on eBay).
  while (CRequest* other = queue.GetNextRequest(1, 0, 0)) queue.RequestDone(1, other, 0, 1);
  EXPECT_EQ(Sweep(), 0) << "freed under a running request";
  EXPECT_EQ(std::memcmp(auction->ItemNumber, "660200000001", 13), 0) << "the record was poisoned";
  queue.RequestDone(0, running, 0, 1);
  EXPECT_EQ(Sweep(), 1);
}

namespace {
struct ItemDialogAct {
  const char* name;
  std::function<void(CItemDlg&)> act;
};
}  // namespace

// The item dialog stays open on an auction that a refresh removes and the
// sweep frees; a new auction takes the memory. Its bid, its Buy It Now and
// its account choice store nothing on the new auction and say the shown
// one is gone.
TEST_F(RecordLifetimeTest, ItemDialogActsOnlyOnItsOwnAuction) {
  const lifetime_test::QuietBidding quiet;
  CAppSettings& settings = GetAppSettings();
  auto* buyer = new CEbayAccount();
  buyer->SetUserName("buyer");
  buyer->SetPassword("secret");
  AccountsOf(settings).Add(buyer);

  const ItemDialogAct acts[] = {
      {"OK", [](CItemDlg& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }},
      {"Buy It Now",
       [](CItemDlg& d) { d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_BUY_IT_NOW, BN_CLICKED), 0); }},
      {"account choice",
       [](CItemDlg& d) {
         HWND combo = d.GetDlgItem(IDC_ITEM_ACCOUNT);
         const LRESULT at = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>("buyer"));
         ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
         d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_ACCOUNT, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
       }},
  };
  for (const ItemDialogAct& c : acts) {
    SCOPED_TRACE(c.name);
    Told().clear();
    CAuctionItem* shown = Biddable("880000001");
    ShowView(kViewAll);
    CItemDlg dialog(grid.m_hWnd);
    dialog.SetGridWindow(grid.m_hWnd);
    ASSERT_TRUE(dialog.CreateModeless({shown}, host.m_hWnd));
    dialog.AmountEdit().SetValueText("7.25", 0, 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_AMOUNT, EN_CHANGE), 0);

    CAuctionItem* other = RemoveAndReuse(shown, "880000002");
    c.act(dialog);
    EXPECT_TRUE(Untouched(other)) << "stored " << other->MaxBid << " kind " << other->SnipeKind << " user "
                                  << other->BidUserId;
    EXPECT_TRUE(ToldGone("880000001") ||
                dialog.ErrorText().find("no longer in the list") != std::string::npos);
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    Sweep();
  }
  AccountsOf(settings).Remove(buyer);
}

namespace {
struct FieldDialogCase {
  const char* name;
  std::function<CDialog*(CAuctionItem*, HWND)> open;
  std::function<void(CDialog&)> ok;
};
}  // namespace

TEST_F(RecordLifetimeTest, NotesAndFlagWriteNothingIntoAnotherAuction) {
  const FieldDialogCase cases[] = {
      {"notes",
       [](CAuctionItem* a, HWND owner) {
         auto* d = new CNotesDlg({a}, owner);
         EXPECT_TRUE(d->Create(IDD_NOTES, owner));
         return static_cast<CDialog*>(d);
       },
       [](CDialog& d) {
         ::SetDlgItemTextA(d.m_hWnd, IDC_NOTES_EDIT, "left on the doorstep");
         d.SendMessage(WM_COMMAND, IDOK, 0);
       }},
      {"flag",
       [](CAuctionItem* a, HWND owner) {
         auto* d = new CFlagDlg({a}, -1, owner);
         EXPECT_TRUE(d->Create(IDD_FLAG, owner));
         return static_cast<CDialog*>(d);
       },
       [](CDialog& d) {
         LVITEMA state = {};
         state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
         state.state = LVIS_SELECTED | LVIS_FOCUSED;
         ::SendMessageA(d.GetDlgItem(IDC_FLAG_LIST), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
         d.SendMessage(WM_COMMAND, IDOK, 0);
       }},
  };
  for (const FieldDialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    Told().clear();
    CAuctionItem* shown = Biddable("880000011");
    ShowView(kViewAll);
    CDialog* dialog = c.open(shown, host.m_hWnd);
    CAuctionItem* other = RemoveAndReuse(shown, "880000012");
    c.ok(*dialog);
    EXPECT_TRUE(Untouched(other)) << "notes \"" << other->Notes << "\" flag " << other->FlagId;
    EXPECT_TRUE(ToldGone("880000011"));
    if (dialog->m_hWnd != nullptr) dialog->DestroyWindow();
    delete dialog;
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    Sweep();
  }
}

namespace {
// What happens while the custom alert's window stands open.
std::function<void(CAuctionItem*)> g_whileAlertOpen;
void AlertWhileRemoved(CAuctionInfoDlg&, CAuctionItem* auction) {
  if (g_whileAlertOpen) g_whileAlertOpen(auction);
}
}  // namespace

// A refresh removes the panel's auction and the sweep frees it while the
// custom alert's window is open; a new auction takes the memory. The panel
// reads nothing of it afterwards, lets it go and says so in the log.
TEST_F(RecordLifetimeTest, DetailPanelAfterCustomAlertLetsItsAuctionGo) {
  CAuctionItem* shown = Biddable("880000021");
  shown->AlertSettings.Own = 0;
  ShowView(kViewAll);
  CAuctionPanelDlg panel(host.m_hWnd);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  panel.ShowWindow(SW_SHOW);
  panel.SetSelection({shown});
  ASSERT_NE(panel.Label(IDC_INFO_TITLE)->GetHtmlText().find("Pocket watch"), std::string::npos);
  const AuctionInfoHooks saved = GetAuctionInfoHooks();
  CAuctionItem* reused = nullptr;
  g_whileAlertOpen = [&](CAuctionItem* auction) {
    reused = RemoveAndReuse(auction, "880000022");
    CopyItemText(reused->Title, "Sextant");
    reused->AlertSettings.Own = 1;
  };
  GetAuctionInfoHooks().CustomAlert = &AlertWhileRemoved;
  const int before = LogLinesWith("880000021");
  panel.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INFO_CUSTOM_ALERT, BN_CLICKED), 0);
  GetAuctionInfoHooks() = saved;
  g_whileAlertOpen = nullptr;
  ASSERT_NE(reused, nullptr);
  EXPECT_TRUE(Untouched(reused));
  EXPECT_EQ(panel.Label(IDC_INFO_TITLE)->GetHtmlText().find("Pocket watch"), std::string::npos)
      << "the panel still shows the auction that went";
  EXPECT_GT(LogLinesWith("880000021"), before) << "a log line says it is gone";
  panel.DestroyWindow();
}

namespace {
int NoRefresh(HWND, CAuctionItem*) {
  return 0;
}
std::vector<std::string> g_bidOn;
int RecordBid(CAuctionGridCtrl&, int command, CAuctionItem* auction) {
  if (command == kGridCmdBid && auction != nullptr) g_bidOn.push_back(auction->ItemNumber);
  return 0;
}
}  // namespace

// Set Pending Bid on an auction of the list: the grid selects that auction
// (by its number) and bids on it.
TEST_F(RecordLifetimeTest, SetPendingBidSelectsItsAuctionByNumber) {
  auto* sniper = new CEbayAccount();
  sniper->SetUserName("sniper");
  sniper->SetPassword("hunter2");
  sniper->IsDefault = 1;
  AccountsOf(GetAppSettings()).Add(sniper);
  const AuctionGridHooks savedHooks = GetAuctionGridHooks();
  GetAuctionGridHooks().RunCommand = &RecordBid;
  g_bidOn.clear();
  SetAuctionGrid(&grid);
  CSetPendingBidDlg::SetRefresher(&NoRefresh);
  Listed("110000000031");
  CAuctionItem* target = Listed("110000000032");
  ShowView(kViewAll);
  ASSERT_GE(grid.SelectAuctionByNumber("110000000031"), 0);

  CSetPendingBidDlg dialog(host.m_hWnd);
  ASSERT_TRUE(dialog.Create(IDD_SET_PENDING_BID, host.m_hWnd));
  ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_USER, "sniper");
  ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_PASSWORD, "hunter2");
  ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_ITEM, "110000000032");
  dialog.AmountEdit().SetValueText("30.00", 0, 0);
  ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_SECONDS, "12");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

  EXPECT_EQ(target->MaxBid, 3000);
  const int row = grid.GetFirstSelectedItem();
  ASSERT_GE(row, 0);
  EXPECT_EQ(grid.GetRowAuction(row), target) << "the grid selected another auction";
  EXPECT_EQ(g_bidOn, std::vector<std::string>{"110000000032"});
  if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
  SetAuctionGrid(nullptr);
  CSetPendingBidDlg::SetRefresher(nullptr);
  GetAuctionGridHooks() = savedHooks;
  AccountsOf(GetAppSettings()).Remove(sniper);
}

// The web snipe list finds a row's auction under lock #1: while another
// thread holds the lock and the auction goes for good (a new one taking its
// memory), the row's new bid group reaches no auction.
TEST_F(RecordLifetimeTest, WebSnipeListLooksUpUnderTheDataLock) {
  CAuctionItem* listed = Listed("880000031");
  std::vector<SyncRow> rows(1);
  CopyItemText(rows[0].ItemNumber, "880000031");
  CWebSyncDlg sync(rows, host.m_hWnd, &GetAuctionList());
  sync.SetHiddenMode(true);
  ASSERT_TRUE(sync.Create(IDD_WEB_SYNC, host.m_hWnd));
  sync.RunSetGroup = [](HWND, int, int* group, bool* all) {
    *group = 5;
    *all = false;
    return true;
  };
  HANDLE locked = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CAuctionItem* reused = nullptr;
  std::thread purge([&] {
    CAuctionList& list = GetAuctionList();
    // The delete queues its requests: the queue's lock comes before lock #1.
    ASSERT_TRUE(LockRequestQueue());
    ASSERT_TRUE(list.Lock(kLockData));
    ::SetEvent(locked);
    ::Sleep(300);  // the window's look-up comes meanwhile
    CObjectList one(listed, false);
    EXPECT_TRUE(list.DeleteAuctions(32, nullptr, one, 0, 0, 1, 0).Done());
    for (CObject* object : RemovedOf(list))
      static_cast<CAuctionItem*>(object)->DeletedTime = CurrentTime() - CTimeSpan(3600);
    list.SweepRemovedItems();
    reused = MakeAuction("880000032", "Sextant");
    ListedOf(list).Add(reused);
    list.Unlock(kLockData);
    UnlockRequestQueue();
  });
  ::WaitForSingleObject(locked, INFINITE);
  sync.SetGroupOfRow(0);
  purge.join();
  ::CloseHandle(locked);
  ASSERT_NE(reused, nullptr);
  EXPECT_TRUE(Untouched(reused)) << "group " << reused->GroupId;
  sync.DestroyWindow();
}

// A bid group's delete dialog stands open while one of the group's
// auctions goes for good and a new auction takes its memory: its OK
// deletes what is still in the group and nothing else.
TEST_F(RecordLifetimeTest, GroupDeleteTakesOnlyWhatIsStillListed) {
  CBidGroup* group = GetBidGroupList().AddGroup();
  group->Name = "Lenses";
  const int groupId = group->GroupId;
  CAuctionItem* gone = Listed("880000041");
  CAuctionItem* stays = Listed("880000042");
  gone->GroupId = stays->GroupId = groupId;
  ShowView(kViewAll);
  CDlgDeleteGroup dialog(groupId, host.m_hWnd);
  ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, host.m_hWnd));
  ::SendMessageA(dialog.GetDlgItem(IDC_DELETE_AUCTIONS_ONLY), BM_CLICK, 0, 0);
  ASSERT_EQ(dialog.IsDlgButtonChecked(IDC_DELETE_AUCTIONS_ONLY), static_cast<UINT>(BST_CHECKED));
  CAuctionItem* reused = RemoveAndReuse(gone, "880000043");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(reused), 0) << "another auction was deleted";
  EXPECT_FALSE(IsDeletedState(reused->State));
  EXPECT_EQ(DeletedOf(GetAuctionList()).IndexOf(stays), 0);
  if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
  if (CBidGroup* left = GetBidGroupList().FindGroup(groupId)) {
    EXPECT_TRUE(GetBidGroupList().RemoveGroup(left));
  }
}

namespace {
// The main window with its own grid; freed records are poisoned.
class RecordLifetimeMainWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    AuctionItemPool::SetPoisonFreedRecords(true);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    Sweep();
    AuctionItemPool::SetPoisonFreedRecords(false);
  }
};
}  // namespace

// Move to another file: while its file dialog is open, one of the chosen
// auctions goes for good and a new auction takes its memory. The finished
// move takes out of this file only what it moved and is still listed.
TEST_F(RecordLifetimeMainWindowTest, MoveToAnotherFileDeletesOnlyWhatIsStillListed) {
  realGrid = true;
  Open();
  CAuctionItem* gone = AddAuction("170000000801", kStateOpen);
  CAuctionItem* moved = AddAuction("170000000802", kStateOpen);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  dlg->Grid().SelectRange(0, 1, true, false, false, true);
  CAuctionItem* reused = nullptr;
  dlg->Seams.MoveAuctionsToFile = [&](const std::vector<std::string>&, HWND) {
    // The file dialog's wait: the grid handles what comes meanwhile. The
    // delete request runs as a worker runs it (it does nothing on eBay); what
    // earlier tests left is freed first.
    CRequestQueue& queue = GetRequestQueue();
    auto runRequests = [&queue] {
      while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
    };
    runRequests();
    Sweep();
    CObjectList one(gone, false);
    EXPECT_TRUE(GetAuctionList().DeleteAuctions(32, nullptr, one, 0, 0, 1, 0).Done());
    runRequests();
    Pump();
    EXPECT_EQ(Sweep(), 1);
    reused = MakeAuction("170000000803", "Sextant");
    ListedOf(GetAuctionList()).Add(reused);
    return kMoveDone;
  };
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MOVE_TO_FILE, 0);
  Pump();
  ASSERT_NE(reused, nullptr);
  EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(gone));
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(reused), 0) << "another auction was taken out";
  EXPECT_FALSE(IsDeletedState(reused->State));
  EXPECT_LT(ListedOf(GetAuctionList()).IndexOf(moved), 0) << "the moved auction stayed";
}
