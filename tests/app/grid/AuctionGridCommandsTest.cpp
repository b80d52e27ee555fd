// The auction commands of the grid on a real grid window over auctions of the
// program's collection: delete and its question, the permanent flag, delete
// all deleted, restore, status, pages, copy, bid minimum, select by view, the
// context menu's marks, and the alert side (alert window, pending alert,
// the alert window's bid).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionPages.h"
#include "auctions/BidGroupList.h"
#include "base/UiMessage.h"
#include "engine/workers/RequestThreadPool.h"
#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "resources/resource.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace {

// A popup window that the grid is given as its notify target. It counts UI messages whose wParam
// is 2, which the select-by-view test reads as selection notices.
class Notified : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    a.cx = a.cy = 40;
    return Create(a);
  }
  int selectionNotices = 0;

protected:
  // Every UI message is answered 0 here; only other messages go on to the default handling.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE) {
      if (wp == 2) ++selectionNotices;
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// The grid reads Shift and Ctrl from these fields instead of the keyboard, so a test can ask for a
// permanent delete. Any other key is never held.
class TestGrid : public CAuctionGridCtrl {
public:
  bool shift = false;
  bool ctrl = false;

protected:
  bool KeyHeld(int vk) const override { return vk == VK_SHIFT ? shift : vk == VK_CONTROL ? ctrl : false; }
};

// The questions the grid asks, answered as the test says.
struct Questions {
  static std::vector<std::string> texts;
  static std::vector<std::string> captions;
  static int answer;
  // Stands in for the user's answer once SetUp installs it as AskUser. Each question's text and
  // caption are recorded, and the preset answer is returned without any message box.
  static int Ask(HWND, const char* text, const char* caption, UINT) {
    texts.push_back(text);
    captions.push_back(caption);
    return answer;
  }
};
std::vector<std::string> Questions::texts;
std::vector<std::string> Questions::captions;
// Starts as Yes and is reset to Yes in every SetUp, so a test that wants No must set it.
int Questions::answer = IDYES;

// What the OpenPage hook was called with: the auction's number, the page kind and the new-window
// flag.
struct OpenedPage {
  std::string item;
  int kind;
  int newWindow;
};
// The hook lambdas capture nothing, so they record into these globals, which SetUp clears.
std::vector<OpenedPage> g_pages;
std::vector<std::pair<int, CAuctionItem*>> g_hookCommands;

// Runs the grid on a real window over the program's own auction collection, which holds only this
// test's auctions while the test runs.
class AuctionGridCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    // The options are copied before being changed and given back in TearDown through
    // RestoreOptionsForTests. The internal browser and new-page options are turned off so that
    // page calls reach the hook as the tests expect.
    m_savedOptions = static_cast<AppOptions&>(GetAppSettings());
    GetAppSettings().UseIntBrowser = 0;
    GetAppSettings().OpenInNewPage = 0;
    Questions::texts.clear();
    Questions::captions.clear();
    Questions::answer = IDYES;
    // The list services are saved whole so that TearDown can undo the AskUser swap.
    m_savedServices = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Questions::Ask;
    g_pages.clear();
    g_hookCommands.clear();
    // The hooks are reset to their defaults before the two recording hooks are set. OpenPage
    // returns 33 and RunCommand returns 1.
    GetAuctionGridHooks() = AuctionGridHooks();
    GetAuctionGridHooks().OpenPage = [](const CAuctionItem* a, int kind, int newWindow) {
      g_pages.push_back({a->ItemNumber, kind, newWindow});
      return 33;
    };
    GetAuctionGridHooks().RunCommand = [](CAuctionGridCtrl&, int command, CAuctionItem* a) {
      g_hookCommands.push_back({command, a});
      return 1;
    };
    // The notify window must exist before Init, which passes its handle to the grid.
    ASSERT_TRUE(notified.Make());
    RECT rc = {0, 0, 800, 500};
    CWnd::CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    a.cx = 800;
    a.cy = 500;
    ASSERT_TRUE(host.Create(a));
    ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
    // The collection holds only this test's auctions while it runs.
    CAuctionList& list = GetAuctionList();
    // Under the data lock, every listed and every deleted auction is detached from the back and
    // kept without being deleted. Because they are taken last first, TearDown can add them back in
    // reverse and restore the original order.
    ASSERT_TRUE(list.Lock(kLockData));
    while (!ListedOf(list).IsEmpty()) {
      m_others.push_back(ListedOf(list).GetAt(ListedOf(list).GetSize() - 1));
      ListedOf(list).DetachAt(ListedOf(list).GetSize() - 1);
    }
    while (!DeletedOf(list).IsEmpty()) {
      m_otherDeleted.push_back(DeletedOf(list).GetAt(DeletedOf(list).GetSize() - 1));
      DeletedOf(list).DetachAt(DeletedOf(list).GetSize() - 1);
    }
    list.Unlock(kLockData);
  }
  // The windows go first so that the grid no longer shows any auction. The test's own auctions are
  // then detached from whichever of the listed, deleted and removed lists holds them, and only
  // after that, with the lock released, are they deleted.
  void TearDown() override {
    grid.DestroyWindow();
    host.DestroyWindow();
    notified.DestroyWindow();
    CAuctionList& list = GetAuctionList();
    ASSERT_TRUE(list.Lock(kLockData));
    for (CAuctionItem* a : mine) {
      for (CObjectList* from : {&ListedOf(list), &DeletedOf(list), &RemovedOf(list)}) {
        const int i = from->IndexOf(a);
        if (i >= 0) from->DetachAt(i);
      }
    }
    // m_others holds the collection back to front, so walking it in reverse re-adds the first
    // auction first.
    for (auto it = m_others.rbegin(); it != m_others.rend(); ++it) ListedOf(list).Add(*it);
    for (auto it = m_otherDeleted.rbegin(); it != m_otherDeleted.rend(); ++it) DeletedOf(list).Add(*it);
    list.Unlock(kLockData);
    for (CAuctionItem* a : mine) delete a;
    GetAuctionListServices() = m_savedServices;
    GetAuctionGridHooks() = AuctionGridHooks();
    GetAppSettings().RestoreOptionsForTests(m_savedOptions);
  }
  // Auctions in the collection, shown in the "All auctions" view in the
  // order they were made.
  void Make(int count, int firstNumber = 400000) {
    CAuctionList& list = GetAuctionList();
    ASSERT_TRUE(list.Lock(kLockData));
    for (int i = 0; i < count; ++i) {
      char number[32], title[64];
      std::snprintf(number, sizeof(number), "%d", firstNumber + i);
      std::snprintf(title, sizeof(title), "Lens %d", i);
      CAuctionItem* a = MakeAuction(number, title);
      // Rising shipping costs, 100, 101, …, keep rows in the order made under the default Shipping
      // sort, so row i is the i-th auction made.
      a->ShippingCost = 100 + i;  // the default sort (Shipping) keeps this order
      mine.push_back(a);
      ListedOf(list).Add(a);
    }
    list.Unlock(kLockData);
  }
  // InitAuctionGrid runs only once per fixture, even though tests call Init again after each Make.
  // The view is applied every time so that newly made auctions appear.
  void Init() {
    if (!m_initialised) grid.InitAuctionGrid(notified.m_hWnd, nullptr, &GetAuctionList(), &columns);
    m_initialised = true;
    ShowView(kViewAll);
  }
  // Only kViewValid is set in the mask, so only the view id is given.
  void ShowView(int id) {
    ViewRecord view;
    view.Mask = ViewRecord::kViewValid;
    view.ViewId = id;
    grid.ApplyView(view);
  }
  // The rows are selected fresh, after clearing any earlier selection.
  void Select(std::initializer_list<int> rows) {
    grid.ClearSelection();
    for (int row : rows) grid.SelectItem(row, true, false);
  }
  // Returns "<no clipboard>" when the clipboard cannot be opened, and an empty string when it
  // holds no CF_TEXT.
  std::string Clipboard() {
    std::string text;
    if (!::OpenClipboard(grid.m_hWnd)) return "<no clipboard>";
    if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(::GlobalLock(data))) {
        text = p;
        ::GlobalUnlock(data);
      }
    }
    ::CloseClipboard();
    return text;
  }

  // Auctions this test made. The fixture owns them, deletes them in TearDown, and a test that
  // deletes some itself must erase them here.
  std::vector<CAuctionItem*> mine;
  CGridColumnSet columns;
  Notified notified;
  CWnd host;
  TestGrid grid;
  // Records the calls it receives; tests read each call's item to see which auctions were passed
  // on.
  RecordingPort port;
  AppOptions m_savedOptions;
  AuctionListServices m_savedServices;
  std::vector<CObject*> m_others;
  std::vector<CObject*> m_otherDeleted;
  bool m_initialised = false;
};

std::string ExpectedDeleteText(const std::vector<CAuctionItem*>& auctions) {
  std::string text = "Would you like to remove item(s)?";
  const size_t shown = auctions.size() > 20 ? 20 : auctions.size();
  for (size_t i = 0; i < shown; ++i)
    text += std::string("\r\n") + auctions[i]->ItemNumber + " - " + auctions[i]->Title;
  if (auctions.size() > 20)
    text += std::string(".\r\n.\r\n.\r\n.") + "\r\n" + auctions.back()->ItemNumber + " - " +
            auctions.back()->Title;
  return text;
}

}  // namespace

// Runs for 20 and 21 auctions. Numbers start at 402000 and 402100, so the two sizes never share a
// number.
TEST_F(AuctionGridCommandsTest, DeleteQuestionListsTwentyAuctionsThenTheEllipsisAndTheLast) {
  for (int count : {20, 21}) {
    SCOPED_TRACE(count);
    Make(count, 400000 + 100 * count);
    Init();
    // The rows made for this size are the last count entries of mine.
    std::vector<CAuctionItem*> shown(mine.end() - count, mine.end());
    grid.SelectRange(0, count - 1, true, false, false, false);
    Questions::texts.clear();
    // With No, the delete returns 0: no row goes, and the port gets no call.
    Questions::answer = IDNO;
    EXPECT_EQ(grid.DeleteSelectedAuctions(-1, 0), 0);
    ASSERT_EQ(Questions::texts.size(), 1u);
    EXPECT_EQ(Questions::texts[0], ExpectedDeleteText(shown));
    EXPECT_EQ(Questions::captions[0], "Warning");
    // No changes nothing.
    EXPECT_EQ(grid.GetItemCount(), count);
    EXPECT_TRUE(port.calls.empty());
    const bool hasEllipsis = Questions::texts[0].find(".\r\n.\r\n.\r\n.") != std::string::npos;
    EXPECT_EQ(hasEllipsis, count > 20);
    // Empty the collection again for the next size.
    CAuctionList& list = GetAuctionList();
    ASSERT_TRUE(list.Lock(kLockData));
    for (CAuctionItem* a : shown) ListedOf(list).DetachAt(ListedOf(list).IndexOf(a));
    list.Unlock(kLockData);
    // The auctions are detached and deleted here, and erased from mine so TearDown does not delete
    // them again.
    for (CAuctionItem* a : shown) {
      mine.erase(std::find(mine.begin(), mine.end(), a));
      delete a;
    }
  }
}

// Three cases: plain delete, Shift held, and delete from the deleted view. A permanent delete puts
// the auction in the removed list; otherwise it goes to the deleted list. Each case passes exactly
// one call for the target to the port.
TEST_F(AuctionGridCommandsTest, DeleteIsPermanentWithShiftOrInTheDeletedView) {
  struct Case {
    bool shift;
    bool deletedView;
    bool permanent;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " deleted view " << c.deletedView);
    // mine only grows, by 4 per case, so the numbers start at 410000, 410004 and 410008 and never
    // repeat.
    Make(4, 410000 + static_cast<int>(mine.size()));
    Init();
    CAuctionItem* target = mine[mine.size() - 3];
    CAuctionList& list = GetAuctionList();
    // For the deleted view, the target is first moved to the deleted list with the deleted state,
    // and that view is shown.
    if (c.deletedView) {
      ASSERT_TRUE(list.Lock(kLockData));
      ListedOf(list).DetachAt(ListedOf(list).IndexOf(target));
      target->State |= kStateDeleted;
      DeletedOf(list).Add(target);
      list.Unlock(kLockData);
      ShowView(kViewDeleted);
    }
    const int row = grid.ShownRows().IndexOf(target);
    ASSERT_GE(row, 0);
    Select({row});
    grid.shift = c.shift;
    port.calls.clear();
    EXPECT_EQ(grid.DeleteSelectedAuctions(-1, 0), 1);
    grid.shift = false;
    EXPECT_EQ(grid.ShownRows().IndexOf(target), -1);
    EXPECT_EQ(ListedOf(list).IndexOf(target), -1);
    // Only the removed list or only the deleted list holds the target, never both.
    EXPECT_EQ(RemovedOf(list).IndexOf(target) >= 0, c.permanent);
    EXPECT_EQ(DeletedOf(list).IndexOf(target) >= 0, !c.permanent);
    ASSERT_EQ(port.calls.size(), 1u);
    EXPECT_EQ(port.calls[0].item, target);
    if (!c.deletedView) {
      // The row that took the deleted one's place is selected.
      EXPECT_EQ(grid.GetFirstSelectedItem(), row);
      EXPECT_EQ(grid.GetRowAuction(row), mine[mine.size() - 2]);
    }
    // Out of the way of the next case.
    ASSERT_TRUE(list.Lock(kLockData));
    for (CAuctionItem* a : mine) {
      int i = ListedOf(list).IndexOf(a);
      if (i >= 0) ListedOf(list).DetachAt(i);
      i = DeletedOf(list).IndexOf(a);
      if (i >= 0) DeletedOf(list).DetachAt(i);
      i = RemovedOf(list).IndexOf(a);
      if (i >= 0) RemovedOf(list).DetachAt(i);
    }
    list.Unlock(kLockData);
  }
}

// Rows 0 and 1 are deleted without Shift, so both land in the deleted list and the deleted view
// shows two rows.
TEST_F(AuctionGridCommandsTest, RestoreAndDeleteAllOfTheDeletedView) {
  Make(3);
  Init();
  CAuctionList& list = GetAuctionList();
  Select({0, 1});
  ASSERT_EQ(grid.DeleteSelectedAuctions(-1, 0), 2);
  ShowView(kViewDeleted);
  ASSERT_EQ(grid.GetItemCount(), 2);
  // Restore the first of them (code 70 with 0).
  Select({grid.ShownRows().IndexOf(mine[0])});
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 70, 0);
  EXPECT_GE(ListedOf(list).IndexOf(mine[0]), 0);
  EXPECT_EQ(DeletedOf(list).IndexOf(mine[0]), -1);
  EXPECT_FALSE(IsDeletedState(mine[0]->State));
  EXPECT_EQ(grid.GetItemCount(), 1);  // the view is applied again
  // Delete all deleted (code 70 with 1): asked, then the view empties.
  Questions::texts.clear();
  Questions::answer = IDNO;
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 70, 1);
  ASSERT_EQ(Questions::texts.size(), 1u);
  EXPECT_EQ(Questions::texts[0], "Would you like to remove all items?");
  // The No answer left the deleted list as it was, with mine[1] still first.
  EXPECT_EQ(DeletedOf(list).IndexOf(mine[1]), 0);
  Questions::answer = IDYES;
  CUiMessage message;
  // After the Yes answer, UI message 51 sent to the grid moves every deleted auction to the
  // removed list and empties the view.
  SendUiMessage(&message, grid.m_hWnd, 51, nullptr, 0);
  EXPECT_EQ(grid.GetItemCount(), 0);
  EXPECT_TRUE(grid.ShownRows().IsEmpty());
  EXPECT_TRUE(DeletedOf(list).IsEmpty());
  EXPECT_GE(RemovedOf(list).IndexOf(mine[1]), 0);
}

// An auction in the removed list is not brought back by RestoreDeleted with 0x100000: it returns 0
// and nothing is listed again.
TEST_F(AuctionGridCommandsTest, RestoreLeavesAuctionsRemovedForGoodWhereTheyAre) {
  Make(1);
  CAuctionList& list = GetAuctionList();
  ASSERT_TRUE(list.Lock(kLockData));
  ListedOf(list).DetachAt(ListedOf(list).IndexOf(mine[0]));
  mine[0]->State |= kStateRemoved;
  RemovedOf(list).Add(mine[0]);
  list.Unlock(kLockData);
  CObjectList one(false);
  one.Add(mine[0]);
  // The list is built non-owning, so it does not delete mine[0] when it goes.
  EXPECT_EQ(list.RestoreDeleted(0x100000, one), 0);
  EXPECT_EQ(ListedOf(list).IndexOf(mine[0]), -1);
}

// Marking auctions won gives an auction with no end the current time, bounded by the times taken
// before and after. An end that is already known is kept, and the unknown-bidder flag is cleared.
TEST_F(AuctionGridCommandsTest, WonWithoutEndTimeEndsNowAndALockNotHadChangesNothing) {
  Make(2);
  Init();
  mine[0]->EndTime = TimeNotSet.Get();
  mine[0]->ItemFlags |= kItemHighBidderUnknown;
  const CTime end1 = mine[1]->EndTime;
  Select({0, 1});
  const CTime before = CurrentTime();
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_STATUS_WON, 0);
  EXPECT_EQ(PlainState(mine[0]->State), kStateWon);
  EXPECT_EQ(PlainState(mine[1]->State), kStateWon);
  EXPECT_GE(mine[0]->EndTime, before);
  EXPECT_LE(mine[0]->EndTime, CurrentTime());
  EXPECT_EQ(mine[1]->EndTime, end1);  // a known end stays
  EXPECT_EQ(mine[0]->ItemFlags & kItemHighBidderUnknown, 0);

  // Another thread holds the data lock for longer than the wait.
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The holder signals taken even when it cannot get the lock, so the main thread never waits
  // forever. It keeps the lock until release is set or 20 s pass.
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (AcquireLock(kLockData)) {
      ::SetEvent(taken);
      ::WaitForSingleObject(release, 20000);
      ReleaseLock(kLockData);
    } else {
      ::SetEvent(taken);
    }
  });
  // The open-status command runs only once the holder owns the lock. It must give up without
  // changing anything, so both auctions stay won.
  ASSERT_EQ(::WaitForSingleObject(taken, 10000), WAIT_OBJECT_0);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_STATUS_OPEN, 0);
  ::SetEvent(release);
  holder.join();
  ::CloseHandle(taken);
  ::CloseHandle(release);
  EXPECT_EQ(PlainState(mine[0]->State), kStateWon);
  EXPECT_EQ(PlainState(mine[1]->State), kStateWon);
}

// One selected row gives its number alone; several give their numbers joined by CRLF in row order,
// with no trailing break.
TEST_F(AuctionGridCommandsTest, CopyPutsTheItemNumbersOnTheClipboard) {
  Make(4);
  Init();
  Select({2});
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_COPY_NUMBERS, 0);
  EXPECT_EQ(Clipboard(), "400002");
  Select({0, 1, 3});
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_COPY_NUMBERS, 0);
  EXPECT_EQ(Clipboard(), "400000\r\n400001\r\n400003");
}

// mine[0] has no bids, so its snipe is the price, 1000. mine[1] has 3 bids, so its minimum from
// GetMinimumBid(1) is above 1000. The closed auction, the fixed-price one and the one with price 0
// keep no snipe.
TEST_F(AuctionGridCommandsTest, BidMinimumSkipsClosedAndFixedPriceAuctions) {
  Make(5);
  Init();
  mine[0]->CurrentPrice = 1000;  // no bids: the price is the minimum
  mine[1]->CurrentPrice = 1000;
  mine[1]->BidCount = 3;  // the price and the increment
  mine[2]->CurrentPrice = 1000;
  mine[2]->State = kStateClosed;
  mine[3]->CurrentPrice = 1000;
  mine[3]->ListingKind = kListingFixedPrice;
  mine[4]->CurrentPrice = 0;  // minimum not known
  // The minimum is read before the command so the test can compare it with what the command sets.
  const int minimum1 = mine[1]->GetMinimumBid(1);
  ASSERT_GT(minimum1, 1000);
  grid.SelectRange(0, 4, true, false, false, false);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_BID_MINIMUM, 0);
  EXPECT_EQ(mine[0]->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(mine[0]->MaxBid, 1000);
  EXPECT_EQ(mine[0]->BidQuantity, 1);
  EXPECT_EQ(mine[0]->LeadSeconds, GetAppSettings().SpineTime);
  EXPECT_EQ(mine[1]->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(mine[1]->MaxBid, minimum1);
  for (int i : {2, 3, 4}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mine[i]->SnipeKind, kSnipeNone);
    EXPECT_EQ(mine[i]->MaxBid, 0);
  }
}

// In the all view, the closed auctions are rows 1 and 4. Selecting by the closed view picks just
// those with a single selection notice.
TEST_F(AuctionGridCommandsTest, SelectByViewSelectsTheViewsRowsWithOneNotice) {
  Make(6);
  Init();
  for (int i : {1, 4}) mine[i]->State = kStateClosed;
  // The closed view within all auctions: only its two rows.
  notified.selectionNotices = 0;
  EXPECT_EQ(grid.SelectViewAuctions(kViewClosed, 0), 2);
  std::vector<UINT> rows;
  grid.GetSelectedItems(&rows);
  EXPECT_EQ(rows, (std::vector<UINT>{1, 4}));
  EXPECT_EQ(notified.selectionNotices, 1);
  // Showing the closed view, "Closed auctions" covers every row: one range.
  ShowView(kViewClosed);
  notified.selectionNotices = 0;
  // In the closed view, the same two auctions are rows 0 and 1, and they are still selected with
  // one notice.
  EXPECT_EQ(grid.SelectViewAuctions(kViewClosed, 0), 2);
  rows.clear();
  grid.GetSelectedItems(&rows);
  EXPECT_EQ(rows, (std::vector<UINT>{0, 1}));
  EXPECT_EQ(notified.selectionNotices, 1);
  // Select All through the menu id.
  ShowView(kViewAll);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_SELECT_ALL, 0);
  rows.clear();
  grid.GetSelectedItems(&rows);
  EXPECT_EQ(rows.size(), 6u);
  // The Edit menu's "Refresh Only" entry of the closed view queues its two.
  int closedIndex = -1;
  // The Refresh Only id is 32968 plus the closed view's index in the view table. It passes both
  // closed auctions to the port, in row order.
  for (int i = 0; i < kViewCount; ++i)
    if (GetViewTable()[i].Id == kViewClosed) closedIndex = i;
  ASSERT_GE(closedIndex, 0);
  port.calls.clear();
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, 32968 + closedIndex, 0);
  ASSERT_EQ(port.calls.size(), 2u);
  EXPECT_EQ(port.calls[0].item, mine[1]);
  EXPECT_EQ(port.calls[1].item, mine[4]);
}

// Seller pages open once per seller, and names are compared with case, so three "camera_shop" and
// one "Camera_shop" open two pages. Each page comes from the first auction of its seller, and with
// several auctions selected newWindow is 1.
TEST_F(AuctionGridCommandsTest, PagesOpenPerAuctionAndOncePerSeller) {
  Make(4);
  Init();
  for (int i = 0; i < 3; ++i) CopyItemText(mine[i]->Seller, "camera_shop");
  // Differs from the others only in case, so it counts as a second seller.
  CopyItemText(mine[3]->Seller, "Camera_shop");  // another seller by case
  grid.SelectRange(0, 3, true, false, false, false);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_SELLER_ITEMS, 0);
  ASSERT_EQ(g_pages.size(), 2u);
  EXPECT_EQ(g_pages[0].item, "400000");
  EXPECT_EQ(g_pages[0].kind, kPageSellerItems);
  EXPECT_EQ(g_pages[0].newWindow, 1);
  EXPECT_EQ(g_pages[1].item, "400003");
  g_pages.clear();
  Select({2});
  GetAppSettings().OpenInNewPage = 0;
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_OPEN_PAGES, 0);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_BID_HISTORY, 0);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_ASK_SELLER, 0);
  ASSERT_EQ(g_pages.size(), 3u);
  EXPECT_EQ(g_pages[0].kind, kPageItem);
  EXPECT_EQ(g_pages[1].kind, kPageBidHistory);
  EXPECT_EQ(g_pages[2].kind, kPageContactSeller);
  for (const OpenedPage& page : g_pages) {
    EXPECT_EQ(page.item, "400002");
    EXPECT_EQ(page.newWindow, 0);  // one auction: as "OpenInNewPage" says
  }
}

// An auction closed a day ago greys out bid, bid minimum and cancel, but not copy.
TEST_F(AuctionGridCommandsTest, ContextMenuMarksFollowTheSelection) {
  Make(2);
  Init();
  mine[1]->State = kStateClosed;
  mine[1]->EndTime = CurrentTime() - CTimeSpan(86400);
  Select({1});
  HMENU resource = nullptr;
  // The popup comes from the loaded resource menu, which the test destroys after each load.
  HMENU popup = grid.LoadContextMenu(&resource);
  ASSERT_NE(popup, nullptr);
  const auto grayed = [&](UINT id) { return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  EXPECT_TRUE(grayed(ID_CMD_BID));
  EXPECT_TRUE(grayed(ID_CMD_BID_MINIMUM));
  EXPECT_TRUE(grayed(ID_CMD_CANCEL_BID));
  EXPECT_FALSE(grayed(ID_CMD_COPY_NUMBERS));
  ::DestroyMenu(resource);
  // Adding a pending auction to the selection enables bid, cancel and refresh again.
  mine[0]->State = kStatePending;
  Select({0, 1});
  popup = grid.LoadContextMenu(&resource);
  EXPECT_FALSE(grayed(ID_CMD_BID));
  EXPECT_FALSE(grayed(ID_CMD_CANCEL_BID));
  EXPECT_FALSE(grayed(ID_CMD_REFRESH_ITEMS));
  // "Add to bid group": No bid group, New bid group, the separator, then
  // one entry per group.
  HMENU groups = ::GetSubMenu(popup, 0);
  ASSERT_NE(groups, nullptr);
  // The first submenu holds three fixed entries plus one per bid group, and its first entry is No
  // bid group.
  EXPECT_EQ(::GetMenuItemCount(groups), 3 + GetBidGroupList().GetSize());
  EXPECT_EQ(::GetMenuItemID(groups, 0), static_cast<UINT>(ID_CMD_NO_GROUP));
  ::DestroyMenu(resource);
}

// Menu ids reach the grid's commands for the selected row. Bid goes through the RunCommand hook
// with the selected auction, and the other ids change the auction or the settings directly.
TEST_F(AuctionGridCommandsTest, MenuIdsReachTheirCommands) {
  Make(3);
  Init();
  Select({1});
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_BID, 0);
  ASSERT_EQ(g_hookCommands.size(), 1u);
  EXPECT_EQ(g_hookCommands[0].first, kGridCmdBid);
  EXPECT_EQ(g_hookCommands[0].second, mine[1]);
  // Block seller(s) hands each selected auction's seller over; by default
  // to the blocked-seller list.
  static std::vector<std::string> blocked;
  // The list is static because the hook lambda captures nothing.
  blocked.clear();
  CopyItemText(mine[1]->Seller, "seller_b");
  GetAuctionGridHooks().BlockSeller = [](const char* seller) { blocked.push_back(seller); };
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_BLOCK_SELLER, 0);
  EXPECT_EQ(blocked, (std::vector<std::string>{"seller_b"}));
  // With no BlockSeller hook, the seller goes to the settings' blocked list. The entry is deleted
  // again so the shared settings are left as they were.
  GetAuctionGridHooks().BlockSeller = nullptr;
  CopyItemText(mine[1]->Seller, "grid_blocked_seller");
  ASSERT_EQ(GetAppSettings().FindBlockedSeller("grid_blocked_seller"), nullptr);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_BLOCK_SELLER, 0);
  CBlockedSeller* added = GetAppSettings().FindBlockedSeller("grid_blocked_seller");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(GetAppSettings().DeleteBlockedSeller(added), 1);
  // A group entry puts the selection into the group; "No bid group" out.
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, 36864 + 7, 0);
  // Id 36864 + 7 puts only the selected auction into group 7; the unselected mine[0] stays at 0.
  EXPECT_EQ(mine[1]->GroupId, 7);
  EXPECT_EQ(mine[0]->GroupId, 0);
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_NO_GROUP, 0);
  EXPECT_EQ(mine[1]->GroupId, 0);
  // Cancel pending bid(s).
  mine[1]->SnipeKind = kSnipeAtBidTime;
  mine[1]->MaxBid = 500;
  mine[1]->State = kStatePending;
  ::SendMessageA(grid.m_hWnd, WM_COMMAND, ID_CMD_CANCEL_BID, 0);
  EXPECT_EQ(mine[1]->SnipeKind, kSnipeNone);
  // Ids the grid does not know are left to others.
  EXPECT_FALSE(CAuctionGridCtrl::IsGridMenuCommand(ID_CMD_ABOUT));
  EXPECT_TRUE(CAuctionGridCtrl::IsGridMenuCommand(ID_CMD_REFRESH_ITEMS));
}

// Initialising the grid registers it and its hidden alert window with the alert engine.
TEST_F(AuctionGridCommandsTest, AlertWindowIsRegisteredAndAlertsReachIt) {
  Make(2);
  Init();
  CAlertManager& alerts = GetAlertManager();
  ASSERT_NE(grid.AlertMessages(), nullptr);
  EXPECT_EQ(alerts.GetGridWindow(), grid.m_hWnd);
  EXPECT_EQ(alerts.GetAlertWindow(), grid.AlertMessages()->m_hWnd);
  EXPECT_FALSE(::IsWindowVisible(grid.AlertMessages()->m_hWnd));
  // ShowAlertWindow is set to 0 here and is restored by TearDown with the other options.
  GetAppSettings().ShowAlertWindow = 0;
  // A won auction's pending alert, raised when its refresh result arrives:
  // the alert window gets its line.
  CAlertSettings& global = GetGlobalAlertSettings();
  const CAlertSettings savedGlobal = global;
  // The global alert settings are changed for this step only and copied back once the line has
  // been checked.
  global.Masks[1] = 0x11;
  mine[0]->State = kStateWon;
  mine[0]->PendingAlert = 1;
  RequestOutcome outcome;
  outcome.Auction = mine[0];
  CUiMessage message;
  // Passing the won auction's request result to the grid clears its pending alert at once. The
  // alert window's line arrives later, so the test pumps messages for up to 5 s until it appears.
  SendUiMessage(&message, grid.m_hWnd, kUiRequestDone, &outcome, 0);
  EXPECT_EQ(mine[0]->PendingAlert, 0);
  ASSERT_TRUE(PumpUntil([&] { return grid.AlertMessages()->List().GetItemIdAt(0) != -1; }, 5000));
  const std::string line =
      grid.AlertMessages()->List().GetItemText(grid.AlertMessages()->List().GetItemIdAt(0));
  EXPECT_NE(line.find("Alert - auction won"), std::string::npos) << line;
  EXPECT_NE(line.find("400000"), std::string::npos) << line;
  EXPECT_EQ(grid.AlertMessages()->GetItemAuction(grid.AlertMessages()->List().GetItemIdAt(0)), mine[0]);
  global = savedGlobal;
  // The alert window's "Bid" (code 74 with the item number) bids on that
  // auction; a number the list does not hold is ignored.
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 74, reinterpret_cast<LPARAM>(mine[1]->ItemNumber));
  ASSERT_EQ(g_hookCommands.size(), 1u);
  EXPECT_EQ(g_hookCommands[0].first, kGridCmdBid);
  EXPECT_EQ(g_hookCommands[0].second, mine[1]);
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 74, reinterpret_cast<LPARAM>("999999999"));
  // The unknown number added no command.
  EXPECT_EQ(g_hookCommands.size(), 1u);
  // The window goes with the grid, and the alert engine forgets both.
  HWND alertWindow = grid.AlertMessages()->m_hWnd;
  // Destroying the grid also destroys its alert window and clears both handles in the alert
  // engine.
  grid.DestroyWindow();
  EXPECT_FALSE(::IsWindow(alertWindow));
  EXPECT_EQ(alerts.GetGridWindow(), nullptr);
  EXPECT_EQ(alerts.GetAlertWindow(), nullptr);
}

namespace {

// Closes the first modal dialog that opens (Cancel) and keeps its caption.
struct DialogCloser {
  static std::string caption;
  // Looks among this thread's windows for a visible standard dialog (class "#32770"). It keeps the
  // dialog's caption and posts Cancel to it; returning FALSE stops the search.
  static BOOL CALLBACK Find(HWND window, LPARAM) {
    char cls[32] = {};
    ::GetClassNameA(window, cls, sizeof(cls));
    if (std::string(cls) != "#32770" || !::IsWindowVisible(window)) return TRUE;
    char text[128] = {};
    ::GetWindowTextA(window, text, sizeof(text));
    caption = text;
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
  }
  // A thread timer with no window still runs inside the dialog's modal loop. It searches only
  // until a caption has been kept.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (caption.empty()) ::EnumThreadWindows(::GetCurrentThreadId(), &Find, 0);
  }
  // The caption of the dialog that run() opened, empty when none did.
  template <class Run>
  static std::string Around(Run run) {
    // The caption is cleared first so that an empty result means no dialog opened. run() returns
    // once the posted Cancel ends the dialog.
    caption.clear();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &OnTimer);
    run();
    ::KillTimer(nullptr, timer);
    return caption;
  }
};
std::string DialogCloser::caption;

// Builds an activation record for a row, column and hit flags and passes it to the grid's own
// OnItemActivate.
class ActivatingGrid : public TestGrid {
public:
  int Activate(int row, int column, UINT hitFlags) {
    NMGRID record = {};
    // The notification code -2050 is the one this test gives every activation.
    record.hdr.code = static_cast<UINT>(-2050);
    record.row = row;
    record.column = column;
    record.hitFlags = hitFlags;
    return OnItemActivate(&record);
  }
};

}  // namespace

// Grid codes act on the selection. Code 61 asks before deleting, and the No answer keeps all three
// rows. Code 67 cancels the snipes of the list its lParam points to, and code 75 those of the
// selection.
TEST_F(AuctionGridCommandsTest, GridCodesAndCellActivationsAct) {
  Make(3);
  Init();
  Select({1});
  // 61: delete the selection, after the question.
  Questions::answer = IDNO;
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 61, 0);
  ASSERT_EQ(Questions::texts.size(), 1u);
  EXPECT_EQ(grid.GetItemCount(), 3);
  // 67 and 75: cancel pending bids (of a list, of the selection).
  for (CAuctionItem* a : mine) {
    a->SnipeKind = kSnipeAtBidTime;
    a->MaxBid = 700;
    a->State = kStatePending;
  }
  // A non-owning list holding only mine[0], so only its snipe is cancelled.
  CObjectList first(false);
  first.Add(mine[0]);
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 67, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(mine[0]->SnipeKind, kSnipeNone);
  EXPECT_EQ(mine[1]->SnipeKind, kSnipeAtBidTime);
  ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 75, 0);
  EXPECT_EQ(mine[1]->SnipeKind, kSnipeNone);
  EXPECT_EQ(mine[2]->SnipeKind, kSnipeAtBidTime);
  // 73 and 76: the flag and note dialogs for the selection.
  EXPECT_EQ(DialogCloser::Around([&] { ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 73, 0); }), "Flag");
  // Code 76 must open some dialog; only its caption being non-empty is checked.
  EXPECT_FALSE(DialogCloser::Around([&] { ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 76, 0); }).empty());
  // Nothing selected: the codes do nothing.
  grid.ClearSelection();
  // With nothing selected, code 73 opens no dialog, so no caption is kept.
  EXPECT_EQ(DialogCloser::Around([&] { ::SendMessageA(grid.m_hWnd, WM_GRID_COMMAND, 73, 0); }), "");
}

// Uses its own auction set and no notify window, without the fixture. With one row selected,
// activating a cell opens a page or bids through the hooks according to the column.
TEST(AuctionGridActivation, CellsOpenPagesAndBid) {
  EnsureGridTestLocks();
  RecordingPort port;
  AuctionSet set;
  set.Add(MakeAuction("420000", "Lens"));
  CopyItemText(set.At(0)->Seller, "camera_shop");
  CWnd host;
  CWnd::CreateArgs a;
  a.style = WS_POPUP | WS_VISIBLE;
  a.cx = 600;
  a.cy = 300;
  ASSERT_TRUE(host.Create(a));
  ActivatingGrid grid;
  RECT rc = {0, 0, 600, 300};
  ASSERT_TRUE(grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND, rc, host.m_hWnd, 1));
  CGridColumnSet columns;
  // The notify window is null here, unlike in the fixture.
  grid.InitAuctionGrid(nullptr, nullptr, &set.list, &columns);
  ViewRecord all;
  all.Mask = ViewRecord::kViewValid;
  all.ViewId = kViewAll;
  grid.ApplyView(all);
  g_pages.clear();
  g_hookCommands.clear();
  GetAuctionGridHooks().OpenPage = [](const CAuctionItem* auction, int kind, int newWindow) {
    g_pages.push_back({auction->ItemNumber, kind, newWindow});
    return 33;
  };
  GetAuctionGridHooks().RunCommand = [](CAuctionGridCtrl&, int command, CAuctionItem* auction) {
    g_hookCommands.push_back({command, auction});
    return 1;
  };
  // Nothing selected: nothing happens.
  grid.Activate(0, kColItemNumber, 0);
  EXPECT_TRUE(g_pages.empty());
  // Activation did nothing while no row was selected; from here on row 0 is selected.
  grid.SelectItem(0, false, false);
  struct Case {
    int column;
    int pageKind;  // -1: a bid
  };
  for (const Case& c : {Case{kColItemNumber, kPageItem}, Case{kColBids, kPageBidHistory},
                        Case{kColQuantity, kPageBidHistory}, Case{kColHighBidder, kPageBidHistory},
                        Case{kColSold, kPageBidHistory}, Case{kColSeller, kPageSellerItems},
                        Case{kColHighBid, -1}, Case{kColTitle, -1}, Case{kColEndDate, -1}}) {
    SCOPED_TRACE(c.column);
    g_pages.clear();
    g_hookCommands.clear();
    grid.Activate(0, c.column, 0);
    // Page columns open exactly one page and run no command. The other columns open no page and
    // bid on the one auction.
    if (c.pageKind >= 0) {
      ASSERT_EQ(g_pages.size(), 1u);
      EXPECT_EQ(g_pages[0].kind, c.pageKind);
      EXPECT_TRUE(g_hookCommands.empty());
    } else {
      EXPECT_TRUE(g_pages.empty());
      ASSERT_EQ(g_hookCommands.size(), 1u);
      EXPECT_EQ(g_hookCommands[0].first, kGridCmdBid);
      EXPECT_EQ(g_hookCommands[0].second, set.At(0));
    }
  }
  // The hooks are global, so they are reset before the test ends.
  GetAuctionGridHooks() = AuctionGridHooks();
  grid.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(AuctionGridCommandsTest, EnterOnOneRowOpensTheItemDialog) {
  Make(2);
  Init();
  // With no RunCommand hook, Enter falls through to the grid's own item dialog.
  GetAuctionGridHooks().RunCommand = nullptr;
  Select({1});
  const std::string caption =
      DialogCloser::Around([&] { ::SendMessageA(grid.m_hWnd, WM_KEYDOWN, VK_RETURN, 0); });
  // rfind at position 0 checks that the caption starts with "Item # 400001", the selected row's
  // number.
  EXPECT_EQ(caption.rfind("Item # 400001", 0), 0u) << caption;
}
