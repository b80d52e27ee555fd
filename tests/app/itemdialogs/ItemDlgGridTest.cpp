// From the grid to a stored snipe, end to end on the test display: Enter on
// a selected row opens the item dialog titled "Item # <number>"; the
// amount, minutes and seconds are set by messages; OK stores a snipe at bid
// time with the maximum bid and lead in the record, and the row is painted
// in the pending colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionList.h"
#include "app/itemdialogs/ItemDlgCommand.h"
#include "controls/tray/BalloonTip.h"
#include "auctions/AuctionListServices.h"
#include "resources/itemdetail_ids.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 900;
    a.cy = 500;
    return Create(a);
  }
};

int RunGridCommand(CAuctionGridCtrl& grid, int command, CAuctionItem* auction) {
  return command == kGridCmdBid ? ShowItemDialog(grid, auction) : 0;
}

std::vector<std::string> g_asked;
int Refuse(HWND, const char* text, const char*, UINT) {
  g_asked.push_back(text);
  return IDNO;
}

// What the timer saw and did inside the modal dialog.
struct Seen {
  std::string title;
  bool passwordStyles = false;
  bool pressed = false;
  std::string balloon;
};
Seen g_seen;

void CALLBACK DriveItemDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowA(nullptr, "Item # 300005");
  if (dialog == nullptr) return;
  ::KillTimer(nullptr, id);
  char title[64] = "";
  ::GetWindowTextA(dialog, title, sizeof(title));
  g_seen.title = title;
  g_seen.passwordStyles =
      (::GetWindowLongA(::GetDlgItem(dialog, IDC_ITEM_PASSWORD), GWL_STYLE) & ES_PASSWORD) != 0 &&
      (::GetWindowLongA(::GetDlgItem(dialog, IDC_ITEM_REENTER), GWL_STYLE) & ES_PASSWORD) != 0;
  ::SendDlgItemMessageA(dialog, IDC_ITEM_AMOUNT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("12.34"));
  ::SendDlgItemMessageA(dialog, IDC_ITEM_MINUTES, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2"));
  ::SendDlgItemMessageA(dialog, IDC_ITEM_SECONDS, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("7"));
  g_seen.pressed = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != 0;
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  g_seen.balloon = GetBalloonWindow() != nullptr ? GetBalloonText() : "";
  // Had OK not ended it, the test must not hang.
  if (::IsWindow(dialog)) ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// The item dialogs of this thread with a caption, visible or not.
struct CaptionCount {
  const char* caption;
  int count;
  HWND last;
};
BOOL CALLBACK CountCaption(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<CaptionCount*>(data);
  char text[64] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  if (std::strcmp(text, search->caption) == 0) {
    ++search->count;
    search->last = window;
  }
  return TRUE;
}
CaptionCount DialogsCaptioned(const char* caption) {
  CaptionCount search = {caption, 0, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), &CountCaption, reinterpret_cast<LPARAM>(&search));
  return search;
}

// A second Enter that reaches the grid while the dialog is open (a message
// posted to it, a queued key): counted at each tick, then every dialog
// closed so that the test cannot hang.
struct SecondOpen {
  HWND grid = nullptr;
  HWND first = nullptr;
  int ticks = 0;
  int most = 0;
  bool firstStillOpen = false;
};
SecondOpen g_second;

BOOL CALLBACK EndCaptioned(HWND window, LPARAM caption) {
  char text[64] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  if (std::strcmp(text, reinterpret_cast<const char*>(caption)) == 0) ::EndDialog(window, IDCANCEL);
  return TRUE;
}

void CALLBACK EnterAgainWhileOpen(HWND, UINT, UINT_PTR, DWORD) {
  static const char kCaption[] = "Item # 300005";
  const CaptionCount open = DialogsCaptioned(kCaption);
  g_second.most = std::max(g_second.most, open.count);
  if (open.count == 0) return;
  ++g_second.ticks;
  if (g_second.first == nullptr) {
    g_second.first = open.last;
    ::PostMessageA(g_second.grid, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageA(g_second.grid, WM_KEYDOWN, VK_RETURN, 0);
    return;
  }
  if (g_second.ticks < 6) return;  // the posted keys have been dispatched by now
  if (g_second.ticks == 6) g_second.firstStillOpen = ::IsWindow(g_second.first) != FALSE;
  ::EnumThreadWindows(::GetCurrentThreadId(), &EndCaptioned, reinterpret_cast<LPARAM>(kCaption));
}

}  // namespace

class ItemDlgGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    for (int i = 0; i < 10; ++i) {
      char number[32];
      std::snprintf(number, sizeof(number), "%d", 300000 + i);
      CAuctionItem* a = set.Add(MakeAuction(number, "Leica lens"));
      // The collection lists them, as it does every auction the grid shows.
      ListedOf(GetAuctionList()).Add(a);
      a->ShippingCost = 100 + i;  // the default sort (Shipping) keeps this order
      a->CurrentPrice = 1000;
      a->BidCount = 0;
      a->ActionFlags = kActionBidForm;
      a->Quantity = a->BidQuantity = 1;
    }
    CAppSettings& settings = GetAppSettings();
    savedConfirm = settings.ConfirmBid;
    settings.ConfirmBid = 0;
    account = new CEbayAccount();
    account->SetUserName("sniper");
    account->SetPassword("hunter2");
    account->IsDefault = 1;
    AccountsOf(settings).Add(account);
    savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Refuse;  // any question would stop the bid
    savedHooks = GetAuctionGridHooks();
    GetAuctionGridHooks().RunCommand = &RunGridCommand;
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;

    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 900, 500};
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    SetAuctionGrid(&grid);
    grid.InitAuctionGrid(host.m_hWnd, nullptr, &GetAuctionList(), &columns);
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid;
    all.ViewId = kViewAll;
    grid.ApplyView(all);
  }
  void TearDown() override {
    SetAuctionGrid(nullptr);
    grid.DestroyWindow();
    host.DestroyWindow();
    // The test's set owns the records.
    for (CObject* a : set.list) {
      const int at = ListedOf(GetAuctionList()).IndexOf(a);
      if (at >= 0) ListedOf(GetAuctionList()).DetachAt(at);
    }
    GetAuctionGridHooks() = savedHooks;
    GetAuctionListServices() = savedServices;
    AccountsOf(GetAppSettings()).Remove(account);  // the list deletes it
    GetAppSettings().ConfirmBid = savedConfirm;
  }

  AuctionSet set;
  CGridColumnSet columns;
  Host host;
  CAuctionGridCtrl grid;
  CEbayAccount* account = nullptr;
  AuctionListServices savedServices;
  AuctionGridHooks savedHooks;
  int savedConfirm = 0;
};

TEST_F(ItemDlgGridTest, EnterOnARowOpensTheItemDialogAndOkStoresASnipe) {
  ASSERT_NE(grid.GetItemDialog(), nullptr);
  CAuctionItem* a = grid.GetRowAuction(5);
  ASSERT_STREQ(a->ItemNumber, "300005");
  ASSERT_EQ(grid.SelectAuction(a), 5);
  g_seen = Seen();
  DestroyBalloon();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &DriveItemDialog);
  grid.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ::KillTimer(nullptr, timer);

  EXPECT_EQ(g_seen.title, "Item # 300005");
  EXPECT_TRUE(g_seen.passwordStyles);
  EXPECT_TRUE(g_seen.pressed);
  EXPECT_TRUE(g_asked.empty()) << g_asked.front();
  EXPECT_EQ(g_seen.balloon, "");
  EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(a->MaxBid, 1234);
  EXPECT_EQ(a->LeadSeconds, 127);
  EXPECT_STREQ(a->BidUserId, "sniper");
  EXPECT_EQ(PlainState(a->State), kStatePending);

  // The row is drawn again in the pending colour.
  grid.SelectItem(0, false, true);  // the selection colour would hide it
  ::UpdateWindow(grid.m_hWnd);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(grid.m_hWnd));
  const COLORREF pending = GetAppSettings().GridColors[FindGridColorIndex(kStatePending)].Background;
  const int h = grid.GetRowHeight();
  const int top = grid.GetRowsTop();
  const int width = std::min(grid.GetTotalShownWidth(), capture.Width());
  RECT row5 = {0, top + 5 * h + 1, width, top + 6 * h - 1};
  RECT row4 = {0, top + 4 * h + 1, width, top + 5 * h - 1};
  const int area = (row5.right - row5.left) * (row5.bottom - row5.top);
  EXPECT_GT(capture.CountColor(row5, pending), area / 2);
  EXPECT_EQ(capture.CountColor(row4, pending), 0);
  int x = 0;
  for (int p = 0; p < grid.ColumnToPosition(kColMaxBid); ++p)
    x += grid.GetColumnWidth(grid.PositionToColumn(p));
  EXPECT_EQ(capture.Pixel(x + 3, top + 5 * h + 2), pending);
}

TEST_F(ItemDlgGridTest, EnterWhileTheItemDialogIsOpenOpensNoSecondOne) {
  CAuctionItem* a = grid.GetRowAuction(5);
  ASSERT_EQ(grid.SelectAuction(a), 5);
  g_second = SecondOpen();
  g_second.grid = grid.m_hWnd;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &EnterAgainWhileOpen);
  grid.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ::KillTimer(nullptr, timer);

  // One dialog at a time: the keys that came while it was open left it as
  // it was, and it still answered.
  EXPECT_EQ(g_second.most, 1);
  EXPECT_TRUE(g_second.firstStillOpen);
  EXPECT_EQ(DialogsCaptioned("Item # 300005").count, 0);
  EXPECT_EQ(grid.GetItemDialog()->m_hWnd, nullptr);
  // Closed, it opens again as before.
  g_seen = Seen();
  const UINT_PTR again = ::SetTimer(nullptr, 0, 50, &DriveItemDialog);
  grid.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ::KillTimer(nullptr, again);
  EXPECT_EQ(g_seen.title, "Item # 300005");
  EXPECT_EQ(a->MaxBid, 1234);
}
