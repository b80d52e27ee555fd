// A move to another file that was made, but whose auctions could not be
// taken out of this file afterwards: the user is told that they are in both
// files, whatever kept them here.
#include <memory>
#include <string>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "resources/resource.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"

TEST_F(MainWindowTest, MoveMadeWhileTheAuctionsAreBusySaysTheyStayInBothFiles) {
  realGrid = true;
  Open();
  CAuctionItem* moved = AddAuction("490000000801", kStateOpen);
  ::SendMessageA(dlg->GetGridWindow(), WM_GRID_COMMAND, kGridReload, 0);
  ASSERT_GE(dlg->Grid().SelectAuction(moved), 0);
  // The other file has them; another thread holds the auction data from
  // then on, past the window's wait for it.
  std::unique_ptr<HeldLock> busy;
  dlg->Seams.MoveAuctionsToFile = [&](const std::vector<std::string>&, HWND) {
    busy = std::make_unique<HeldLock>(kLockData);
    return kMoveDone;
  };
  // The hold ends once the user is told.
  bool heldWhenTold = false;
  dlg->Seams.MessageBox = [&](HWND, const char* text, const char*, UINT) {
    boxes.push_back(text);
    heldWhenTold = busy != nullptr && busy->Held() && !busy->LetGo();
    if (busy != nullptr) busy->Release();
    return IDOK;
  };
  boxes.clear();
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_MOVE_TO_FILE, 0);
  ASSERT_NE(busy, nullptr);
  busy->Release();
  Pump();
  EXPECT_TRUE(heldWhenTold || boxes.empty());
  ASSERT_EQ(boxes.size(), 1u) << "the user was not told";
  EXPECT_NE(boxes[0].find("moved to the other file, but they were not taken out of this one"),
            std::string::npos)
      << boxes[0];
  EXPECT_NE(boxes[0].find("both files"), std::string::npos) << boxes[0];
  EXPECT_GE(ListedOf(GetAuctionList()).IndexOf(moved), 0);
}
