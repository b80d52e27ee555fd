// The item details pane beside the real grid of the main window: it goes on
// showing its auction while other auctions leave the list, and it clears
// only when its own auction leaves.
#include <gtest/gtest.h>

#include <string>

#include "app/grid/AuctionGridCtrl.h"
#include "app/itemdialogs/AuctionPanelDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "resources/itemdetail_ids.h"
#include "resources/resource.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/AuctionListAccess.h"

TEST_F(MainWindowTest, DetailsPaneKeepsItsAuctionWhenAnotherLeaves) {
  realGrid = true;
  Open();
  CAuctionItem* shown = AddAuction("170000001101", kStateOpen);
  CopyItemText(shown->Title, "Ship's bell");
  CAuctionItem* gone = AddAuction("170000001102", kStateOpen);
  CAuctionItem* deleted = AddAuction("170000001103", kStateOpen);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_PANE_DETAILS, 0);
  Pump();
  CAuctionPanelDlg* pane = dlg->DetailPane();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(::IsWindowVisible(pane->m_hWnd));
  // Chosen in the grid, as a click does: the grid tells the main window,
  // which hands the selection to the pane.
  ASSERT_GE(dlg->Grid().SelectAuction(shown), 0);
  Pump();
  ASSERT_EQ(pane->GetShownAuction(), shown);
  auto showsBell = [&] {
    return pane->Label(IDC_INFO_TITLE)->GetHtmlText().find("Ship's bell") != std::string::npos;
  };
  ASSERT_TRUE(showsBell());

  // Another auction leaves for good (its listing is gone from the site),
  // then one the user deletes elsewhere: the pane keeps its auction, and
  // the grid keeps it selected.
  const struct {
    const char* way;
    CAuctionItem* auction;
  } others[] = {{"gone from the site", gone}, {"deleted", deleted}};
  for (const auto& other : others) {
    SCOPED_TRACE(other.way);
    if (other.auction == gone) {
      lifetime_test::RefreshFindsGone(dlg->GetGridWindow(), gone);
    } else {
      CObjectList one(deleted, false);
      EXPECT_TRUE(GetAuctionList().DeleteAuctions(0, nullptr, one, 0, 0, 0, 1).Done());
    }
    Pump();
    EXPECT_LT(ListedOf(GetAuctionList()).IndexOf(other.auction), 0);
    EXPECT_EQ(pane->GetShownAuction(), shown);
    EXPECT_TRUE(showsBell()) << pane->Label(IDC_INFO_TITLE)->GetHtmlText();
    EXPECT_EQ(dlg->Grid().GetRowAuction(-1), shown);
    EXPECT_GE(dlg->Grid().GetFirstSelectedItem(), 0);
  }

  // Its own auction leaves: the pane lets it go and clears.
  lifetime_test::RefreshFindsGone(dlg->GetGridWindow(), shown);
  Pump();
  EXPECT_EQ(pane->GetShownAuction(), nullptr);
  EXPECT_FALSE(showsBell());
}
