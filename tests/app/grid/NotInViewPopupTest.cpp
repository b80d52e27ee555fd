// The not-in-view popup over a real grid: an auction in view is selected
// without a popup, one outside shows the topmost popup at the point, a click
// sends code 72 to the main window and then code 56 to the grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/AuctionGridCtrl.h"
#include "app/grid/NotInViewPopup.h"
#include "base/UiMessage.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/MessagePump.h"

namespace {

// One log shared by the main window, the grid and the tests, so messages from both windows can be
// checked in the order they arrived. It is static, so it outlives each test: SetUp clears it, and
// tests clear it again just before the action they check.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A bare popup owner for the grid. It logs each UI message code it receives (the wParam) as "main
// N" and answers 0 without passing the message on.
class MainWindow : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    a.cx = a.cy = 40;
    return Create(a);
  }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE) {
      Journal().push_back("main " + std::to_string(static_cast<int>(wp)));
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

// Logs only the select-auction code together with its item text, using an empty string when the
// data is null. It still hands every code to the real grid, so the selection actually happens.
class JournalGrid : public CAuctionGridCtrl {
protected:
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override {
    if (code == kUiSelectAuction)
      Journal().push_back("grid 56 " + std::string(data != nullptr ? static_cast<const char*>(data) : ""));
    return CAuctionGridCtrl::OnUiMessage(code, data, message);
  }
};

class NotInViewPopupTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    Journal().clear();
    // The first auction is open and falls inside the open view applied below. The second is closed
    // and so lies outside it; these two decide which branch ShowNotInViewPopup takes.
    set.Add(MakeAuction("111111", "open one"));
    set.Add(MakeAuction("222222", "closed one", kStateClosed));
    ASSERT_TRUE(main.Make());
    RECT rc = {0, 0, 400, 300};
    CreateArgs a;
    ASSERT_TRUE(grid.Create(WS_POPUP | GS_ONDEMAND, rc, main.m_hWnd, 0));
    // Registers the grid with the module-wide accessor so the popup functions can find it.
    // TearDown resets it to null before the grid window is destroyed.
    SetAuctionGrid(&grid);
    grid.InitAuctionGrid(main.m_hWnd, nullptr, &set.list, &columns);
    ViewRecord open;
    open.Mask = ViewRecord::kViewValid;
    open.ViewId = kViewOpen;
    grid.ApplyView(open);
    // Clearing the log here drops whatever the grid sent while it was created and while the view
    // was applied.
    Journal().clear();
  }
  void TearDown() override {
    // The popup comes from a global accessor and is shared by all the tests. It is destroyed here
    // so that no test starts with an earlier test's window.
    GetNotInViewPopup().DestroyWindow();
    SetAuctionGrid(nullptr);
    grid.DestroyWindow();
    main.DestroyWindow();
  }
  using CreateArgs = CWnd::CreateArgs;
  AuctionSet set;
  CGridColumnSet columns;
  MainWindow main;
  JournalGrid grid;
};

bool IsTopmost(HWND hwnd) {
  return (::GetWindowLongPtrA(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

}  // namespace

TEST_F(NotInViewPopupTest, AnAuctionInViewIsSelectedAndNoPopupShows) {
  // An item in view returns 0 and selects its row (row 0 here) instead of creating a popup.
  EXPECT_EQ(ShowNotInViewPopup(100, 100, "111111", 0, 1), 0);
  EXPECT_EQ(grid.GetFirstSelectedItem(), 0);
  EXPECT_FALSE(GetNotInViewPopup().IsWindow() && GetNotInViewPopup().IsWindowVisible());
}

TEST_F(NotInViewPopupTest, OneOutsideTheViewShowsTheTopmostPopupAtThePoint) {
  // An item outside the view returns -1. The popup is placed at the given screen point and keeps
  // the item number and the value 5.
  EXPECT_EQ(ShowNotInViewPopup(120, 130, "222222", 5, 1), -1);
  CNotInViewPopup& popup = GetNotInViewPopup();
  ASSERT_TRUE(popup.IsWindow());
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_TRUE(IsTopmost(popup.m_hWnd));
  RECT rc;
  popup.GetWindowRect(&rc);
  EXPECT_EQ(rc.left, 120);
  EXPECT_EQ(rc.top, 130);
  EXPECT_STREQ(popup.GetItemNumber(), "222222");
  EXPECT_EQ(popup.GetValue(), 5);
  // Without the show flag nothing appears.
  popup.DestroyWindow();
  // With the show flag at 0 the call still returns -1, but no window is created.
  EXPECT_EQ(ShowNotInViewPopup(120, 130, "222222", 5, 0), -1);
  EXPECT_FALSE(popup.IsWindow());
}

TEST_F(NotInViewPopupTest, ASecondRequestMovesTheSamePopup) {
  ShowNotInViewPopup(120, 130, "222222", 0, 1);
  HWND first = GetNotInViewPopup().m_hWnd;
  // The second call reuses the same window handle and replaces both its position and its number.
  // The number "333333" does not have to be in the auction set.
  ShowNotInViewPopup(300, 310, "333333", 0, 1);
  EXPECT_EQ(GetNotInViewPopup().m_hWnd, first);
  RECT rc;
  GetNotInViewPopup().GetWindowRect(&rc);
  EXPECT_EQ(rc.left, 300);
  EXPECT_EQ(rc.top, 310);
  EXPECT_STREQ(GetNotInViewPopup().GetItemNumber(), "333333");
}

TEST_F(NotInViewPopupTest, AClickSendsSeventyTwoThenFiftySix) {
  ShowNotInViewPopup(120, 130, "222222", 0, 1);
  Journal().clear();
  // A button-up inside the popup counts as a click. The main window must log its code before the
  // grid logs the selection of the popup's item.
  GetNotInViewPopup().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(Journal().size(), 2u);
  EXPECT_EQ(Journal()[0], "main 72");
  EXPECT_EQ(Journal()[1], "grid 56 222222");
  // After a click the popup destroys itself.
  EXPECT_FALSE(GetNotInViewPopup().IsWindow());
}

TEST_F(NotInViewPopupTest, TheCloseButtonClosesWithoutAction) {
  ShowNotInViewPopup(120, 130, "222222", 0, 1);
  Journal().clear();
  // The close button is handled like IDCANCEL. It sends nothing to either window and still
  // destroys the popup.
  GetNotInViewPopup().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(Journal().empty());
  EXPECT_FALSE(GetNotInViewPopup().IsWindow());
}

TEST_F(NotInViewPopupTest, ALongItemNumberIsCutToThirtyOne) {
  const std::string forty(40, '9');
  // Forty '9's are passed in, and the stored item number keeps only the first 31 of them.
  ShowNotInViewPopup(10, 10, forty.c_str(), 0, 1);
  EXPECT_EQ(std::string(GetNotInViewPopup().GetItemNumber()), std::string(31, '9'));
}
