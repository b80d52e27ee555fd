// The main window after the auction list was loaded anew (File > Restore,
// the old version's file at first run): the list's reload notice (code 43)
// and the views pane's reset (code 72) make the grid read its rows from the
// list again, so it never shows the retired records.
#include <string>
#include <vector>

#include "auctions/AuctionList.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/AuctionListAccess.h"

namespace {
std::vector<std::string> RowNumbers(CAuctionGridCtrl& grid) {
  std::vector<std::string> numbers;
  for (int row = 0; row < grid.GetItemCount(); ++row)
    if (const CAuctionItem* auction = grid.GetRowAuction(row)) numbers.emplace_back(auction->ItemNumber);
  return numbers;
}
}  // namespace

TEST_F(MainWindowTest, ReloadNoticeMakesTheGridShowTheNewListInsteadOfTheRetiredOne) {
  struct Case {
    const char* how;
    bool fromTheList;  // the list's own notice, else the views pane's code 72
  };
  for (const Case& c : {Case{"code 43 from the list", true}, Case{"code 72", false}}) {
    SCOPED_TRACE(c.how);
    // The window saved its list when it closed: start from none again.
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    ForgetAuctionFile();
    realGrid = true;
    Open();
    AddAuction("440001", kStateOpen);
    AddAuction("440002", kStateOpen);
    CAuctionGridCtrl& grid = dlg->Grid();
    ViewRecord all;
    all.Mask = ViewRecord::kViewValid | ViewRecord::kListingValid;
    all.ViewId = kViewAll;
    grid.ApplyView(all);
    ASSERT_EQ(grid.GetItemCount(), 2);

    // The list is loaded anew: the old records are retired, one new one
    // comes.
    CAuctionList& list = GetAuctionList();
    EXPECT_TRUE(ClearCollection(list));
    AddAuction("440003", kStateOpen);
    if (c.fromTheList) {
      list.NotifyViewsReload();
    } else {
      CUiMessage message;
      SendUiMessageTo(&message, dlg->m_hWnd, 72, nullptr, 0);
    }
    Pump();
    EXPECT_EQ(RowNumbers(grid), std::vector<std::string>{"440003"});

    dlg->CloseProgram();
    Pump();
    dlg.reset();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
  }
}
