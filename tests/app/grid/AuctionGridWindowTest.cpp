// The auction grid as a real window on the test display, over 200 auctions:
// view modes and picture view, the pending colour on screen, the message
// tables, keys, search and the header menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionListServices.h"
#include "engine/workers/RequestThreadPool.h"
#include "base/UiMessage.h"
#include "settings/ProfileStore.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"

namespace {

// A hidden popup that stands in for the window the grid notifies. It records the wParam of each
// WM_UI_MESSAGE it receives, in order of arrival, and answers it with 0. Every other message goes
// to the default CWnd handling.
class Notified : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    a.cx = a.cy = 40;
    return Create(a);
  }
  // SetUp clears this after its own ApplyView, so a test sees only the codes its own steps cause.
  std::vector<int> codes;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE) {
      codes.push_back(static_cast<int>(wp));
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// The visible 900x600 popup that parents the grid. A child window shows only while its parent is
// visible, so the paint and capture test needs this parent on screen.
class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.x = 0;
    a.y = 0;
    a.cx = 900;
    a.cy = 600;
    return Create(a);
  }
};

// Replaces the real keyboard state with the ctrl and shift fields, so key tests can set modifiers
// directly. Any other key reports as not held.
class TestGrid : public CAuctionGridCtrl {
public:
  bool ctrl = false, shift = false;

protected:
  bool KeyHeld(int vk) const override { return vk == VK_CONTROL ? ctrl : vk == VK_SHIFT ? shift : false; }
};

class AuctionGridWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    // There are 200 auctions numbered 300000 to 300199. Odd i get "Leica lens" and even i get
    // "Nikon body", 100 each. Every i with i % 10 == 9 (9, 19, ... 199) is closed, so 20 are
    // closed and 180 open, and all 20 closed ones are Leica.
    for (int i = 0; i < 200; ++i) {
      char number[32];
      std::snprintf(number, sizeof(number), "%d", 300000 + i);
      CAuctionItem* a = set.Add(MakeAuction(number, i % 2 ? "Leica lens" : "Nikon body"));
      a->ShippingCost = 100 + i;  // the default sort (Shipping) keeps this order
      if (i % 10 == 9) a->State = kStateClosed;
    }
    ASSERT_TRUE(notified.Make());
    ASSERT_TRUE(host.Make());
    RECT rc = {0, 0, 900, 600};
    // The grid fills the whole host client area. The auction list and columns are bound afterwards
    // by InitAuctionGrid, with notified as the window that gets notices.
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    SetAuctionGrid(&grid);
    grid.InitAuctionGrid(notified.m_hWnd, nullptr, &set.list, &columns);
    // The mask marks only ViewId as valid, so this applies the All view with no group filter.
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid;
    all.ViewId = kViewAll;
    grid.ApplyView(all);
    notified.codes.clear();
  }
  // SetAuctionGrid(nullptr) runs before the windows are destroyed, so nothing is left registered
  // against a destroyed grid.
  void TearDown() override {
    SetAuctionGrid(nullptr);
    grid.DestroyWindow();
    host.DestroyWindow();
    notified.DestroyWindow();
  }
  // Returns the column ids shown in the header, left to right by position.
  std::vector<int> HeaderColumns() {
    std::vector<int> ids;
    for (int p = 0; p < grid.GetShownCount(); ++p) ids.push_back(grid.PositionToColumn(p));
    return ids;
  }
  // Returns the visible column ids of a mode in list order, leaving out the picture column.
  // Comparing this with HeaderColumns checks both which columns are shown and their order.
  std::vector<int> ModeVisible(int mode) {
    std::vector<int> ids;
    for (CObject* o : columns.ModeList(mode)) {
      auto* e = static_cast<CGridColumn*>(o);
      if (e->Visible && e->Id() != kColPicture) ids.push_back(e->Id());
    }
    return ids;
  }
  CAuctionItem* Row(int i) { return grid.GetRowAuction(i); }

  AuctionSet set;
  CGridColumnSet columns;
  Notified notified;
  Host host;
  TestGrid grid;
};

}  // namespace

// Because shipping costs rise with i, row i holds auction 300000 + i. Row 200 is one past the last
// of the 200 rows, so it gives nullptr.
TEST_F(AuctionGridWindowTest, ShowsEveryAuctionOfTheViewInSortOrder) {
  EXPECT_EQ(grid.GetItemCount(), 200);
  EXPECT_STREQ(Row(0)->ItemNumber, "300000");
  EXPECT_STREQ(Row(199)->ItemNumber, "300199");
  EXPECT_EQ(grid.GetRowAuction(200), nullptr);
  EXPECT_EQ(grid.GetRowAuction(-1), Row(0));  // nothing selected: row 0
}

TEST_F(AuctionGridWindowTest, CodeSixtyFiveSwitchesTheModeAndTheHeaderFollows) {
  EXPECT_EQ(HeaderColumns(), ModeVisible(0));
  for (int mode : {2, 1, 3, 0}) {
    SCOPED_TRACE(mode);
    // Command 65 takes the mode in lParam. The loop ends on mode 0, so the grid finishes in the
    // mode it started in.
    grid.SendMessage(WM_GRID_COMMAND, 65, mode);
    EXPECT_EQ(columns.GetViewMode(), mode);
    EXPECT_EQ(HeaderColumns(), ModeVisible(mode));
  }
}

TEST_F(AuctionGridWindowTest, CodeSixtyFourTriplesTheRowHeightAndShowsThePicture) {
  const int normal = grid.GetRowHeight();
  // Command 64 with lParam 1 turns picture view on, and 0 turns it off. A negative
  // ColumnToPosition means the column is not in the header.
  grid.SendMessage(WM_GRID_COMMAND, 64, 1);
  EXPECT_TRUE(grid.GetPictureView());
  EXPECT_EQ(grid.GetRowHeight(), 3 * normal);
  EXPECT_EQ(grid.PositionToColumn(0), kColPicture);
  grid.SendMessage(WM_GRID_COMMAND, 64, 0);
  EXPECT_EQ(grid.GetRowHeight(), normal);
  EXPECT_LT(grid.ColumnToPosition(kColPicture), 0);
}

TEST_F(AuctionGridWindowTest, APendingRowIsPaintedInThePendingColour) {
  Row(2)->State = kStatePending;
  grid.RedrawAll();
  ::UpdateWindow(grid.m_hWnd);
  CWindowCapture capture;
  ASSERT_TRUE(capture.Render(grid.m_hWnd));
  // Each state's background comes from the settings colour table, found by FindGridColorIndex.
  const COLORREF pending = GetAppSettings().GridColors[FindGridColorIndex(kStatePending)].Background;
  const COLORREF open = GetAppSettings().GridColors[FindGridColorIndex(kStateOpen)].Background;
  const int h = grid.GetRowHeight();
  const int top = grid.GetRowsTop();
  // The width is clipped to the capture, so the rectangles never reach past the rendered image.
  const int width = std::min(grid.GetTotalShownWidth(), capture.Width());
  // Each rectangle covers a row band without its top and bottom pixel lines. For example, row 2
  // spans top + 2h + 1 up to top + 3h - 1.
  RECT row2 = {0, top + 2 * h + 1, width, top + 3 * h - 1};
  RECT row1 = {0, top + h + 1, width, top + 2 * h - 1};
  // Both rows are the same size, so area / 2 means "more than half the pixels" for either one.
  const int area = (row2.right - row2.left) * (row2.bottom - row2.top);
  EXPECT_GT(capture.CountColor(row2, pending), area / 2);
  EXPECT_EQ(capture.CountColor(row1, pending), 0);
  EXPECT_GT(capture.CountColor(row1, open), area / 2);
  // A chosen pixel: the empty "My Bid" cell of the row.
  int x = 0;
  // Adds the widths of every column left of My Bid to get that cell's left edge. The sampled pixel
  // is 5 pixels into the cell, at the vertical middle of row 2.
  for (int p = 0; p < grid.ColumnToPosition(kColMaxBid); ++p)
    x += grid.GetColumnWidth(grid.PositionToColumn(p));
  EXPECT_EQ(capture.Pixel(x + 5, top + 2 * h + h / 2), pending);
}

// Unknown codes, and known codes given null or out-of-range data, all return 0 and leave the 200
// rows alone. Only code 9 with a real list acts: it removes that auction from the shown rows.
TEST_F(AuctionGridWindowTest, CodesOutsideTheTableAnswerZeroAndBadDataDoesNothing) {
  CObjectList list(false);
  list.Add(Row(0));
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 2, reinterpret_cast<LPARAM>(&list)), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 80, reinterpret_cast<LPARAM>(&list)), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 1000, 0), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 9, 0), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 60, 0), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 66, 0), 0);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 71, 9999), 0);
  EXPECT_EQ(grid.GetItemCount(), 200);
  EXPECT_EQ(grid.SendMessage(WM_GRID_COMMAND, 9, reinterpret_cast<LPARAM>(&list)), 0);
  EXPECT_EQ(grid.GetItemCount(), 199);
  EXPECT_EQ(grid.ShownRows().IndexOf(list.GetAt(0)), -1);
}

TEST_F(AuctionGridWindowTest, EveryUiMessageGoesBackToThePool) {
  EXPECT_TRUE(PostUiMessageTo(grid.m_hWnd, 999, nullptr, 0));
  // The first post and pump settle the pool at its working size. The condition never holds, so
  // PumpUntil runs for its full limit of 50.
  PumpUntil([] { return false; }, 50);
  const int size = GetUiMessagePoolSize();
  for (int code : {999, 0, 7, 56, 78}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(PostUiMessageTo(grid.m_hWnd, code, nullptr, 0));
    PumpUntil([] { return false; }, 50);
    // The pool size stays the same after each code, including the unknown 999, so each message is
    // returned to the pool once it is handled.
    EXPECT_EQ(GetUiMessagePoolSize(), size);
  }
}

TEST_F(AuctionGridWindowTest, AddedListSelectByNumberAndSelectionNotice) {
  // Added to the list the grid shows, as the collection does first.
  CObjectList added(false);
  // The auctions enter the set before the notice is sent. The grid then shows them as rows 200 and
  // 201 of both its shown and view lists.
  added.Add(set.Add(MakeAuction("777777", "new one")));
  added.Add(set.Add(MakeAuction("888888", "newer one")));
  CUiMessage message;
  SendUiMessage(&message, grid.m_hWnd, kUiAuctionsAdded, &added, 0);
  EXPECT_EQ(grid.GetItemCount(), 202);
  EXPECT_EQ(grid.ViewRows().GetSize(), 202);
  // Selecting by number returns the row index and sends notice code 2. The empty string, the
  // shorter "88888" and null each give -1, so only an exact number matches.
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, kUiSelectAuction, const_cast<char*>("888888"), 0), 201);
  EXPECT_EQ(grid.GetFirstSelectedItem(), 201);
  EXPECT_EQ(notified.codes.back(), 2);
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, kUiSelectAuction, const_cast<char*>(""), 0), -1);
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, kUiSelectAuction, const_cast<char*>("88888"), 0), -1);
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, kUiSelectAuction, nullptr, 0), -1);
  // Code 7: the next row, then the previous one.
  grid.SelectItem(10, false, true);
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, 7, reinterpret_cast<void*>(1), 0),
            reinterpret_cast<LRESULT>(Row(11)));
  EXPECT_EQ(SendUiMessage(&message, grid.m_hWnd, 7, nullptr, 0), reinterpret_cast<LRESULT>(Row(10)));
}

TEST_F(AuctionGridWindowTest, CtrlNineAndShiftZeroBothSetFlagNine) {
  for (bool useShift : {false, true}) {
    SCOPED_TRACE(useShift);
    // The flag is reset each pass, so the second pass proves that Shift+0 also sets flag 9. The
    // final Ctrl+3 changes row 4, which is still selected, to flag 3.
    Row(4)->FlagId = 0;
    grid.SelectItem(4, false, true);
    grid.ctrl = !useShift;
    grid.shift = useShift;
    grid.SendMessage(WM_KEYDOWN, useShift ? '0' : '9', 0);
    EXPECT_EQ(Row(4)->FlagId, 9);
  }
  grid.shift = false;
  grid.ctrl = true;
  grid.SendMessage(WM_KEYDOWN, '3', 0);
  EXPECT_EQ(Row(4)->FlagId, 3);
}

namespace {
// The AskUser hook stores each text it is given and answers IDOK, so no dialog is shown.
std::vector<std::string> g_told;
int RecordTold(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}
}  // namespace

// Another task holds the auction data past the wait when a flag hot key
// comes: no auction of the selection gets the flag, and one message says
// that the auctions are busy.
TEST_F(AuctionGridWindowTest, AFlagHotKeyWithTheAuctionsBusySetsNoneAndSaysSo) {
  // The services are saved so the real AskUser can be put back at the end.
  const AuctionListServices saved = GetAuctionListServices();
  GetAuctionListServices().AskUser = &RecordTold;
  g_told.clear();
  // Both rows start at flag 1, so any change made by Ctrl+3 would show.
  for (int row : {4, 5}) Row(row)->FlagId = 1;
  grid.SelectRange(4, 5, true, false, false, true);
  grid.ctrl = true;
  grid.shift = false;
  {
    // kLockData is held only inside this scope, so the key arrives while the data is busy. The
    // lock is released before the checks run.
    HeldLock held(kLockData);
    ASSERT_TRUE(held.Held());
    grid.SendMessage(WM_KEYDOWN, '3', 0);
  }
  grid.ctrl = false;
  EXPECT_EQ(Row(4)->FlagId, 1);
  EXPECT_EQ(Row(5)->FlagId, 1);
  ASSERT_EQ(g_told.size(), 1u);
  // Exactly one message is shown, and its text is GoneAuctionsText for an empty auction list with
  // kAuctionLockFailed.
  EXPECT_EQ(g_told[0], GoneAuctionsText({}, kAuctionLockFailed));
  GetAuctionListServices() = saved;
}

// With no selection, F5, Down, Up and Page Down select nothing, keep the focus row and queue no
// request. Ctrl+9 sets no flag on any of the 200 rows.
TEST_F(AuctionGridWindowTest, KeysWithNothingSelectedDoNothing) {
  RecordingPort port;
  grid.ClearSelection();
  const int focus = grid.GetFocusRow();
  for (UINT key : {static_cast<UINT>(VK_F5), static_cast<UINT>(VK_DOWN), static_cast<UINT>(VK_UP),
                   static_cast<UINT>(VK_NEXT)}) {
    grid.SendMessage(WM_KEYDOWN, key, 0);
    EXPECT_EQ(grid.GetFirstSelectedItem(), -1);
  }
  EXPECT_EQ(grid.GetFocusRow(), focus);
  EXPECT_TRUE(port.calls.empty());
  grid.ctrl = true;
  grid.SendMessage(WM_KEYDOWN, '9', 0);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Row(i)->FlagId, 0);
}

TEST_F(AuctionGridWindowTest, CtrlEQueuesManualRefreshesWithPriority) {
  RecordingPort port;
  // The second call adds row 5 to the selection, so two auctions are selected.
  grid.SelectItem(3, false, true);
  grid.SelectItem(5, true, true);
  grid.ctrl = true;
  grid.SendMessage(WM_KEYDOWN, 'E', 0);
  // Ctrl+E queues one request per selected auction, at priority 20 and marked ManualRefresh 1.
  // Plain F5 also queues two requests, but the first has priority 60.
  ASSERT_EQ(port.calls.size(), 2u);
  for (const auto& call : port.calls) {
    EXPECT_EQ(call.priority, 20);
    EXPECT_EQ(static_cast<CAuctionItem*>(call.item)->ManualRefresh, 1);
  }
  port.calls.clear();
  grid.ctrl = false;
  grid.SendMessage(WM_KEYDOWN, VK_F5, 0);
  ASSERT_EQ(port.calls.size(), 2u);
  EXPECT_EQ(port.calls[0].priority, 60);
}

TEST_F(AuctionGridWindowTest, SearchWithAndWithoutFindCurrentView) {
  ViewRecord open;
  open.Mask = ViewRecord::kViewValid;
  open.ViewId = kViewOpen;
  grid.ApplyView(open);
  // The Open view drops the 20 closed auctions, leaving 180.
  EXPECT_EQ(grid.GetItemCount(), 180);
  const int saved = GetAppSettings().FindCurrentView;
  GetAppSettings().FindCurrentView = 1;
  // With FindCurrentView on, the search stays within the open rows and ignores case. That gives
  // 100 Leica auctions minus the 20 closed ones, or 80.
  EXPECT_EQ(grid.SearchAuctions("leica"), 80);
  for (int i = 0; i < grid.GetItemCount(); ++i) EXPECT_TRUE(IsOpenState(Row(i)->State));
  GetAppSettings().FindCurrentView = 0;
  // With FindCurrentView off, all auctions are searched. "leica 300019" matches only auction 19,
  // which is closed, so every word must match the title or the number.
  EXPECT_EQ(grid.SearchAuctions("LEICA lens"), 100);
  EXPECT_EQ(grid.SearchAuctions("leica 300019"), 1);
  EXPECT_EQ(Row(0)->State, kStateClosed);
  // An empty search and ClearSearch both bring back the 180 rows of the Open view.
  EXPECT_EQ(grid.SearchAuctions(""), 180);
  grid.SearchAuctions("nikon");
  grid.ClearSearch();
  EXPECT_EQ(grid.GetItemCount(), 180);
  GetAppSettings().FindCurrentView = saved;
}

TEST_F(AuctionGridWindowTest, AViewOfGroupMinusOneMeansEveryGroup) {
  Row(0)->GroupId = 4;
  ViewRecord view;
  view.Mask = ViewRecord::kViewValid | ViewRecord::kGroupValid;
  view.ViewId = kViewAll;
  // Group -1 keeps all 200 rows and sends notice 44. Group 4 keeps only the auction moved to that
  // group.
  view.GroupId = -1;
  grid.ApplyView(view);
  EXPECT_EQ(grid.GetItemCount(), 200);
  EXPECT_EQ(notified.codes.back(), 44);
  view.GroupId = 4;
  grid.ApplyView(view);
  EXPECT_EQ(grid.GetItemCount(), 1);
}

TEST_F(AuctionGridWindowTest, HeaderSortUsesTheExchangeSort) {
  // A second argument of 1 sorts ascending and 0 sorts descending. Column -1 keeps the current
  // column and its direction, even though 1 is passed.
  grid.SortRows(kColTitle, 1, 1);
  EXPECT_STREQ(Row(0)->Title, "Leica lens");
  EXPECT_STREQ(Row(199)->Title, "Nikon body");
  grid.SortRows(kColTitle, 0, 1);
  EXPECT_STREQ(Row(0)->Title, "Nikon body");
  grid.SortRows(-1, 1, 1);
  EXPECT_EQ(grid.GetSortColumn(), kColTitle);
  EXPECT_EQ(grid.IsAscending(), 0);
}

TEST_F(AuctionGridWindowTest, HeaderMenuListsTheModesColumnsButNeverPicture) {
  // The menu is built for mode 1.
  grid.SendMessage(WM_GRID_COMMAND, 65, 1);
  HMENU menu = grid.BuildHeaderMenu(kColTitle);
  const int n = ::GetMenuItemCount(menu);
  // The counts show that clicking a column adds exactly one item. Ids 779 and 777 are always the
  // last two, and column items use id 400 plus the column id, checked when the column is shown.
  ASSERT_EQ(n, 27 + 3);
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    ::GetMenuStringA(menu, i, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STRNE(text, "Picture");
    ids.push_back(static_cast<int>(::GetMenuItemID(menu, i)));
  }
  EXPECT_EQ(ids[n - 2], 779);
  EXPECT_EQ(ids[n - 1], 777);
  EXPECT_EQ(::GetMenuState(menu, 400 + kColTitle, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(::GetMenuState(menu, 400 + kColNotes, MF_BYCOMMAND) & MF_CHECKED, 0u);
  ::DestroyMenu(menu);
  // A click beside every column: no "Bold column".
  menu = grid.BuildHeaderMenu(-1);
  // Without a column there is one item fewer, so the item with id 779, the bold command, is left
  // out.
  EXPECT_EQ(::GetMenuItemCount(menu), 27 + 2);
  ::DestroyMenu(menu);
}

TEST_F(AuctionGridWindowTest, HeaderMenuTogglesAColumnAndBold) {
  grid.SendMessage(WM_GRID_COMMAND, 65, 2);
  EXPECT_LT(grid.ColumnToPosition(kColNotes), 0);
  // Command 400 + id flips the column's Visible flag in mode 2. Afterwards the header still
  // matches the mode's list order.
  grid.SendMessage(WM_COMMAND, 400 + kColNotes, 0);
  EXPECT_GE(grid.ColumnToPosition(kColNotes), 0);
  EXPECT_EQ(columns.FindCurrentColumn(kColNotes)->Visible, 1);
  EXPECT_EQ(HeaderColumns(), ModeVisible(2));
  grid.SendMessage(WM_COMMAND, 400 + kColBids, 0);
  EXPECT_LT(grid.ColumnToPosition(kColBids), 0);
  EXPECT_EQ(HeaderColumns(), ModeVisible(2));
  grid.HeaderMenuColumn = kColTitle;
  // Command 779 sets bold on HeaderMenuColumn, in both the current column entry and the master
  // column entry.
  grid.SendMessage(WM_COMMAND, 779, 0);
  EXPECT_EQ(columns.FindCurrentColumn(kColTitle)->Bold, 1);
  EXPECT_EQ(columns.FindMasterColumn(kColTitle)->Bold, 1);
}

TEST_F(AuctionGridWindowTest, ABlockedSellersRefreshQueuesItsDeleteAndLeavesTheRows) {
  RecordingPort port;
  CAuctionItem* blocked = Row(7);
  // The auction's seller is marked as blocked before the refresh notice arrives.
  blocked->StatusFlags |= kStatusSellerBlocked;
  RequestOutcome outcome;
  outcome.Auction = blocked;
  CUiMessage message;
  // A refreshed auction from a blocked seller queues one request of type 726 for itself. It is
  // also taken out of both the shown and view row lists, leaving 199.
  SendUiMessage(&message, grid.m_hWnd, kUiBatchRefreshed, &outcome, 0);
  ASSERT_EQ(port.calls.size(), 1u);
  EXPECT_EQ(port.calls[0].type, 726);
  EXPECT_EQ(port.calls[0].item, blocked);
  EXPECT_EQ(grid.ShownRows().IndexOf(blocked), -1);
  EXPECT_EQ(grid.ViewRows().IndexOf(blocked), -1);
  EXPECT_EQ(grid.GetItemCount(), 199);
}

TEST_F(AuctionGridWindowTest, AnUnknownStoredSortColumnFallsBackToShipping) {
  // Stored columns 99 and -7 are not known, so the grid falls back to Shipping. Title is known and
  // is kept. The stored descending direction is kept in every case.
  for (int stored : {99, -7, static_cast<int>(kColTitle)}) {
    SCOPED_TRACE(stored);
    WriteProfileIntEx("Views\\Grid", "LastSortCol", stored);
    WriteProfileIntEx("Views\\Grid", "LastSortAscending", 0);
    TestGrid other;
    RECT rc = {0, 0, 300, 200};
    ASSERT_TRUE(other.Create(WS_CHILD | GS_ONDEMAND, rc, host.m_hWnd, 2));
    other.InitAuctionGrid(notified.m_hWnd, nullptr, &set.list, &columns);
    EXPECT_EQ(other.GetSortColumn(), stored == kColTitle ? kColTitle : kColShipping);
    EXPECT_EQ(other.IsAscending(), 0);
    other.DestroyWindow();  // stores the sort column and direction in use
    EXPECT_EQ(GetProfileIntEx("Views\\Grid", "LastSortCol", -1),
              stored == kColTitle ? kColTitle : kColShipping);
    EXPECT_EQ(GetProfileIntEx("Views\\Grid", "LastSortAscending", -1), 0);
  }
  // The stored sort is reset to Shipping ascending, the order that later fixtures rely on for row
  // i to be auction i.
  WriteProfileIntEx("Views\\Grid", "LastSortCol", kColShipping);
  WriteProfileIntEx("Views\\Grid", "LastSortAscending", 1);
}
