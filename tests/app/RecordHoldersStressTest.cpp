// Everything that can outlive a record holds its key: a loop, bounded by
// count and time, deletes, restores, switches files (the list is retired
// and loaded anew) and deletes accounts while alert lines, queued sign-ins,
// an open item dialog, the cost, multiple-bid, conditional-bid and alert
// set-up dialogs, a web-snipe action waiting to be sent, another window's
// "Bid" and the grid's rows name the records it removes. The notices posted
// to the grid about one auction, the main window's last tray balloon and
// the web snipe list's double-click hold item numbers the same way.
// Freed records are overwritten with the pool's poison pattern, so a holder
// that kept a pointer reads garbage. Every holder must answer "gone" for
// what went, "found" for what came back, and nothing may fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/AuctionGridCtrl.h"
#include "app/ConditionalBidDlg.h"
#include "app/GridColumns.h"
#include "app/ItemCostDlg.h"
#include "app/ItemDlg.h"
#include "app/NotInViewPopup.h"
#include "app/MultipleBidDlg.h"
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
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "features/AlertMessagesDlg.h"
#include "features/AlertSetupDlg.h"
#include "features/WebSyncDlg.h"
#include "features/WebSyncRows.h"
#include "resources/biddialogs_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/itemdialogs_ids.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "tests/app/GridFixture.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteRouting.h"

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
  for (CObject* object : list.PendingActions)
    if (number == static_cast<CPendingAction*>(object)->ItemNumber) kept = number;
  list.Unlock(kLockData);
  if (kept.empty()) return -2;  // no action kept for it
  return WithAuction(kept.c_str(), kLookupCollection, nullptr);
}

constexpr int kRounds = 12;
constexpr DWORD kTimeLimitMs = 120000;
constexpr int kAuctionsPerRound = 4;

class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 800;
    a.cy = 400;
    return Create(a);
  }
};

// The numbers repeat from round to round: a record made again under an old
// number must be found again, a freed one never.
std::string NumberOf(int round, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "77%02d%08d", i, round % 3);
  return text;
}

// Ages the removed records past their keeping time and sweeps: they are
// freed (and poisoned) now.
int FreeRemovedRecords() {
  CAuctionList& list = GetAuctionList();
  if (!list.Lock(kLockData)) return 0;
  const CTime old = CurrentTime() - CTimeSpan(CAuctionList::kKeepDeletedSeconds + 60);
  for (CObject* object : list.RemovedItems) static_cast<CAuctionItem*>(object)->DeletedTime = old;
  list.Unlock(kLockData);
  return list.SweepRemovedItems();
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
    GetAuctionList().ClearAll(1);
    FreeRemovedRecords();
    GetRequestQueue().ClearRequestQueue(1);
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 800, 300};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &GetAuctionList(), &columns);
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
    grid.DestroyWindow();
    host.DestroyWindow();
    GetAuctionList().ClearAll(1);
    FreeRemovedRecords();
    GetRequestQueue().ClearRequestQueue(1);
    AuctionItemPool::SetPoisonFreedRecords(false);
    GetAuctionListServices() = savedServices;
    GetAuctionGridHooks() = savedHooks;
    CAuctionList& list = GetAuctionList();
    if (list.Lock(kLockData)) {
      list.PendingActions.RemoveAll();
      list.Unlock(kLockData);
    }
  }

  void ShowAll() {
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid;
    all.ViewId = kViewAll;
    grid.ApplyView(all);
  }
  // Every row the grid shows is a record of the list.
  bool RowsAreLive() {
    for (int row = 0; row < grid.GetItemCount(); ++row) {
      CAuctionItem* shown = grid.GetRowAuction(row);
      if (shown == nullptr || GetAuctionList().IndexOf(shown) < 0) return false;
    }
    return true;
  }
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
  Host host;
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
      list.Add(auction);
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
    list.DeleteAuctions(0, nullptr, forGood, 0, 0, 1, 0);
    list.DeleteAuctions(0, nullptr, undone, 0, 0, 0, 0);
    EXPECT_EQ(list.RestoreDeleted(0, undone), 1);
    // Every other round the file switches: the whole list is retired and
    // a new one made, some under the old numbers.
    const bool switched = round % 2 == 1;
    if (switched) {
      list.ClearAll(1);
      for (int i = 1; i < kAuctionsPerRound; i += 2)
        list.Add(MakeAuction(NumberOf(round, i).c_str(), "Compass"));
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
      // Its other auction stays without a bid.
      EXPECT_EQ(made[3]->SnipeKind, kSnipeNone);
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
      list.PendingActions.RemoveAll();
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
    list.Add(kept);
    list.Add(doomed);
    ShowAll();
    const std::string keptNumber = kept->ItemNumber, doomedNumber = doomed->ItemNumber;
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, keptNumber, false), kAuctionFound);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, doomedNumber, false), kAuctionFound);

    // Posted, then the auction is deleted for good and its record freed
    // (poisoned) before the grid gets round to the notice.
    ASSERT_TRUE(DeliverNotice(grid.m_hWnd, c, doomedNumber, true));
    CObjectList forGood(false);
    forGood.Add(doomed);
    list.DeleteAuctions(0, nullptr, forGood, 0, 0, 1, 0);
    FreeRemovedRecords();
    ShowAll();
    PumpUntil([] { return false; }, 50);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, doomedNumber, false), kAuctionGone);
    EXPECT_EQ(DeliverNotice(grid.m_hWnd, c, keptNumber, false), kAuctionFound);
    EXPECT_TRUE(RowsAreLive());
    EXPECT_EQ(grid.GetItemCount(), 1);
    list.ClearAll(1);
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
  GetAuctionList().DeleteAuctions(0, nullptr, gone, 0, 0, 1, 0);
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
