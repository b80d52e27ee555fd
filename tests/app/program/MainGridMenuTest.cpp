// The main window's auction and edit menu entries that the auction grid
// carries out: forwarded to the grid as they are, the "Auction" menu marked
// for the grid's selection, and "View Messages" showing the grid's alert
// window.
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "tests/app/program/MainWindowFixture.h"

// Each id, including the three computed from base ids, must reach the grid exactly once as
// WM_COMMAND, with the id in the low word of wParam.
TEST_F(MainWindowTest, GridMenuEntriesReachTheGridAsTheyAre) {
  Open();
  for (UINT id : {static_cast<UINT>(ID_CMD_COPY_NUMBERS), static_cast<UINT>(ID_CMD_SELECT_ALL),
                  static_cast<UINT>(ID_CMD_FLAG), static_cast<UINT>(ID_CMD_STATUS_WON),
                  static_cast<UINT>(ID_CMD_OPEN_PAGES), static_cast<UINT>(ID_CMD_BID_MINIMUM), 32868u + 3,
                  32968u + 1, 36864u + 2}) {
    SCOPED_TRACE(id);
    gridMessages.clear();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, id, 0);
    ASSERT_EQ(gridMessages.size(), 1u);
    EXPECT_EQ(gridMessages[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(gridMessages[0].wParam), id);
  }
  // The main window's own commands stay its own.
  gridMessages.clear();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_SAVE, 0);
  // Save is handled by the main window itself and sends nothing to the grid.
  EXPECT_TRUE(gridMessages.empty());
}

TEST_F(MainWindowTest, AuctionMenuIsMarkedForTheGridsSelectionAndMessagesShowsTheAlertWindow) {
  realGrid = true;
  Open();
  AddAuction("430001", kStateClosed);
  // One closed and one pending auction give the two states the menu is checked against.
  AddAuction("430002", kStatePending, 30, 3600);
  CAuctionGridCtrl& grid = dlg->Grid();
  ASSERT_NE(grid.m_hWnd, nullptr);
  ViewRecord all;
  all.Mask = ViewRecord::kViewValid | ViewRecord::kListingValid;
  all.ViewId = kViewAll;
  // The all-auctions view, so both rows are listed whatever view was selected before.
  grid.ApplyView(all);
  ASSERT_EQ(grid.GetItemCount(), 2);
  // Row order is not fixed, so the closed row is found by its state and the pending one is the
  // other.
  const int closedRow = grid.GetRowAuction(0)->State == kStateClosed ? 0 : 1;
  HMENU resource = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDM_AUCTION));
  HMENU menu = ::GetSubMenu(resource, 0);
  const auto grayed = [&](UINT id) { return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  grid.SelectItem(closedRow, false, false);
  dlg->UpdateMenuItemStates(menu, IDM_AUCTION);
  // With the closed auction selected, bid and cancel-bid are grayed while copying numbers stays
  // enabled.
  EXPECT_TRUE(grayed(ID_CMD_BID));
  EXPECT_TRUE(grayed(ID_CMD_CANCEL_BID));
  EXPECT_FALSE(grayed(ID_CMD_COPY_NUMBERS));
  grid.SelectItem(1 - closedRow, false, false);
  dlg->UpdateMenuItemStates(menu, IDM_AUCTION);
  // Selecting the pending auction enables both again.
  EXPECT_FALSE(grayed(ID_CMD_BID));
  EXPECT_FALSE(grayed(ID_CMD_CANCEL_BID));
  ::DestroyMenu(resource);

  ASSERT_NE(grid.AlertMessages(), nullptr);
  // The alert window exists but stays hidden until View Messages shows it; it is hidden again
  // afterwards so later tests start with it closed.
  EXPECT_FALSE(::IsWindowVisible(grid.AlertMessages()->m_hWnd));
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MESSAGES, 0);
  EXPECT_TRUE(::IsWindowVisible(grid.AlertMessages()->m_hWnd));
  ::ShowWindow(grid.AlertMessages()->m_hWnd, SW_HIDE);
}
