// The add's refresh that finds an auction's listing gone takes the auction
// out for good when it holds nothing of the user's: one that still held the
// user's snipe or Buy It Now is told in one line naming it, the amount and
// that it was not placed, as it leaves; any other leaves as quietly as
// before. A won auction stays.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// With the eBay clock set (without it no end is known to be ahead, and a
// snipe stays), as it was before the test.
class RemovedListingTest : public RecordLifetimeFixture {
public:
  void SetUp() override {
    RecordLifetimeFixture::SetUp();
    CEbayClock& clock = GetEbayClock();
    m_saved[0] = clock.SyncLocalTime;
    m_saved[1] = clock.SyncEbayTime;
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;
  }
  void TearDown() override {
    GetEbayClock().SyncLocalTime = m_saved[0];
    GetEbayClock().SyncEbayTime = m_saved[1];
    RecordLifetimeFixture::TearDown();
  }

private:
  CTime m_saved[2];
};
}  // namespace

TEST_F(RemovedListingTest, AGoneListingsSnipeIsToldOnceAndTheAuctionLeavesUnlessWon) {
  struct Case {
    const char* number;
    int state;
    int snipeKind;
    int maxBid;
    const char* told;  // null: nothing is said
    bool leaves;
  } cases[] = {
      {"880000101", kStatePending, kSnipeAtBidTime, 1600,
       "Snipe of $16.00 on 880000101 not placed: eBay no longer has this listing.", true},
      {"880000102", kStateOpen, kSnipeBuyItNow, 0,
       "Buy It Now of $25.00 on 880000102 not made: eBay no longer has this listing.", true},
      {"880000103", kStateOpen, kSnipeNone, 0, nullptr, true},
      {"880000104", kStateWon, kSnipeAtBidTime, 1600, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    CAuctionItem* auction = Listed(c.number, c.state);
    auction->SnipeKind = c.snipeKind;
    auction->MaxBid = c.maxBid;
    auction->BuyItNowPrice = 2500;
    ShowView(kViewAll);
    const int before = LogLinesWith(c.number);
    lifetime_test::RefreshFindsGone(grid.m_hWnd, auction);
    EXPECT_EQ(ListedOf(GetAuctionList()).IndexOf(auction) < 0, c.leaves);
    EXPECT_TRUE(RowsAreLive());
    if (c.told == nullptr) {
      EXPECT_EQ(LogLinesWith(c.number), before) << LogTextsWith(c.number);
      continue;
    }
    EXPECT_EQ(LogLinesWith(c.number), before + 1) << LogTextsWith(c.number);
    EXPECT_EQ(LogLinesWith(c.told), 1) << LogTextsWith(c.number);
  }
}

TEST_F(RemovedListingTest, TheRefreshsOwnResultCountsWhenAnotherRefreshStoredALaterOne) {
  // The refresh that found the listing gone told the grid while another
  // worker's refresh of the same auction (the page variant it was left on
  // answering 205) had already stored its own result.
  CAuctionItem* auction = Listed("880000105", kStatePending);
  auction->SnipeKind = kSnipeAtBidTime;
  auction->MaxBid = 1600;
  ShowView(kViewAll);
  lifetime_test::RefreshFindsGone(grid.m_hWnd, auction, 205);
  EXPECT_LT(ListedOf(GetAuctionList()).IndexOf(auction), 0) << "the auction is still listed";
  EXPECT_TRUE(RowsAreLive());
  EXPECT_EQ(LogLinesWith("Snipe of $16.00 on 880000105 not placed: eBay no longer has this listing."), 1)
      << LogTextsWith("880000105");
}
