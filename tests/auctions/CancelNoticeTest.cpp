// A worker that holds lock #1 and derives an auction's state may cancel other
// snipes on the way (a won auction fills its group, an outcome decides a
// condition). The cancel's notices must reach the grid without the worker
// waiting for the grid's thread, which may itself be waiting for lock #1.
#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/MessageWindow.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/ItemState.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/MessagePump.h"

namespace {

class CancelNoticeTest : public AuctionListFixture {};

enum Outcome : int { kWinFillsGroup, kWinDecidesCondition };

TEST_F(CancelNoticeTest, CancelUnderTheCallersLockOnlyPostsToTheGrid) {
  const std::pair<const char*, Outcome> cases[] = {
      {"won auction fills its group", kWinFillsGroup},
      {"won auction decides a condition", kWinDecidesCondition},
  };
  for (const auto& [name, outcome] : cases) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    std::vector<std::pair<UINT, int>> received;  // message and code, as handled
    CMessageWindow grid([&](UINT msg, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
      if (msg != WM_UI_MESSAGE && msg != WM_AUCTION_NOTIFY) return 0;
      *handled = true;
      received.emplace_back(msg, static_cast<int>(wp));
      if (msg == WM_UI_MESSAGE) ReleaseUiMessage(reinterpret_cast<CUiMessage*>(lp));
      return 0;
    });
    ASSERT_TRUE(grid.Create());
    m_list->NoticeWindow = grid.m_hWnd;

    const int groupId = outcome == kWinFillsGroup ? AddGroup(1)->GroupId : 0;
    CAuctionItem* winner = AddAuction("340000000001", kStatePending, 10, groupId);
    CopyItemText(winner->BidUserId, "buyer");
    CopyItemText(winner->HighBidder, "buyer");
    CAuctionItem* snipe = AddAuction("340000000002", kStatePending, 20, groupId);
    if (outcome == kWinDecidesCondition) {
      snipe->ConditionType = 2;  // bid only if the winner's auction was lost
      CopyItemText(snipe->ConditionItem, winner->ItemNumber);
    }

    std::atomic<bool> done{false};
    std::thread worker([&] {
      // The accounts before lock #1, as every caller that holds it reads them.
      const OwnAccounts own = ReadOwnAccounts();
      if (AcquireLock(kLockData)) {
        DeriveItemState(winner, own, 0, 0, kStateClosed, 0, 0);
        ReleaseLock(kLockData);
      }
      done = true;
    });
    // Not pumping: a notice sent to the grid would keep the worker waiting
    // here until the wait gives up.
    const DWORD start = ::GetTickCount();
    while (!done && ::GetTickCount() - start < 10000) ::Sleep(10);
    const bool finishedUnaided = done;
    PumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(finishedUnaided);

    EXPECT_EQ(PlainState(winner->State), kStateWon);
    EXPECT_EQ(snipe->SnipeKind, kSnipeNone);
    PumpUntil([] { return false; }, 100);  // the posted notices
    const std::pair<UINT, int> cancelled{WM_UI_MESSAGE, kUiSnipeCancelled};
    const std::pair<UINT, int> redraw{WM_AUCTION_NOTIFY, kNotifyRedrawRows};
    EXPECT_NE(std::find(received.begin(), received.end(), cancelled), received.end());
    EXPECT_NE(std::find(received.begin(), received.end(), redraw), received.end());
    m_list->NoticeWindow = nullptr;
  }
}

}  // namespace
