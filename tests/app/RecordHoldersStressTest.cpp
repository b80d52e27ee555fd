// Everything that can outlive a record holds its key: a loop, bounded by
// count and time, deletes, restores, switches files (the list is retired
// and loaded anew) and deletes accounts while alert lines, queued sign-ins,
// an open item dialog, the cost, multiple-bid, conditional-bid and alert
// set-up dialogs, a web-snipe action waiting to be sent, another window's
// "Bid" and the grid's rows name the records it removes. The notices posted
// to the grid about one auction, the main window's last tray balloon and
// the web snipe list's double-click hold item numbers the same way. So do
// the item, notes and flag dialogs left open while a refresh removes their
// auction, Move to another file across its file dialog, and the grid over
// the daily purge and the auto-delete, whichever view it shows. A refresh
// that runs long over many slow transfers keeps its deleted auction whole
// however much time passes, until it ends.
// The grid is the collection's notice window, as in the program. Freed
// records are overwritten with the pool's poison pattern, so a holder that
// kept a pointer reads garbage. Every holder must answer "gone" for what
// went, "found" for what came back, and nothing may fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/BidSignInTest.h"
#include "app/itemdialogs/FlagDlg.h"
#include "app/itemdialogs/NotesDlg.h"
#include "app/itemdialogs/ConditionalBidDlg.h"
#include "app/grid/GridColumns.h"
#include "app/itemdialogs/ItemCostDlg.h"
#include "app/itemdialogs/ItemDlg.h"
#include "app/grid/NotInViewPopup.h"
#include "app/itemdialogs/MultipleBidDlg.h"
#include "auctions/AuctionItemPool.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotice.h"
#include "auctions/PendingAction.h"
#include "auctions/ResultCodes.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/RequestCodes.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "core/SignInQueue.h"
#include "engine/executor/EbayWorker.h"
#include "engine/executor/SignInRecord.h"
#include "engine/http/HttpStream.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/workers/RequestThreadPool.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "features/alerts/AlertSetupDlg.h"
#include "features/websync/WebSyncDlg.h"
#include "features/websync/WebSyncRows.h"
#include "resources/biddialogs_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/itemdialogs_ids.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "auctions/AuctionFile.h"
#include "resources/mainwindow_ids.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/TestPaths.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace {
std::vector<std::string> g_told;
int Tell(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}
std::vector<CAuctionItem*> g_bidOn;
int RecordCommand(CAuctionGridCtrl&, int command, CAuctionItem* auction) {
  if (command == kGridCmdBid) g_bidOn.push_back(auction);
  return 0;
}
// Whether one of the texts the dialogs told names the number as gone.
bool ToldGone(const std::string& number) {
  for (const std::string& text : g_told)
    if (text.find("no longer in the list:\r\n" + number) != std::string::npos) return true;
  return false;
}
// The answer for a waiting web-snipe action's number.
int PendingActionAnswer(const std::string& number) {
  CAuctionList& list = GetAuctionList();
  std::string kept;
  if (!list.Lock(kLockData)) return kAuctionLockFailed;
  for (CObject* object : PendingOf(list))
    if (number == static_cast<CPendingAction*>(object)->ItemNumber) kept = number;
  list.Unlock(kLockData);
  if (kept.empty()) return -2;  // no action kept for it
  return WithAuction(kept.c_str(), kLookupCollection, nullptr);
}

constexpr int kRounds = 12;
constexpr DWORD kTimeLimitMs = 120000;
constexpr int kAuctionsPerRound = 4;

// The numbers repeat from round to round: a record made again under an old
// number must be found again, a freed one never.
std::string NumberOf(int round, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "77%02d%08d", i, round % 3);
  return text;
}

// Lets the UI thread handle what was posted to it (the grid lets go of what
// left), ages the removed records past any keeping time and sweeps: what
// nothing holds is freed (and poisoned) now.
int FreeRemovedRecords() {
  return lifetime_test::Sweep();
}

// The sign-in records this round queued, taken out of the queue.
std::vector<CSignInRecord*> TakeQueuedSignIns() {
  std::vector<CSignInRecord*> records;
  CRequestQueue& queue = GetRequestQueue();
  if (!LockRequestQueue()) return records;
  for (int i = 0; i < queue.GetSize(); ++i) {
    auto* request = static_cast<CRequest*>(queue.GetAt(i));
    if (auto* record = dynamic_cast<CSignInRecord*>(request->Item)) records.push_back(record);
  }
  UnlockRequestQueue();
  queue.ClearRequestQueue(1);
  return records;
}

class RecordHoldersStressTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    AuctionItemPool::SetPoisonFreedRecords(true);
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    FreeRemovedRecords();
    GetRequestQueue().ClearRequestQueue(1);
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 800, 300};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &GetAuctionList(), &columns);
    GetAuctionList().NoticeWindow = grid.m_hWnd;
    ASSERT_TRUE(alerts.CreateHidden(nullptr));
    alerts.SetGridWindow(grid.m_hWnd);
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Tell;
    savedHooks = GetAuctionGridHooks();
    GetAuctionGridHooks().RunCommand = &RecordCommand;
  }
  void TearDown() override {
    if (item != nullptr && item->m_hWnd != nullptr) item->DestroyWindow();
    delete item;
    alerts.DestroyWindow();
    GetAuctionList().NoticeWindow = nullptr;
    grid.DestroyWindow();
    host.DestroyWindow();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    FreeRemovedRecords();
    GetRequestQueue().ClearRequestQueue(1);
    AuctionItemPool::SetPoisonFreedRecords(false);
    GetAuctionListServices() = savedServices;
    GetAuctionGridHooks() = savedHooks;
    CAuctionList& list = GetAuctionList();
    if (list.Lock(kLockData)) {
      PendingOf(list).RemoveAll();
      list.Unlock(kLockData);
    }
  }

  void ShowAll() { Show(kViewAll); }
  void Show(int viewId) {
    ViewRecord view;
    view.Mask = ViewRecord::kViewValid;
    view.ViewId = viewId;
    grid.ApplyView(view);
  }
  bool RowsAreLive() { return lifetime_test::RowsAreListed(grid); }
  int AddAlertLine(CAuctionItem* auction) {
    CLogEntry entry;
    entry.Fill(1, 0, auction, -1, 47, 0, "Alert - outbid");
    const int before = alerts.List().GetItemCount();
    CUiMessage message;
    SendUiMessageTo(&message, alerts.m_hWnd, 3, &entry, 0);
    return alerts.List().GetItemCount() > before ? alerts.List().GetItemIdAt(before) : -1;
  }

  RecordingPort port;
  AuctionListServices savedServices;
  AuctionGridHooks savedHooks;
  CGridColumnSet columns;
  lifetime_test::RecordingHost host;
  CAuctionGridCtrl grid;
  CAlertMessagesDlg alerts;
  CItemDlg* item = nullptr;
};
}  // namespace

TEST_F(RecordHoldersStressTest, HoldersOfRemovedRecordsAnswerGoneAndNothingFaults) {
  CAuctionList& list = GetAuctionList();
  CAppSettings& settings = GetAppSettings();
  const DWORD start = ::GetTickCount();
  int rounds = 0;
  for (int round = 0; round < kRounds && ::GetTickCount() - start < kTimeLimitMs; ++round, ++rounds) {
    SCOPED_TRACE(round);
    // The round's records and account.
    std::vector<CAuctionItem*> made;
    for (int i = 0; i < kAuctionsPerRound; ++i) {
      CAuctionItem* auction = MakeAuction(NumberOf(round, i).c_str(), "Pocket watch");
      ListedOf(list).Add(auction);
      made.push_back(auction);
    }
    ShowAll();
    auto* account = new CEbayAccount;
    const std::string user = "stress" + std::to_string(round);
    account->SetUserName(user.c_str());
    account->SetPassword("secret");
    ASSERT_EQ(settings.AddAccount(account), 1);

    // The holders: alert lines on two records, the item dialog on a third,
    // the sign-ins queued for every account with a password.
    const std::string goneNumber = made[0]->ItemNumber;
    const std::string restoredNumber = made[1]->ItemNumber;
    const std::string shownNumber = made[2]->ItemNumber;
    const int goneLine = AddAlertLine(made[0]);
    const int restoredLine = AddAlertLine(made[1]);
    ASSERT_GE(goneLine, 0);
    ASSERT_GE(restoredLine, 0);
    // The shown auction carries a snipe that its Cancel bid must cancel.
    made[2]->State = kStatePending;
    made[2]->SnipeKind = kSnipeAtBidTime;
    made[2]->MaxBid = 2000;
    made[2]->BidQuantity = 1;
    item = new CItemDlg(grid.m_hWnd);
    item->SetGridWindow(grid.m_hWnd);
    ASSERT_TRUE(item->CreateModeless({made[2]}, host.m_hWnd));
    ASSERT_GT(QueueAccountSignIns(), 0);
    std::vector<CSignInRecord*> signIns = TakeQueuedSignIns();
    ASSERT_FALSE(signIns.empty());
    // The dialogs that act on the record to be deleted when their OK comes.
    CItemCostDlg cost(CItemCostDlg::kModeItemCost, {made[0]}, nullptr);
    ASSERT_TRUE(cost.Create(IDD_ITEM_COST, nullptr));
    CMultipleBidDlg multiple({made[0], made[3]}, nullptr);
    ASSERT_TRUE(multiple.Create(IDD_MULTIPLE_BID, nullptr));
    made[0]->State = kStatePending;
    made[0]->SnipeKind = kSnipeAtBidTime;
    made[0]->MaxBid = 1500;
    made[0]->EndTime = made[2]->EndTime + CTimeSpan(-60);
    CConditionalBidDlg conditional(made[0], nullptr);
    ASSERT_TRUE(conditional.Create(IDD_CONDITIONAL_BID, nullptr));
    CAlertSetupDlg alertSetup(made[0], nullptr);
    ASSERT_TRUE(alertSetup.Create(IDD_ALERT_SETUP, nullptr));
    // A web snipe's withdrawal waits to be sent for it.
    made[0]->ItemFlags |= kItemWebSnipePending;
    list.QueuePendingAction(kActionWithdraw, made[0], 1);
    ASSERT_EQ(PendingActionAnswer(goneNumber), kAuctionFound);

    // Delete one for good, delete and restore another.
    CObjectList forGood(false), undone(false);
    forGood.Add(made[0]);
    undone.Add(made[1]);
    EXPECT_TRUE(list.DeleteAuctions(0, nullptr, forGood, 0, 0, 1, 0).Done());
    EXPECT_TRUE(list.DeleteAuctions(0, nullptr, undone, 0, 0, 0, 0).Done());
    EXPECT_EQ(list.RestoreDeleted(0, undone), 1);
    // Every other round the file switches: the whole list is retired and
    // a new one made, some under the old numbers.
    const bool switched = round % 2 == 1;
    if (switched) {
      EXPECT_TRUE(ClearCollection(list));
      for (int i = 1; i < kAuctionsPerRound; i += 2)
        ListedOf(list).Add(MakeAuction(NumberOf(round, i).c_str(), "Compass"));
    }
    // The account goes as the options page deletes it.
    ASSERT_EQ(settings.RemoveAccount(account), 1);
    // The retired records are freed and poisoned; the grid reads its rows
    // again (what the main window's code 43 makes it do).
    FreeRemovedRecords();
    ShowAll();
    EXPECT_TRUE(RowsAreLive());

    // The answers.
    EXPECT_EQ(alerts.LookUpItem(goneLine), kAuctionGone);
    EXPECT_EQ(alerts.GetItemAuction(goneLine), nullptr);
    const int restoredAnswer = alerts.LookUpItem(restoredLine);
    if (switched) {
      // The restored number was made again (odd index) after the switch.
      EXPECT_EQ(restoredAnswer, kAuctionFound);
      EXPECT_NE(alerts.GetItemAuction(restoredLine), nullptr);
    } else {
      EXPECT_EQ(restoredAnswer, kAuctionFound);
      EXPECT_EQ(alerts.GetItemAuction(restoredLine), made[1]);
    }
    // The dialog's auction (index 2) went with a switch and stays otherwise.
    EXPECT_EQ(item->RecheckSelection(), switched ? kAuctionGone : kAuctionFound);
    EXPECT_EQ(item->GetShownNumber(), shownNumber);
    // Acting on what is gone does nothing and does not fault.
    ::SendMessageA(alerts.m_hWnd, CAlertMessagesDlg::kDoubleClickNotice, static_cast<WPARAM>(goneLine), 0);
    // The dialogs say the auction is gone and store nothing.
    g_told.clear();
    ::SetWindowTextA(cost.GetDlgItem(IDC_ITEM_COST_AMOUNT), "3.00");
    cost.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ToldGone(goneNumber)) << "item cost";
    EXPECT_FALSE(cost.IsWindow());
    g_told.clear();
    ::SetWindowTextA(multiple.GetDlgItem(IDC_MULTI_ACCOUNT), "sniper");
    ::SetDlgItemTextA(multiple.m_hWnd, IDC_MULTI_PASSWORD, "hunter2");
    ::SetDlgItemTextA(multiple.m_hWnd, IDC_MULTI_REENTER, "hunter2");
    multiple.AmountEdit().SetValueText("90.00", 0, 0);
    multiple.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ToldGone(goneNumber)) << "multiple bid";
    EXPECT_FALSE(multiple.IsWindow());
    if (!switched) {
      // What the user chose is still done where it can be: its other
      // auction, still listed, gets the bid.
      EXPECT_EQ(made[3]->SnipeKind, kSnipeAtBidTime);
      EXPECT_EQ(made[3]->MaxBid, 9000);
    }
    g_told.clear();
    conditional.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ToldGone(goneNumber)) << "conditional bid";
    EXPECT_FALSE(conditional.IsWindow());
    g_told.clear();
    alertSetup.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ALERT_SETUP_OK, BN_CLICKED), 0);
    EXPECT_TRUE(ToldGone(goneNumber)) << "alert set-up";
    EXPECT_FALSE(alertSetup.IsWindow());
    // The waiting web-snipe action kept the number, which names nothing now.
    EXPECT_EQ(PendingActionAnswer(goneNumber), kAuctionGone);
    // Another window's "Bid" names the auction by number: nothing is bid on.
    g_bidOn.clear();
    ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 74, reinterpret_cast<LPARAM>(goneNumber.c_str()));
    EXPECT_TRUE(g_bidOn.empty());
    ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 74, reinterpret_cast<LPARAM>(restoredNumber.c_str()));
    EXPECT_EQ(g_bidOn.size(), 1u);
    ::SendMessageA(item->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ITEM_CANCEL_BID, BN_CLICKED), 0);
    // Where it stayed, the shown auction's snipe is cancelled.
    if (!switched) {
      EXPECT_EQ(made[2]->MaxBid, 0);
      EXPECT_EQ(made[2]->SnipeKind, kSnipeNone);
    }
    // Every queued sign-in for this round's account finds it gone and signs
    // nobody in; the records are the pool's to free.
    int gone = 0;
    for (CSignInRecord* record : signIns) {
      if (record->AccountName == user) {
        EXPECT_EQ(RunRequestNow(nullptr, kRequestSignIn, record, 0, 0, nullptr), kResultSignInFailed);
        ++gone;
      }
      delete record;
    }
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(list.FindAuction(goneNumber.c_str()), nullptr);
    if (list.Lock(kLockData)) {
      PendingOf(list).RemoveAll();
      list.Unlock(kLockData);
    }

    item->DestroyWindow();
    delete item;
    item = nullptr;
    alerts.ClearList();
    PumpUntil([] { return false; }, 20);
  }
  EXPECT_GE(rounds, 2);
}

namespace {
// An auction that ended long ago, closed; the auto-delete and the purge
// take it.
CAuctionItem* EndedLongAgo(const std::string& number) {
  CAuctionItem* auction = MakeAuction(number.c_str(), "Barometer", kStateLost);
  auction->EndTime = CurrentTime() - CTimeSpan(40 * 86400);
  return auction;
}
}  // namespace

// The daily purge and the auto-delete while the grid shows the All view or
// the Deleted view: the grid lets go of what they take before it is freed,
// and "Delete item(s)" on every row afterwards deletes what is shown and
// reads nothing freed.
TEST_F(RecordHoldersStressTest, PurgeAndAutoDeleteUnderEitherView) {
  CAuctionList& list = GetAuctionList();
  const lifetime_test::CleanupDays days(30, 30);
  GetAuctionListServices().AskUser = [](HWND, const char*, const char*, UINT) { return IDYES; };
  // What earlier tests of this process left removed (a leaving notice still
  // on its way) is freed first, so that the counts below are this test's.
  PumpUntil([] { return false; }, 50);
  FreeRemovedRecords();
  int round = 0;
  for (int viewId : {kViewAll, kViewDeleted, kViewAll, kViewDeleted}) {
    SCOPED_TRACE(round);
    // Open auctions stay; ended ones go by the auto-delete, then by the purge.
    std::vector<std::string> ended;
    for (int i = 0; i < kAuctionsPerRound; ++i) {
      ListedOf(list).Add(MakeAuction(NumberOf(round, i).c_str(), "Pocket watch"));
      ended.push_back("88" + NumberOf(round, i).substr(2));
      ListedOf(list).Add(EndedLongAgo(ended.back()));
    }
    Show(viewId);
    ASSERT_TRUE(RowsAreLive());
    const size_t blocks = AuctionItemPool::BlocksInUse();
    EXPECT_EQ(list.AutoDeleteClosed(0), 0);  // no request port: nothing queued
    PumpUntil([] { return false; }, 20);
    EXPECT_TRUE(RowsAreLive());
    Show(viewId);
    if (list.Lock(kLockData)) {
      for (CObject* object : DeletedOf(list))
        static_cast<CAuctionItem*>(object)->DeletedTime = CurrentTime() - CTimeSpan(3600);
      list.Unlock(kLockData);
    }
    EXPECT_EQ(list.PurgeDeletedItems(), kAuctionsPerRound);
    EXPECT_EQ(FreeRemovedRecords(), kAuctionsPerRound);
    EXPECT_EQ(AuctionItemPool::BlocksInUse(), blocks - kAuctionsPerRound);
    EXPECT_TRUE(RowsAreLive());
    // Every row shown is deleted: nothing freed is read.
    grid.RedrawAll();
    ::UpdateWindow(grid.m_hWnd);
    grid.DeleteSelectedAuctions(-1, 1);
    FreeRemovedRecords();
    EXPECT_TRUE(RowsAreLive());
    for (const std::string& number : ended) {
      EXPECT_EQ(list.FindAuction(number.c_str()), nullptr);
      EXPECT_EQ(list.FindAuction(number.c_str(), &DeletedOf(list)), nullptr);
    }
    EXPECT_TRUE(ClearCollection(list));
    FreeRemovedRecords();
    ++round;
  }
}

// The item, notes and flag dialogs stay open on an auction that a refresh
// finds gone; the sweep frees it and a new auction takes its memory. Each
// dialog's OK says the shown auction is gone and writes nothing into the
// new one.
TEST_F(RecordHoldersStressTest, DialogsLeftOpenWhileARefreshRemovesTheirAuction) {
  CAuctionList& list = GetAuctionList();
  const lifetime_test::QuietBidding quiet;
  const DWORD start = ::GetTickCount();
  int rounds = 0;
  for (int round = 0; round < kRounds && ::GetTickCount() - start < kTimeLimitMs; ++round, ++rounds) {
    SCOPED_TRACE(round);
    CAuctionItem* shown = MakeAuction(NumberOf(round, 0).c_str(), "Pocket watch");
    shown->ActionFlags = kActionBidForm;
    shown->CurrentPrice = 500;
    shown->BidQuantity = shown->Quantity = 1;
    ListedOf(list).Add(shown);
    ShowAll();
    const std::string number = shown->ItemNumber;
    item = new CItemDlg(grid.m_hWnd);
    item->SetGridWindow(grid.m_hWnd);
    ASSERT_TRUE(item->CreateModeless({shown}, host.m_hWnd));
    item->AmountEdit().SetValueText("7.25", 0, 0);
    CNotesDlg notes({shown}, host.m_hWnd);
    ASSERT_TRUE(notes.Create(IDD_NOTES, host.m_hWnd));
    CFlagDlg flag({shown}, -1, host.m_hWnd);
    ASSERT_TRUE(flag.Create(IDD_FLAG, host.m_hWnd));

    lifetime_test::RefreshFindsGone(grid.m_hWnd, shown);
    EXPECT_EQ(FreeRemovedRecords(), 1);
    CAuctionItem* other = MakeAuction(NumberOf(round, 1).c_str(), "Compass");
    other->ActionFlags = kActionBidForm;
    other->CurrentPrice = 500;
    other->BidQuantity = other->Quantity = 1;
    ListedOf(list).Add(other);
    EXPECT_TRUE(RowsAreLive());
    EXPECT_EQ(item->RecheckSelection(), kAuctionGone);

    g_told.clear();
    item->SendMessage(WM_COMMAND, IDOK, 0);
    item->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ITEM_BUY_IT_NOW, BN_CLICKED), 0);
    ::SetDlgItemTextA(notes.m_hWnd, IDC_NOTES_EDIT, "left on the doorstep");
    notes.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ToldGone(number)) << "notes";
    g_told.clear();
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(flag.GetDlgItem(IDC_FLAG_LIST), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    flag.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ToldGone(number)) << "flag";
    EXPECT_EQ(other->SnipeKind, kSnipeNone);
    EXPECT_EQ(other->MaxBid, 0);
    EXPECT_STREQ(other->Notes, "");
    EXPECT_EQ(other->FlagId, 0);
    EXPECT_NE(item->ErrorText().find("no longer in the list"), std::string::npos);

    item->DestroyWindow();
    delete item;
    item = nullptr;
    if (notes.m_hWnd != nullptr) notes.DestroyWindow();
    if (flag.m_hWnd != nullptr) flag.DestroyWindow();
    EXPECT_TRUE(ClearCollection(list));
    FreeRemovedRecords();
  }
  EXPECT_GE(rounds, 2);
}

namespace {
// A refresh of a new auction whose seller is one of the user's accounts:
// item page, bid history, the seller's account page with a sign-in (page
// and post) and the shipping cost, each slow.
constexpr char kSlowNumber[] = "110000000001";
constexpr int kSlowTransferMs = 300;
constexpr int kSlowTransfers = 6;
}  // namespace

// A refresh that makes many slow transfers in one run keeps the record of
// its auction, deleted for good meanwhile, whole for as long as it runs,
// however long ago the deletion was on the sweep's clock; the record is
// freed at the first sweep after the refresh ended.
TEST_F(RecordHoldersStressTest, ASlowRefreshKeepsItsDeletedAuctionUntilItEnds) {
  FakeAuctionSite site;
  ASSERT_EQ(InitCurlGlobal(), 0);
  ASSERT_TRUE(site.Start());
  RegisterAllFlows(site);
  CAppSettings& settings = GetAppSettings();
  UseSiteRouting(settings, site);
  const int savedThreads = settings.WorkingThreads;
  const int savedHistory = settings.RefreshBidHistory;
  settings.WorkingThreads = 1;
  settings.RefreshBidHistory = 1;
  auto* account = new CEbayAccount;
  account->SetUserName("lampseller");
  account->SetPassword("pw");
  ASSERT_EQ(settings.AddAccount(account), 1);
  site.WithState([](FakeSiteState& s) {
    FakeItem& item = s.AddItem(kSlowNumber, "Brass Lamp", 2350, s.Now() + 86400);
    item.seller = "lampseller";
    item.bidCount = 7;
    item.highBidder = "top_bidder";
    item.fields["fees"] = "US $1.20";
    s.AddAccount("lampseller", "pw");
    return 0;
  });
  site.SetFault(FakeFault::Slow, kSlowTransferMs);
  const std::string savedCaFile = settings.CaFile, savedConnectTo = settings.ConnectTo;
  const int savedProxy = settings.UseProxy;
  // The real queue and one worker.
  const RequestQueuePort savedPort = GetRequestQueuePort();
  LinkAuctionsWithRequestQueue();
  CRequestQueue& queue = GetRequestQueue();
  queue.ReleaseDeferredRequests();
  ClearProgramExit();
  CRequestThreadPool pool;

  CAuctionList& list = GetAuctionList();
  CAuctionItem* auction = MakeAuction(kSlowNumber, "");
  auction->Quantity = 1;
  ListedOf(list).Add(auction);
  ShowAll();
  ASSERT_NE(
      queue.AddRequest(0, kRequestRefreshNew, auction, grid.m_hWnd, 60, -1, nullptr, kUiRequestDone, 0, 0, 1),
      nullptr);
  ASSERT_EQ(pool.StartThreads(), 0);
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 30000));

  // Deleted for good while the refresh runs.
  CObjectList one(auction, false);
  EXPECT_TRUE(list.DeleteAuctions(0, grid.m_hWnd, one, 0, 0, 1, 1).Done());
  auto kept = [&] {
    if (!list.Lock(kLockData)) return false;
    const bool there = RemovedOf(list).IndexOf(auction) >= 0;
    list.Unlock(kLockData);
    return there;
  };
  auto running = [&] {
    if (!LockRequestQueue()) return true;
    const bool busy = queue.GetPendingCount() + queue.Running().GetSize() > 0;
    UnlockRequestQueue();
    return busy;
  };
  int sweeps = 0;
  int freed = 0;
  while (running() && sweeps < 200) {
    // Each sweep comes more than the old five minutes after the last.
    if (list.Lock(kLockData)) {
      auction->DeletedTime = auction->DeletedTime - CTimeSpan(301);
      list.Unlock(kLockData);
    }
    // The refresh may end between the look at the queue and the sweep: a
    // sweep that frees the record must find the queue done with it.
    freed = FreeRemovedRecords();
    if (freed != 0) {
      EXPECT_FALSE(running()) << "freed under a running refresh";
      break;
    }
    ASSERT_TRUE(kept());
    ASSERT_EQ(std::memcmp(auction->ItemNumber, kSlowNumber, sizeof(kSlowNumber)), 0);
    PumpUntil([] { return false; }, 100);
    ++sweeps;
  }
  EXPECT_FALSE(running());
  EXPECT_GE(static_cast<int>(site.Requests().size()), kSlowTransfers);
  EXPECT_GE(sweeps, 5);
  if (freed == 0) freed = FreeRemovedRecords();
  EXPECT_EQ(freed, 1);
  EXPECT_FALSE(kept());
  EXPECT_TRUE(RowsAreLive());

  SignalProgramExit();
  pool.StopThreads();
  ClearProgramExit();
  queue.ClearRequestQueue(1);
  GetRequestQueuePort() = savedPort;
  EXPECT_EQ(settings.RemoveAccount(account), 1);
  settings.WorkingThreads = savedThreads;
  settings.RefreshBidHistory = savedHistory;
  CopyItemText(settings.CaFile, savedCaFile.c_str());
  CopyItemText(settings.ConnectTo, savedConnectTo.c_str());
  settings.UseProxy = savedProxy;
  site.Stop();
  CleanupCurlGlobal();
}

namespace {
struct GridNoticeCase {
  const char* name;
  UINT message;  // WM_UI_MESSAGE or WM_GRID_COMMAND
  int code;
};

// Hands the grid a notice naming number: sent (the grid's answer comes
// back) or posted (the answer is the post's result).
LRESULT DeliverNotice(HWND grid, const GridNoticeCase& c, const std::string& number, bool post) {
  if (c.message == WM_UI_MESSAGE) {
    if (post) return PostAuctionNotice(grid, c.code, number.c_str());
    CUiMessage message;
    return SendUiMessageTo(&message, grid, c.code, new AuctionNotice{number}, 0);
  }
  auto* notice = new AuctionNotice{number};
  if (!post) return ::SendMessageA(grid, c.message, c.code, reinterpret_cast<LPARAM>(notice));
  if (::PostMessageA(grid, c.message, c.code, reinterpret_cast<LPARAM>(notice))) return TRUE;
  delete notice;
  return FALSE;
}
}  // namespace

// The model's group-limit and condition cancels and the alert engine's row
// redraw are posted: the grid reads them when the auction may have been
// deleted and its record freed. It finds a listed auction by the notice's
// number and answers "gone" for one that went, reading nothing of it.
TEST_F(RecordHoldersStressTest, NoticesPostedToTheGridFindTheirAuctionByNumber) {
  const GridNoticeCase cases[] = {{"group limit reached", WM_UI_MESSAGE, 27},
                                  {"condition cancelled", WM_UI_MESSAGE, kUiConditionCancelled},
                                  {"alert row redraw", WM_GRID_COMMAND, 58}};
  CAuctionList& list = GetAuctionList();
  int round = 0;
  for (const GridNoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAuctionItem* kept = MakeAuction(NumberOf(round, 0).c_str(), "Barometer");
    CAuctionItem* doomed = MakeAuction(NumberOf(round, 1).c_str(), "Sextant");
    ListedOf(list).Add(kept);
    ListedOf(list).Add(doomed);
    ShowAll();
    const std::string keptNumber = kept->ItemNumber, doomedNumber = doomed->ItemNumber;
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, keptNumber, false), kAuctionFound);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, doomedNumber, false), kAuctionFound);

    // Posted, then the auction is deleted for good and its record freed
    // (poisoned) before the grid gets round to the notice.
    ASSERT_TRUE(DeliverNotice(grid.m_hWnd, c, doomedNumber, true));
    CObjectList forGood(false);
    forGood.Add(doomed);
    EXPECT_TRUE(list.DeleteAuctions(0, nullptr, forGood, 0, 0, 1, 0).Done());
    FreeRemovedRecords();
    ShowAll();
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, doomedNumber, false), kAuctionGone);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, keptNumber, false), kAuctionFound);
    EXPECT_TRUE(RowsAreLive());
    EXPECT_EQ(grid.GetItemCount(), 1);
    EXPECT_TRUE(ClearCollection(list));
    FreeRemovedRecords();
    ++round;
  }
}

namespace {
// The main window with its own grid, where the records freed by a test are
// poisoned.
class RecordHoldersMainWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    AuctionItemPool::SetPoisonFreedRecords(true);
  }
  void TearDown() override {
    if (GetNotInViewPopup().IsWindow()) GetNotInViewPopup().DestroyWindow();
    MainWindowTest::TearDown();
    FreeRemovedRecords();
    AuctionItemPool::SetPoisonFreedRecords(false);
  }
  std::string Selected() {
    CObjectList list(false);
    dlg->Grid().GetSelectedAuctions(list);
    return list.GetSize() == 1 ? static_cast<CAuctionItem*>(list.GetAt(0))->ItemNumber : std::string();
  }
  bool PopupShown() { return GetNotInViewPopup().IsWindow() && GetNotInViewPopup().IsWindowVisible(); }
  static void DoubleClickRow(CWebSyncDlg& sync, int row) {
    NMITEMACTIVATE item = {};
    item.hdr.hwndFrom = sync.GetDlgItem(IDC_SYNC_LIST);
    item.hdr.idFrom = IDC_SYNC_LIST;
    item.hdr.code = NM_DBLCLK;
    item.iItem = row;
    item.iSubItem = 0;
    ::SendMessageA(sync.m_hWnd, WM_NOTIFY, IDC_SYNC_LIST, reinterpret_cast<LPARAM>(&item));
  }
};
}  // namespace

// The last balloon keeps its auction's number, and each row of the web
// snipe list its own: once the auction is deleted and its record freed, a
// click on the balloon or a double-click on the row selects nothing and
// offers no popup; the balloon's click says so in the log.
TEST_F(RecordHoldersMainWindowTest, BalloonAndWebSnipeRowOfARemovedAuctionSelectNothing) {
  realGrid = true;
  Open();
  AddAuction("170000000501", kStateOpen);
  CAuctionItem* alerted = AddAuction("170000000502", kStateOpen);
  CAuctionItem* synced = AddAuction("170000000503", kStateOpen);
  AddAuction("170000000504", kStateOpen);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);

  // The holders: the alert engine's balloon, the web snipe list.
  AppEventText balloon = {kEventNotInView, reinterpret_cast<INT_PTR>(alerted->ItemNumber),
                          "Outbid\n170000000502 barometer"};
  ::SendMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloon, reinterpret_cast<LPARAM>(&balloon));
  const DWORD serial = dlg->GetBalloonSerial();
  ASSERT_NE(serial, 0u);
  std::vector<SyncRow> rows(2);
  CopyItemText(rows[0].ItemNumber, "170000000503");
  CopyItemText(rows[1].ItemNumber, "170000000501");
  CWebSyncDlg sync(rows, dlg->m_hWnd, &GetAuctionList());
  sync.SetHiddenMode(true);
  ASSERT_TRUE(sync.Create(IDD_WEB_SYNC, dlg->m_hWnd));

  // Both auctions go for good; their records are freed and poisoned.
  CObjectList gone(false);
  gone.Add(alerted);
  gone.Add(synced);
  EXPECT_TRUE(GetAuctionList().DeleteAuctions(0, nullptr, gone, 0, 0, 1, 0).Done());
  FreeRemovedRecords();
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  ASSERT_GE(dlg->Grid().SelectAuctionByNumber("170000000504"), 0);
  ASSERT_EQ(Selected(), "170000000504");

  const char* goneLine = "Auction 170000000502 is no longer in the list";
  const int before = LogLinesWith(goneLine);
  ::PostMessageA(dlg->m_hWnd, WM_APP_EVENT, kEventBalloonClicked, static_cast<LPARAM>(serial));
  Pump();
  EXPECT_EQ(Selected(), "170000000504");
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(LogLinesWith(goneLine), before + 1);

  DoubleClickRow(sync, 0);
  Pump();
  EXPECT_EQ(Selected(), "170000000504");
  EXPECT_FALSE(PopupShown());

  // The row of an auction that stayed still shows it.
  DoubleClickRow(sync, 1);
  EXPECT_TRUE(PumpUntil([&] { return Selected() == "170000000501"; }, 5000));
  sync.DestroyWindow();
}

// Move to another file: while its file dialog is open, one of the chosen
// auctions goes for good, its record is freed and a new auction takes the
// memory. The target gets what is still listed when the lines are written,
// and the finished move takes out of this file only that.
TEST_F(RecordHoldersMainWindowTest, MoveToAnotherFileWithItsDialogOpen) {
  realGrid = true;
  Open();
  TempFolder folder;
  const std::string target = folder.File("Target.tw3");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(WriteWholeFile(target, "<!TarnwickHeader!>\r\n"));
    std::vector<CAuctionItem*> chosen;
    for (int i = 0; i < 3; ++i)
      chosen.push_back(
          AddAuction(("1700000009" + std::to_string(round) + std::to_string(i)).c_str(), kStateOpen));
    ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
    dlg->Grid().SelectRange(0, 2, true, false, false, true);
    const std::string goneNumber = chosen[1]->ItemNumber;
    const std::string movedNumbers[] = {chosen[0]->ItemNumber, chosen[2]->ItemNumber};
    CAuctionItem* reused = nullptr;
    int moved = -1;
    dlg->Seams.MoveAuctionsToFile = [&](const std::vector<std::string>& numbers, HWND) {
      // The file dialog's wait: the auction goes and the grid handles it
      // (what earlier rounds left is freed first). Its delete request runs
      // as a worker runs it: it does nothing on eBay.
      CRequestQueue& queue = GetRequestQueue();
      auto runRequests = [&queue] {
        while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
      };
      runRequests();
      FreeRemovedRecords();
      CObjectList one(chosen[1], false);
      EXPECT_TRUE(GetAuctionList().DeleteAuctions(32, nullptr, one, 0, 0, 1, 0).Done());
      runRequests();
      Pump();
      EXPECT_EQ(FreeRemovedRecords(), 1);
      reused = MakeAuction(("1700000008" + std::to_string(round)).c_str(), "Sextant");
      ListedOf(GetAuctionList()).Add(reused);
      // Then the lines are written.
      moved = GetAuctionFile().MoveAuctionsToPath(target.c_str(), numbers).Code();
      return moved;
    };
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MOVE_TO_FILE, 0);
    Pump();
    EXPECT_EQ(moved, kMoveDone);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(chosen[1]));
    const std::string written = ReadWholeFile(target);
    EXPECT_EQ(written.find(goneNumber), std::string::npos) << "the auction that went was written";
    for (const std::string& number : movedNumbers) {
      EXPECT_NE(written.find(number), std::string::npos);
      EXPECT_EQ(GetAuctionList().FindAuction(number.c_str()), nullptr) << "still in this file";
    }
    EXPECT_EQ(written.find(reused->ItemNumber), std::string::npos);
    EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(reused), 0) << "another auction was taken out";
    EXPECT_FALSE(IsDeletedState(reused->State));
    dlg->Seams.MoveAuctionsToFile = nullptr;
  }
}

// An account deleted in the options while a worker refreshes one of its own
// listings: the refresh reads the account's copy, takes it again by its name
// when it must sign in for the seller's fees, finds it gone and says so in
// one log line, signs nobody in and ends the refresh normally. The deleted
// account is poisoned, so a refresh that kept its record would sign in with
// garbage (or fault).
TEST_F(RecordHoldersStressTest, AnAccountDeletedWhileItsOwnListingRefreshesIsTakenByName) {
  const char* number = "770000009001";
  const char* seller = "holder";
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  RegisterAllFlows(site);
  site.WithState([&](FakeSiteState& s) {
    s.AddAccount(seller, "secret");
    s.AddItem(number, "Ship's clock", 2500, s.Now() + 3600).seller = seller;
    return 0;
  });
  ASSERT_EQ(InitCurlGlobal(), 0);
  CAppSettings& settings = GetAppSettings();
  const std::string caFile = settings.CaFile, connectTo = settings.ConnectTo;
  const int useProxy = settings.UseProxy;
  UseSiteRouting(settings, site);
  CEbayAccount::SetPoisonFreedAccounts(true);
  auto* account = new CEbayAccount;
  account->SetUserName(seller);
  account->SetPassword("secret");
  ASSERT_EQ(settings.AddAccount(account), 1);
  // The seller's fees page comes slowly: the account goes meanwhile.
  FakeFaultRule slow;
  slow.fault = FakeFault::Slow;
  slow.parameter = 1500;
  slow.field = "userid";
  slow.value = seller;
  slow.times = 1;
  site.AddFault(slow);

  CAuctionItem* auction = MakeAuction(number, "Ship's clock");
  const char* goneLine = "Sign in for holder skipped: the account was deleted";
  const int before = LogLinesWith(goneLine);
  int result = -1;
  std::thread worker([&] { result = RunRequestNow(nullptr, kRequestRefreshNew, auction, 0, 0, nullptr); });
  const auto feesAsked = [&] {
    for (const FakeRequest& r : site.Requests())
      if (r.query.rfind("ViewAccount", 0) == 0) return true;
    return false;
  };
  const DWORD start = ::GetTickCount();
  while (!feesAsked() && ::GetTickCount() - start < 30000) ::Sleep(10);
  const bool asked = feesAsked();
  ASSERT_EQ(settings.RemoveAccount(account), 1);
  worker.join();

  EXPECT_TRUE(asked);
  EXPECT_GE(result, 0);
  EXPECT_LT(result, kResultTransportBase);
  int signIns = 0;
  for (const FakeRequest& r : site.Requests()) signIns += r.query.rfind("SignIn", 0) == 0 ? 1 : 0;
  EXPECT_EQ(signIns, 0) << "a sign-in went out for the deleted account";
  EXPECT_EQ(LogLinesWith(goneLine), before + 1);

  CEbayAccount::SetPoisonFreedAccounts(false);
  delete auction;
  SafeFormat(settings.CaFile, sizeof(settings.CaFile), "%s", caFile.c_str());
  SafeFormat(settings.ConnectTo, sizeof(settings.ConnectTo), "%s", connectTo.c_str());
  settings.UseProxy = useProxy;
  site.Stop();
  CleanupCurlGlobal();
}
