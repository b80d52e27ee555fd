// When the bid thread opens its connection ahead of a bid: a few seconds
// before the bid time, once per auction, the latest note winning; a bid too
// close for it is not noted.
#include <gtest/gtest.h>

#include "engine/workers/BidConnectionCheck.h"

namespace {
class BidConnectionCheckTest : public ::testing::Test {
protected:
  void SetUp() override { BidConnectionCheck::Clear(); }
  void TearDown() override { BidConnectionCheck::Clear(); }
};
}  // namespace

TEST_F(BidConnectionCheckTest, TheWaitEndsAtTheMomentBeforeTheBid) {
  struct Case {
    const char* name;
    long long msUntilBid;
    bool noted;
  };
  const Case cases[] = {
      {"forty seconds ahead", 40000, true},
      {"just far enough", BidConnectionCheck::kAheadMs + 1500, true},
      {"too close to the bid", BidConnectionCheck::kAheadMs + 500, false},
      {"bid time passed", -2000, false},
      {"more than a day ahead", 2LL * 86400000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BidConnectionCheck::Clear();
    BidConnectionCheck::Note("100", "https://offer.ebay.com/ws/eBayISAPI.dll", c.msUntilBid);
    const DWORD wait = BidConnectionCheck::WaitLimit(600000);
    if (c.noted) {
      const long long expected = c.msUntilBid - BidConnectionCheck::kAheadMs;
      EXPECT_LE(static_cast<long long>(wait), expected);
      EXPECT_GE(static_cast<long long>(wait), expected - 1000);
    } else {
      EXPECT_EQ(wait, 600000u);
    }
    EXPECT_TRUE(BidConnectionCheck::TakeDue().empty());
  }
}

TEST_F(BidConnectionCheckTest, EachAuctionIsNotedOnceAndTakenWhenDue) {
  BidConnectionCheck::Note("100", "https://offer.ebay.com/a", BidConnectionCheck::kAheadMs + 1200);
  BidConnectionCheck::Note("200", "https://offer.ebay.com/b", 60000);
  // The newer note of the same auction replaces the older one.
  BidConnectionCheck::Note("100", "https://offer.ebay.co.uk/a", BidConnectionCheck::kAheadMs + 1100);
  EXPECT_LE(BidConnectionCheck::WaitLimit(10000), 1100u);
  ::Sleep(1300);
  EXPECT_EQ(BidConnectionCheck::WaitLimit(10000), 0u);
  const std::vector<BidConnectionCheck::Entry> due = BidConnectionCheck::TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].itemNumber, "100");
  EXPECT_EQ(due[0].url, "https://offer.ebay.co.uk/a");
  EXPECT_TRUE(BidConnectionCheck::TakeDue().empty());
  EXPECT_GT(BidConnectionCheck::WaitLimit(100000), 50000u);
}
