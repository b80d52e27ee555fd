// The least acceptable bid of an auction: its price while nobody has bid,
// else the price plus the increment of its currency's ladder, at and around
// each ladder's step edges.
#include <gtest/gtest.h>

#include <string>

#include "framework/Win.h"
#include "auctions/AuctionItem.h"
#include "site/BidIncrements.h"
#include "site/Currency.h"
#include "base/SyncObjects.h"
#include "tests/support/TestDataRoot.h"

namespace {

struct IncrementCase {
  int currencyId;
  int priceCents;
  int incrementCents;
};

const IncrementCase kCases[] = {
    // US dollar: strict bounds, so exactly 1.00 is on the next step.
    IncrementCase{1, 99, 5}, IncrementCase{1, 100, 25}, IncrementCase{1, 499, 25}, IncrementCase{1, 500, 50},
    IncrementCase{1, 2499, 50}, IncrementCase{1, 2500, 100}, IncrementCase{1, 9999, 100},
    IncrementCase{1, 10000, 250}, IncrementCase{1, 25000, 500}, IncrementCase{1, 50000, 1000},
    IncrementCase{1, 100000, 2500}, IncrementCase{1, 250000, 5000}, IncrementCase{1, 499999, 5000},
    IncrementCase{1, 500000, 10000},
    // The other currencies of the dollar ladder, and the zloty.
    IncrementCase{3, 100, 25}, IncrementCase{6, 99, 5}, IncrementCase{8, 2500, 100},
    IncrementCase{9, 500000, 10000}, IncrementCase{17, 9999, 100},
    // Pound.
    IncrementCase{2, 99, 5}, IncrementCase{2, 100, 20}, IncrementCase{2, 1499, 50},
    IncrementCase{2, 1500, 100}, IncrementCase{2, 6000, 200}, IncrementCase{2, 15000, 500},
    IncrementCase{2, 30000, 1000}, IncrementCase{2, 60000, 2000}, IncrementCase{2, 150000, 5000},
    IncrementCase{2, 300000, 10000},
    // Euro and Swiss franc.
    IncrementCase{4, 4999, 50}, IncrementCase{4, 5000, 100}, IncrementCase{5, 50000, 500},
    IncrementCase{5, 100000, 1000}, IncrementCase{4, 500000, 5000},
    // Rupee: whole units.
    IncrementCase{7, 9999, 2500}, IncrementCase{7, 10000, 5000}, IncrementCase{7, 9999999, 75000},
    IncrementCase{7, 10000000, 200000},
    // Yuan: inclusive bounds, so exactly 40 stays on the first step.
    IncrementCase{10, 4000, 100}, IncrementCase{10, 4001, 500}, IncrementCase{10, 20000, 500},
    IncrementCase{10, 1000000, 10000}, IncrementCase{10, 1000001, 20000},
    // Yen: inclusive bounds.
    IncrementCase{11, 12000, 500}, IncrementCase{11, 12001, 3000}, IncrementCase{11, 60000000, 750000},
    IncrementCase{11, 60000001, 1200000},
    // Hong Kong dollar (both ids).
    IncrementCase{12, 499, 10}, IncrementCase{12, 500, 20}, IncrementCase{18, 1000000, 10000},
    IncrementCase{18, 999999, 5000},
    // New Taiwan dollar: inclusive bounds.
    IncrementCase{15, 50000, 1500}, IncrementCase{15, 50001, 3000}, IncrementCase{15, 2500001, 20000},
    // No ladder: a tenth of the price.
    IncrementCase{0, 1000, 100}, IncrementCase{13, 12345, 1235}, IncrementCase{14, 5, 1},
    IncrementCase{16, 2000, 200}, IncrementCase{19, 100, 10}, IncrementCase{20, 100, 10},
    IncrementCase{21, 100, 10}, IncrementCase{99, 100, 10}};

TEST(BidIncrementTest, IncrementAtAndAroundEachStepEdge) {
  for (const IncrementCase& c : kCases)
    EXPECT_EQ(GetBidIncrement(c.currencyId, c.priceCents), c.incrementCents)
        << "currency " << c.currencyId << " price " << c.priceCents;
}

class MinimumBidTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};

TEST_F(MinimumBidTest, WithoutBidsThePriceItselfWhateverTheCurrency) {
  for (int id : {1, 2, 7, 11, 13}) {
    CAuctionItem item;
    item.Currency = FindCurrency(id);
    item.CurrentPrice = 1234;
    EXPECT_EQ(item.GetMinimumBid(1), 1234) << id;
  }
}

TEST_F(MinimumBidTest, WithBidsThePricePlusTheIncrement) {
  CAuctionItem item;
  item.Currency = FindCurrency(1);
  item.CurrentPrice = 100;
  item.BidCount = 3;
  EXPECT_EQ(item.GetMinimumBid(1), 125);
  item.Currency = FindCurrency(10);
  item.CurrentPrice = 4000;
  EXPECT_EQ(item.GetMinimumBid(0), 4100);
}

}  // namespace
