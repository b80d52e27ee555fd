// The web snipe synchronise dialog: rows made from the fake web snipe
// server's answer and the program's web snipes, the commands for one row and
// for all rows (Action 6 kept), "Set Group" with "Apply to all without
// group", the transfer notice on destroy, the hidden mode, and
// "Synchronize" sending through the exchange.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/RequestCodes.h"
#include "engine/executor/EbayWorker.h"
#include "engine/requests/WebSnipeRequest.h"
#include "features/websync/WebSyncDlg.h"
#include "resources/resource.h"
#include "settings/WebSnipeSettings.h"
#include "tests/features/FeaturesFixture.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace {

// Builds a bare SyncRow for the dialog tests. The item number goes through snprintf, so an
// over-long one is cut to fit and still ends in a terminator; fields not passed keep SyncRow's
// defaults.
SyncRow Row(const char* item, int action, int changed1, int changed2, int group = 0) {
  SyncRow row;
  std::snprintf(row.ItemNumber, sizeof(row.ItemNumber), "%s", item);
  row.Action = action;
  row.Changed1 = changed1;
  row.Changed2 = changed2;
  row.GroupId = group;
  return row;
}

// Finds the first row whose item number compares equal as a string. -1 means no row holds that
// item, which the first test uses to show a snipe was left out.
int ActionOf(const std::vector<SyncRow>& rows, const char* item) {
  for (const SyncRow& row : rows)
    if (std::string(row.ItemNumber) == item) return row.Action;
  return -1;
}

}  // namespace

// Each test starts with an empty auction list, a fake web snipe server registered on the fake
// site, and settings pointing at it. TearDown empties the list and resets the settings, so no test
// sees another's snipes or login.
class WebSyncTest : public FeaturesFixture {
protected:
  void SetUp() override {
    FeaturesFixture::SetUp();
    server = RegisterWebSnipeServer(site);
    WebSnipeSettings& ws = GetWebSnipeSettings();
    // Resets to defaults before filling, so nothing an earlier test set survives.
    ws = WebSnipeSettings();
    ws.User = "joe";
    ws.Pass = "a";
    ws.BaseAddress = kFakeWebSnipeBase;
    // The server object is only changed inside the site's WithState callback, as everywhere else
    // in these tests. The callback's return value is not looked at here.
    site.WithState([&](FakeSiteState&) {
      server->user = "joe";
      server->passwordDigest = "0c9669ec677a29edba9daea8a68227df";
      return 0;
    });
    // EXPECT rather than ASSERT: a failed clear is reported, but SetUp still finishes.
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
  }
  void TearDown() override {
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    GetWebSnipeSettings() = WebSnipeSettings();
    FeaturesFixture::TearDown();
  }
  // Adds an open snipe (SnipeKind 1, quantity 1) to the list and returns it for later edits; the
  // test never deletes it, ClearCollection does. The flags decide how BuildSyncRows sees it:
  // kItemWebSyncNeeded gives kSyncToWeb, while kItemWebSnipePending with an equal server row gives
  // kSyncNoChange.
  CAuctionItem* AddLocal(const char* item, int maxBid, int lead, int flags, int state = kStateOpen) {
    auto* auction = new CAuctionItem(0);
    std::snprintf(auction->ItemNumber, sizeof(auction->ItemNumber), "%s", item);
    std::snprintf(auction->Title, sizeof(auction->Title), "Title %s", item);
    auction->State = state;
    auction->SnipeKind = 1;
    auction->MaxBid = maxBid;
    auction->BidQuantity = 1;
    auction->LeadSeconds = lead;
    auction->ItemFlags = flags;
    ListedOf(GetAuctionList()).Add(auction);
    return auction;
  }
  // Fetches the held snipes through a real worker request against the fake server, then compares
  // them with the program's list. A nonzero result fails the test and prints the record's text,
  // but rows are still built from whatever the record holds.
  std::vector<SyncRow> RowsFromServer() {
    CWebSnipeRecord record;
    CEbayWorker worker(-1, nullptr, settings.get());
    EXPECT_EQ(worker.ExecuteRequest(nullptr, kRequestWebSnipeGet, &record, 0, 0, 0), 0) << record.Text;
    return BuildSyncRows(record.Auctions, GetAuctionList());
  }
  // One server table row: item, quantity 1, max bid in cents, lead seconds and user "sniper".
  // Held("220000000305", 7000, 12) comes back as WebMaxBid 7000 and WebLead 12.
  static std::string Held(const char* item, int cents, int lead) {
    return std::string("<td n='i'>") + item + "</td><td n='q'>1</td><td n='p'>" + std::to_string(cents) +
           "</td><td n='t'>" + std::to_string(lead) + "</td><td n='u'>sniper</td>";
  }
  std::shared_ptr<FakeWebSnipeServer> server;
};

// Five rows are expected: the four local snipes carrying a web flag, plus 305, which only the
// server holds. Item 399 has neither web flag and no server row, so it gets no row.
TEST_F(WebSyncTest, RowsComeFromTheServersAnswerComparedWithTheProgramsSnipes) {
  AddLocal("220000000301", 2500, 8, kItemWebSnipePending);                       // same on both sides
  AddLocal("220000000302", 3000, 8, kItemWebSnipePending | kItemWebSyncNeeded);  // changed here
  AddLocal("220000000303", 4000, 8, kItemWebSyncNeeded);                         // not on the web yet
  AddLocal("220000000304", 1000, 8, kItemWebSnipePending, kStateClosed);         // ended
  AddLocal("220000000399", 1000, 8, 0);  // an ordinary snipe: not the web's business
  site.WithState([&](FakeSiteState&) {
    // Item 302 differs (3000 here, 2600 on the server), yet kItemWebSyncNeeded makes it go to the
    // web rather than come from it. Item 304 matches on both sides, but it is closed, so it is
    // left alone.
    server->heldRows = {Held("220000000301", 2500, 8), Held("220000000302", 2600, 8),
                        Held("220000000305", 7000, 12), Held("220000000304", 1000, 8)};
    return 0;
  });
  std::vector<SyncRow> rows = RowsFromServer();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(ActionOf(rows, "220000000301"), kSyncNoChange);
  EXPECT_EQ(ActionOf(rows, "220000000302"), kSyncToWeb);
  EXPECT_EQ(ActionOf(rows, "220000000303"), kSyncToWeb);
  EXPECT_EQ(ActionOf(rows, "220000000304"), kSyncLeftAlone);
  EXPECT_EQ(ActionOf(rows, "220000000305"), kSyncFromWeb);
  EXPECT_EQ(ActionOf(rows, "220000000399"), -1);
  // Only the server-only row carries web values and has InProgram false.
  for (const SyncRow& row : rows) {
    if (std::string(row.ItemNumber) == "220000000305") {
      EXPECT_EQ(row.WebMaxBid, 7000);
      EXPECT_EQ(row.WebLead, 12);
      EXPECT_FALSE(row.InProgram);
    }
  }
  // At least one row going to or from the web counts as a pending transfer.
  EXPECT_TRUE(AnyTransferPending(rows));
}

TEST_F(WebSyncTest, ToAllCommandsKeepActionSixAndSetGroupSparesGroupedRows) {
  AddLocal("1", 100, 5, kItemWebSnipePending);
  AddLocal("2", 100, 5, kItemWebSnipePending)->GroupId = 7;
  std::vector<SyncRow> rows = {Row("1", kSyncToWeb, 1, 0), Row("2", kSyncFromWeb, 0, 1, 7),
                               Row("3", kSyncLeftAlone, 0, 0), Row("4", kSyncNoChange, 0, 0)};
  CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
  // Hidden mode holds even against an explicit SW_SHOW, as the check below shows.
  dialog.SetHiddenMode(true);
  ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
  ::ShowWindow(dialog.m_hWnd, SW_SHOW);
  EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd)) << "hidden mode";
  EXPECT_EQ(dialog.List().GetItemCount(), 4);

  // Each command is sent in turn. Row 2 (kSyncLeftAlone) never changes, and row 0 takes the
  // command's action and loses its Changed1 mark. The last command, 2518, leaves row 0 at no
  // change, which the list's third column then reads as "No change".
  for (unsigned command : {2516u, 2517u, 2518u}) {
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, command, 0);
    EXPECT_EQ(dialog.Rows()[2].Action, kSyncLeftAlone) << command;
    EXPECT_EQ(dialog.Rows()[0].Action, SyncActionOfCommand(command)) << command;
    EXPECT_EQ(dialog.Rows()[0].Changed1, 0) << command;
  }
  // Reads subitem 2 of list item 0 into a 32-character buffer.
  char action[32] = {};
  LVITEMA item = {};
  item.iSubItem = 2;
  item.pszText = action;
  item.cchTextMax = sizeof(action);
  ::SendMessageA(dialog.List().m_hWnd, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(action, "No change");

  // One row by hand.
  dialog.ApplyToRow(1, 2516);
  // ApplyToRow touches only the row given: row 1 turns to-web while row 0 keeps its no change.
  EXPECT_EQ(dialog.Rows()[1].Action, kSyncToWeb);
  EXPECT_EQ(dialog.Rows()[0].Action, kSyncNoChange);

  // "Set Group" on row 0 with "Apply to all without group".
  int offered = -2;
  // Replaces the group prompt. It records the current group passed in, starting from -2 so a
  // missing call would show, then answers group 9 with "all" set.
  dialog.RunSetGroup = [&](HWND, int current, int* group, bool* all) {
    offered = current;
    *group = 9;
    *all = true;
    return true;
  };
  // Row 3 has group 0, so 0 is offered. With "all", every row whose group is 0 (rows 0, 2 and 3)
  // takes 9, and the list's auctions follow: "1" becomes 9 while "2" keeps 7.
  dialog.SetGroupOfRow(3);
  EXPECT_EQ(offered, 0);
  EXPECT_EQ(dialog.Rows()[0].GroupId, 9);
  EXPECT_EQ(dialog.Rows()[1].GroupId, 7) << "a grouped row keeps its group";
  EXPECT_EQ(dialog.Rows()[2].GroupId, 9);
  EXPECT_EQ(dialog.Rows()[3].GroupId, 9);
  EXPECT_EQ(GetAuctionList().FindAuction("1")->GroupId, 9);
  EXPECT_EQ(GetAuctionList().FindAuction("2")->GroupId, 7);
  // Declined: nothing changes.
  dialog.RunSetGroup = [](HWND, int, int*, bool*) { return false; };
  // A declined prompt leaves row 0 at the 9 it got above.
  dialog.SetGroupOfRow(0);
  EXPECT_EQ(dialog.Rows()[0].GroupId, 9);

  // "Synhronize from web" is the settings' option.
  settings->SunhronizeFromWeb = 0;
  ::CheckDlgButton(dialog.m_hWnd, IDC_SYNC_FROM_WEB, BST_CHECKED);
  ::SendMessageA(dialog.m_hWnd, WM_COMMAND, IDC_SYNC_FROM_WEB, 0);
  // The dialog reads the checked box into the settings when the command arrives, turning 0 into 1.
  EXPECT_EQ(settings->SunhronizeFromWeb, 1);

  ::DestroyWindow(dialog.m_hWnd);
  EXPECT_TRUE(dialog.TransferPending()) << "row 1 still goes to the web";
}

TEST_F(WebSyncTest, EveryRowNoChangeLeavesNothingToTransfer) {
  std::vector<SyncRow> rows = {Row("1", kSyncToWeb, 1, 1), Row("2", kSyncFromWeb, 0, 1),
                               Row("3", kSyncLeftAlone, 0, 0)};
  CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
  dialog.SetHiddenMode(true);
  ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
  ::SendMessageA(dialog.m_hWnd, WM_COMMAND, 2518, 0);
  ::DestroyWindow(dialog.m_hWnd);
  // After 2518 every row that was not left alone is at no change, so nothing is pending. The
  // test's own vector is untouched, since the dialog changed only its rows.
  EXPECT_FALSE(dialog.TransferPending());
  // Without the command the same rows call for a transfer.
  EXPECT_TRUE(AnyTransferPending(rows));
}

TEST_F(WebSyncTest, SynchronizeSendsToTheServerAndTakesTheServersSnipes) {
  // The account's name matches the BidUserId given to item 401 below.
  CEbayAccount* account = AddAccount("sniper", "pw");
  (void)account;
  CAuctionItem* local = AddLocal("220000000401", 4100, 9, kItemWebSyncNeeded);
  std::snprintf(local->BidUserId, sizeof(local->BidUserId), "%s", "sniper");
  CAuctionItem* other = AddLocal("220000000402", 100, 5, kItemWebSnipePending);
  site.WithState([&](FakeSiteState&) {
    server->heldRows = {Held("220000000402", 5500, 11)};
    return 0;
  });
  std::vector<SyncRow> rows = RowsFromServer();
  ASSERT_EQ(ActionOf(rows, "220000000401"), kSyncToWeb);
  ASSERT_EQ(ActionOf(rows, "220000000402"), kSyncFromWeb);
  CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
  dialog.SetHiddenMode(true);
  ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
  // Synchronize only starts the exchange. PumpUntil pumps messages for up to 60000 ms until it
  // ends.
  ASSERT_TRUE(dialog.Synchronize());
  ASSERT_TRUE(PumpUntil([&] { return !dialog.IsSynchronizing(); }, 60000));
  EXPECT_EQ(dialog.LastResult(), 0);
  std::vector<std::pair<std::string, std::string>> sent;
  site.WithState([&](FakeSiteState&) {
    sent = server->rows;
    return 0;
  });
  // Exactly one upload means only 401 was sent; 402, taken from the web, is not sent back. Its
  // tags carry item, max bid 4100 and lead 9.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].second.find("<a>220000000401</a>"), std::string::npos);
  EXPECT_NE(sent[0].second.find("<p>4100</p>"), std::string::npos);
  EXPECT_NE(sent[0].second.find("<t>9</t>"), std::string::npos);
  // A sent snipe swaps its sync-needed flag for web-pending. Item 402 takes the server's 5500 and
  // 11, and both rows drop to no change.
  EXPECT_EQ(local->ItemFlags & kItemWebSyncNeeded, 0);
  EXPECT_NE(local->ItemFlags & kItemWebSnipePending, 0);
  EXPECT_EQ(other->MaxBid, 5500);
  EXPECT_EQ(other->LeadSeconds, 11);
  EXPECT_EQ(ActionOf(dialog.Rows(), "220000000401"), kSyncNoChange);
  EXPECT_EQ(ActionOf(dialog.Rows(), "220000000402"), kSyncNoChange);
  EXPECT_NE(dialog.GetStatusText().find("1 snipe(s) sent to the web, 1 taken from the web"),
            std::string::npos);
  ::DestroyWindow(dialog.m_hWnd);
  EXPECT_FALSE(dialog.TransferPending());
}

// A server that never answers the exchange: the dialog keeps answering,
// says that it works and takes no second start; the rows are updated once
// the server answers, and a dialog closed meanwhile is left alone.
TEST_F(WebSyncTest, AHangingExchangeLeavesTheDialogAnswering) {
  // With the Hang fault the site records a request but never answers it, so the exchange stays
  // running until ReleaseHangs.
  AddAccount("sniper", "pw");
  CAuctionItem* local = AddLocal("220000000411", 4100, 9, kItemWebSyncNeeded);
  std::snprintf(local->BidUserId, sizeof(local->BidUserId), "%s", "sniper");
  std::vector<SyncRow> rows = RowsFromServer();
  ASSERT_EQ(ActionOf(rows, "220000000411"), kSyncToWeb);
  {
    CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
    dialog.SetHiddenMode(true);
    ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
    site.ClearRequests();
    site.SetFault(FakeFault::Hang);
    ASSERT_TRUE(dialog.Synchronize());
    // Waits until the exchange's first request has reached the site, so the hang is in effect
    // before the checks.
    ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dialog.m_hWnd));
    EXPECT_TRUE(dialog.IsSynchronizing());
    // While running, a second start is refused, OK is disabled, the status names the work, and the
    // row keeps its action.
    EXPECT_FALSE(dialog.Synchronize()) << "a second exchange while one runs";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_NE(dialog.GetStatusText().find("Synchronizing"), std::string::npos) << dialog.GetStatusText();
    EXPECT_EQ(ActionOf(dialog.Rows(), "220000000411"), kSyncToWeb);

    site.ClearFault();
    site.ReleaseHangs();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsSynchronizing(); }, 60000));
    // Once released, some result other than -1 arrives and OK is enabled again.
    EXPECT_NE(dialog.LastResult(), -1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDOK)));
    EXPECT_EQ(dialog.GetStatusText().find("Synchronizing"), std::string::npos) << dialog.GetStatusText();
    ::DestroyWindow(dialog.m_hWnd);
  }
  // Closed while the exchange hangs: nothing of it reaches the rows.
  {
    // This dialog is destroyed and goes out of scope while its request hangs.
    CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
    dialog.SetHiddenMode(true);
    ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
    site.ClearRequests();
    site.SetFault(FakeFault::Hang);
    ASSERT_TRUE(dialog.Synchronize());
    ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
    ::DestroyWindow(dialog.m_hWnd);
  }
  site.ClearFault();
  site.ReleaseHangs();
  // A never-true condition just pumps for 1500 ms, giving the released exchange time to finish
  // after its dialog is gone.
  PumpUntil([] { return false; }, 1500);
}

// The user closes the window while the exchange runs: the window stays
// until the server has answered, so what the server stored reaches the
// auctions (no longer "to send"), and then it closes by itself.
TEST_F(WebSyncTest, ClosingDuringAnExchangeKeepsItsResult) {
  AddAccount("sniper", "pw");
  CAuctionItem* local = AddLocal("220000000421", 4100, 9, kItemWebSyncNeeded);
  std::snprintf(local->BidUserId, sizeof(local->BidUserId), "%s", "sniper");
  std::vector<SyncRow> rows = RowsFromServer();
  ASSERT_EQ(ActionOf(rows, "220000000421"), kSyncToWeb);
  CWebSyncDlg dialog(rows, nullptr, &GetAuctionList(), settings.get());
  dialog.SetHiddenMode(true);
  ASSERT_TRUE(dialog.Create(IDD_WEB_SYNC, nullptr));
  site.ClearRequests();
  // The server answers 3000 ms late, long enough for the cancel below to land mid-exchange.
  site.SetFault(FakeFault::Slow, 3000);  // the server answers late
  ASSERT_TRUE(dialog.Synchronize());
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 10000));
  ::SendMessageA(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  // Cancel during the exchange only marks the window to close; the status says so.
  EXPECT_TRUE(::IsWindow(dialog.m_hWnd)) << "closed before the exchange ended";
  EXPECT_NE(dialog.GetStatusText().find("window closes when it ends"), std::string::npos)
      << dialog.GetStatusText();
  // The window closes by itself once the exchange ends. Then the flags show that the stored snipe
  // counts as sent.
  EXPECT_TRUE(PumpUntil([&] { return dialog.m_hWnd == nullptr || !::IsWindow(dialog.m_hWnd); }, 60000))
      << "the window stays after the exchange";
  EXPECT_EQ(local->ItemFlags & kItemWebSyncNeeded, 0) << "the stored snipe is still to be sent";
  EXPECT_NE(local->ItemFlags & kItemWebSnipePending, 0);
  site.ClearFault();
  // Clean-up for the case where the wait above timed out with the window still open.
  if (dialog.m_hWnd != nullptr && ::IsWindow(dialog.m_hWnd)) ::DestroyWindow(dialog.m_hWnd);
}
