// The pending-bid dialog as a real window: "Please enter" over each empty
// field in order, item numbers that are not item numbers refused before any
// request, a new item refreshed from the fake site added, selected and bid
// on through the grid, and a failed refresh that frees the new record and
// keeps the dialog open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/SetPendingBidDlg.h"
#include "auctions/AuctionItemPool.h"
#include "auctions/AuctionList.h"
#include "base/SafeText.h"
#include "controls/tray/BalloonTip.h"
#include "engine/http/HttpStream.h"
#include "resources/itemdetail_ids.h"
#include "settings/EbayAccount.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
// Counts the refresh requests and returns 0 without touching the record, so the field checks can
// prove that no refresh started.
int g_refreshes = 0;
int CountingRefresh(HWND, CAuctionItem*) {
  ++g_refreshes;
  return 0;
}
std::vector<CAuctionItem*> g_bids;
// Grid command hook: it records only bid commands and returns 0, so the test sees which record the
// dialog bids on.
int RecordBid(CAuctionGridCtrl&, int command, CAuctionItem* auction) {
  if (command == kGridCmdBid) g_bids.push_back(auction);
  return 0;
}
// A popup window that parents the grid, 900 by 400 pixels.
class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 900;
    a.cy = 400;
    return Create(a);
  }
};
// The item number used on the fake site; the fake-site TearDown removes its record from the list
// again.
constexpr const char* kNumber = "110022334455";
}  // namespace

class SetPendingBidDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    g_refreshes = 0;
    g_bids.clear();
    CAppSettings& settings = GetAppSettings();
    // Copies only the four options kept in SavedOptions, the ones TearDown writes back.
    saved = settings;  // the options this test changes
    account = new CEbayAccount();
    account->SetUserName("sniper");
    account->SetPassword("hunter2");
    // As the default account it fills the dialog's user field, read back as "sniper" in the first
    // test.
    account->IsDefault = 1;
    AccountsOf(settings).Add(account);
    savedHooks = GetAuctionGridHooks();
    GetAuctionGridHooks().RunCommand = &RecordBid;
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 900, 400};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    // The dialog reaches the grid through this global, so it is set before any dialog opens and
    // cleared in TearDown before the grid is destroyed.
    SetAuctionGrid(&grid);
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &GetAuctionList(), &columns);
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid;
    all.ViewId = kViewAll;
    // The all-auctions view lets a newly added record appear as a row that can be selected.
    grid.ApplyView(all);
  }
  void TearDown() override {
    // OK may already have destroyed the dialog, so only one still open is destroyed.
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    DestroyBalloon();
    SetAuctionGrid(nullptr);
    grid.DestroyWindow();
    host.DestroyWindow();
    GetAuctionGridHooks() = savedHooks;
    // Drops a refresher a test set, so no later test inherits it.
    CSetPendingBidDlg::SetRefresher(nullptr);
    CAppSettings& settings = GetAppSettings();
    AccountsOf(settings).Remove(account);
    // Writes back the four options held in saved.
    std::strcpy(settings.CaFile, saved.CaFile);
    std::strcpy(settings.ConnectTo, saved.ConnectTo);
    settings.UseProxy = saved.UseProxy;
    settings.SpineTime = saved.SpineTime;
  }
  // Shown and brought to the foreground so the focus can move inside it and PressOk can read which
  // control has it.
  void Open() {
    ASSERT_TRUE(dialog.Create(IDD_SET_PENDING_BID, nullptr));
    ::ShowWindow(dialog.m_hWnd, SW_SHOW);
    ::SetForegroundWindow(dialog.m_hWnd);
  }
  void Fill(const char* user, const char* password, const char* item, const char* amount,
            const char* seconds) {
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_USER, user);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_PASSWORD, password);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_ITEM, item);
    // The amount goes through the field's own setter rather than SetDlgItemTextA.
    dialog.AmountEdit().SetValueText(amount, 0, 0);
    ::SetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_SECONDS, seconds);
  }
  // OK, and the refresh of a new item to its end (the dialog pumping
  // meanwhile); the control that has the focus then.
  int PressOk() {
    // Sent rather than posted, so OK runs before the wait begins.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // Waits up to 60 seconds for a refresh to end; with no refresh started the condition holds at
    // once.
    PumpUntil([&] { return !dialog.IsRefreshing(); }, 60000);
    // GetDlgCtrlID gives 0 when no window has the focus.
    return ::GetDlgCtrlID(::GetFocus());
  }

  struct SavedOptions {
    char CaFile[260];
    char ConnectTo[1024];
    int UseProxy;
    int SpineTime;
    SavedOptions& operator=(const CAppSettings& s) {
      std::strcpy(CaFile, s.CaFile);
      std::strcpy(ConnectTo, s.ConnectTo);
      UseProxy = s.UseProxy;
      SpineTime = s.SpineTime;
      return *this;
    }
  } saved;
  CEbayAccount* account = nullptr;
  AuctionGridHooks savedHooks;
  Host host;
  CGridColumnSet columns;
  CAuctionGridCtrl grid;
  // Made with no parent window; Open creates its window.
  CSetPendingBidDlg dialog{nullptr};
};

// With no lead option the seconds start at 15; each row then leaves one field empty or wrong, and
// OK must focus that field, show "Please enter" and keep the dialog open.
TEST_F(SetPendingBidDlgTest, EachEmptyFieldIsAskedForInOrder) {
  GetAppSettings().SpineTime = 0;
  // The counting refresher proves below that no row got as far as a refresh.
  CSetPendingBidDlg::SetRefresher(&CountingRefresh);
  Open();
  EXPECT_EQ(dialog.GetDlgItemInt(IDC_PENDING_SECONDS), 15);  // no lead option: 15
  char text[64] = "";
  ::GetDlgItemTextA(dialog.m_hWnd, IDC_PENDING_USER, text, sizeof(text));
  EXPECT_STREQ(text, "sniper");
  EXPECT_TRUE(::GetWindowLongA(dialog.GetDlgItem(IDC_PENDING_PASSWORD), GWL_STYLE) & ES_PASSWORD);
  struct Row {
    const char *user, *password, *item, *amount, *seconds;
    int refused;
  } rows[] = {
      {"", "", "", "", "0", IDC_PENDING_USER},
      {"sniper", "", "", "", "0", IDC_PENDING_PASSWORD},
      {"sniper", "pw", "", "", "0", IDC_PENDING_ITEM},
      {"sniper", "pw", "C:\\Windows\\win.ini", "5", "10", IDC_PENDING_ITEM},
      {"sniper", "pw", "http://www.ebay.com/itm/12ab56", "5", "10", IDC_PENDING_ITEM},
      {"sniper", "pw", "12345", "5", "10", IDC_PENDING_ITEM},
      {"sniper", "pw", "1234567890123456789012345678901234567890", "5", "10", IDC_PENDING_ITEM},
      {"sniper", "pw", "123456789", "", "0", IDC_PENDING_AMOUNT},
      {"sniper", "pw", "123456789", "5", "0", IDC_PENDING_SECONDS},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.item) + "|" + r.amount + "|" + r.seconds);
    Fill(r.user, r.password, r.item, r.amount, r.seconds);
    // Removes the previous balloon so the check below sees the one raised by this OK.
    DestroyBalloon();
    EXPECT_EQ(PressOk(), r.refused);
    EXPECT_NE(GetBalloonWindow(), nullptr);
    EXPECT_STREQ(GetBalloonText(), "Please enter");
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
  }
  // No refresh ran and no number was stored for any row.
  EXPECT_EQ(g_refreshes, 0);
  EXPECT_EQ(dialog.StoredNumber(), "");
}

// Adds a local fake auction site with its flows, and routes the application's settings to it.
class SetPendingBidOverFakeSiteTest : public SetPendingBidDlgTest {
protected:
  void SetUp() override {
    SetPendingBidDlgTest::SetUp();
    // curl's global setup comes before the fake site and any transfer starts.
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    UseSiteRouting(GetAppSettings(), site);
  }
  void TearDown() override {
    CAuctionList& list = GetAuctionList();
    // Only a record that a test added is removed, before the base TearDown destroys the dialog and
    // the grid.
    if (CAuctionItem* added = list.FindAuction(kNumber)) ListedOf(list).Remove(added);
    SetPendingBidDlgTest::TearDown();
    // The site stops after the dialog is gone, so no transfer is cut off while the dialog waits on
    // it.
    site.Stop();
    CleanupCurlGlobal();
  }
  FakeAuctionSite site;
};

TEST_F(SetPendingBidOverFakeSiteTest, ANewItemIsRefreshedAddedSelectedAndBidOn) {
  site.WithState([](FakeSiteState& s) {
    // An item priced at 2350 cents that ends one day after the fake site's clock.
    FakeItem& item = s.AddItem(kNumber, "Brass Lamp", 2350, s.Now() + 86400);
    item.seller = "lampseller";
    return 0;
  });
  const int before = GetAuctionList().GetCount();
  Open();
  Fill("sniper", "hunter2", kNumber, "30.00", "12");
  PressOk();
  CAuctionItem* added = GetAuctionList().FindAuction(kNumber);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(GetAuctionList().GetCount(), before + 1);
  EXPECT_STREQ(added->Title, "Brass Lamp");
  // 30.00 typed gives 3000 cents, and the 12 seconds typed become its lead.
  EXPECT_EQ(added->MaxBid, 3000);
  EXPECT_EQ(added->LeadSeconds, 12);
  EXPECT_STREQ(added->BidUserId, "sniper");
  EXPECT_EQ(dialog.StoredNumber(), kNumber);
  EXPECT_EQ(grid.GetRowAuction(-1), added);  // selected in the grid
  // The bid goes through the grid hook exactly once, for the record just added.
  EXPECT_EQ(g_bids, std::vector<CAuctionItem*>{added});
  EXPECT_GE(site.Requests().size(), 1u);
}

// The fake site does not know the item: focus returns to the item field with a non-empty balloon,
// the list keeps its count and the item pool its block count, so the new record was freed.
TEST_F(SetPendingBidOverFakeSiteTest, AFailedRefreshFreesTheRecordAndStaysOpen) {
  const int before = GetAuctionList().GetCount();
  // Blocks in use before, compared after the failed refresh to prove the record was given back to
  // the pool.
  const size_t blocks = AuctionItemPool::BlocksInUse();
  Open();
  Fill("sniper", "hunter2", kNumber, "30.00", "12");  // the fake has no such item
  EXPECT_EQ(PressOk(), IDC_PENDING_ITEM);
  EXPECT_NE(GetBalloonWindow(), nullptr);
  EXPECT_STRNE(GetBalloonText(), "");
  EXPECT_EQ(GetAuctionList().GetCount(), before);
  EXPECT_EQ(GetAuctionList().FindAuction(kNumber), nullptr);
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), blocks);
  EXPECT_EQ(dialog.StoredNumber(), "");
  EXPECT_TRUE(g_bids.empty());
  EXPECT_GE(site.Requests().size(), 1u);
}

// A site that never answers the refresh: the dialog keeps answering, takes
// no second OK and shows that it works; cancelled meanwhile, the record
// that never reached the list is freed once the transfer ends.
TEST_F(SetPendingBidOverFakeSiteTest, AHangingRefreshLeavesTheDialogAnsweringAndCancelFreesTheRecord) {
  site.WithState([](FakeSiteState& s) {
    s.AddItem(kNumber, "Brass Lamp", 2350, s.Now() + 86400);
    return 0;
  });
  // The request for the item is accepted but never answered.
  site.SetFault(FakeFault::Hang);
  const int before = GetAuctionList().GetCount();
  const size_t blocks = AuctionItemPool::BlocksInUse();
  Open();
  Fill("sniper", "hunter2", kNumber, "30.00", "12");
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // OK returns while the transfer is still pending.
  ASSERT_TRUE(dialog.IsRefreshing());
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
  // Three times in a row the dialog still handles messages while the transfer hangs.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dialog.m_hWnd));
  EXPECT_TRUE(dialog.IsRefreshing());
  EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));
  const size_t asked = site.Requests().size();
  // With the refresh pending, a second OK must send no request.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // a second OK does nothing
  // A condition that never holds turns this into a plain 300 ms pump, time for any second request
  // to arrive.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(site.Requests().size(), asked);

  // Destroyed while waiting; clearing the fault and releasing the hang lets the transfer end, and
  // only then is the record freed, so the pool count is awaited for up to 30 seconds.
  dialog.DestroyWindow();
  site.ClearFault();
  site.ReleaseHangs();
  EXPECT_TRUE(PumpUntil([&] { return AuctionItemPool::BlocksInUse() == blocks; }, 30000));
  EXPECT_EQ(GetAuctionList().GetCount(), before);
  EXPECT_EQ(GetAuctionList().FindAuction(kNumber), nullptr);
  EXPECT_EQ(dialog.StoredNumber(), "");
  EXPECT_TRUE(g_bids.empty());
}
