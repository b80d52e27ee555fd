// The auction record: its empty values, the setters that keep history and
// raise alerts, the high bidder, the closing of the end time, and the
// refresh and bid predicates.
#include <gtest/gtest.h>

#include <string>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "site/Currency.h"
#include "site/EbayClock.h"
#include "site/MoneyText.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "tests/support/TestDataRoot.h"

namespace {

class AuctionItemTest : public ::testing::Test {
protected:
  // Saves the two refresh settings the tests change. It creates the sync objects under a name
  // built from ".x" and the process id, so each test process gets its own set, and a nonzero
  // result stops the test before its body runs.
  void SetUp() override {
    UseTestDataRoot();
    saved = GetAppSettings().RefreshItemsOnStart;
    savedPeriod = GetAppSettings().AutoRefresh;
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  // Puts back the saved refresh settings, drops the clock's sync and its now source, and swaps the
  // model hooks for a default-built set before closing the sync objects, so no test leaves global
  // state for the next one.
  void TearDown() override {
    GetAppSettings().RefreshItemsOnStart = saved;
    EXPECT_TRUE(GetAppSettings().SetAutoRefresh(savedPeriod));
    GetEbayClock().Reset();
    GetEbayClock().SetNowSource(nullptr);
    GetAuctionModelHooks() = AuctionModelHooks();
    GetSyncObjects().CloseSyncObjects();
  }
  // Placeholders only: SetUp overwrites both from the settings before any test body runs.
  int saved = 1;
  int savedPeriod = 900;
};

// A default-built record is open for one item. Previous bid count and high bidder feedback of -1
// mark them unknown, the end time sits in the far future while the added and notice times stay
// unset, and its alert settings inherit.
TEST_F(AuctionItemTest, ResetGivesTheEmptyRecord) {
  CAuctionItem item;
  EXPECT_EQ(item.State, kStateOpen);
  EXPECT_EQ(item.Quantity, 1);
  EXPECT_EQ(item.BidQuantity, 1);
  EXPECT_EQ(item.PreviousBidCount, -1);
  EXPECT_EQ(item.HighBidderFeedback, -1);
  EXPECT_EQ(item.CheckBlocked, 1);
  EXPECT_EQ(item.GetCurrencyId(), 0);
  EXPECT_EQ(item.EndTime, TimeFarFuture.Get());
  EXPECT_EQ(item.AddedTime, TimeNotSet.Get());
  EXPECT_EQ(item.NoticeTime, TimeNotSet.Get());
  EXPECT_EQ(item.StatusFlags, 0);
  EXPECT_EQ(item.AlertSettings.Inherit, 1);
  EXPECT_STREQ(item.Title, "");
}

// Building with 1 marks the record newly added and due for refresh, and stamps its added and next
// refresh times.
TEST_F(AuctionItemTest, StampedRecordIsNewAndDueForRefresh) {
  GetAppSettings().RefreshItemsOnStart = 1;
  CAuctionItem item(1);
  EXPECT_EQ(item.StatusFlags, kStatusNewlyAdded | kStatusRefreshPending);
  EXPECT_TRUE(IsTimeSet(item.AddedTime));
  EXPECT_TRUE(IsTimeSet(item.NextRefreshTime));
  EXPECT_EQ(item.LastRefreshTime, TimeNotSet.Get());  // "RefreshItemsOnStart" is on
}

// With RefreshItemsOnStart on, a record built with 0 leaves NextRefreshTime unset. With it off and
// a 600 second period, the next refresh lands about 600 s ahead and the last refresh about 80 s
// back; the 2 s tolerance covers the clock ticking between construction and the check.
TEST_F(AuctionItemTest, RecordFromTheFileIsRefreshedAtOnceWhenAskedToAtStart) {
  GetAppSettings().RefreshItemsOnStart = 1;
  CAuctionItem read(0);
  EXPECT_EQ(read.NextRefreshTime, TimeNotSet.Get());
  GetAppSettings().RefreshItemsOnStart = 0;
  ASSERT_TRUE(GetAppSettings().SetAutoRefresh(600));
  CAuctionItem later(0);
  EXPECT_NEAR(static_cast<double>((later.NextRefreshTime - CurrentTime()).GetTotalSeconds()), 600, 2);
  EXPECT_NEAR(static_cast<double>(SecondsSince(later.LastRefreshTime)), 80, 2);
}

// One row per price change: snipe kind and flag first, then the old and new price in cents, the
// alert already pending, and the alert expected afterwards.
struct PriceCase {
  int snipeKind;
  int flagId;
  int oldPrice;
  int newPrice;
  int pendingBefore;
  int alert;
};

// The alert depends on the record: a snipe gives the snipe price alert, a flag the flagged one,
// and otherwise the watched one. A zero on either side, or an unchanged price, gives none, and an
// alert already pending (won) is kept rather than replaced.
TEST_F(AuctionItemTest, PriceChangeRaisesTheAlertThatFits) {
  const PriceCase cases[] = {
      {1, 0, 100, 150, 0, kAlertPriceWithSnipe},
      {0, 3, 100, 150, 0, kAlertPriceFlagged},
      {0, 0, 100, 150, 0, kAlertPriceWatched},
      {0, 0, 0, 150, 0, 0},
      {0, 0, 100, 0, 0, 0},
      {0, 0, 100, 100, 0, 0},
      {1, 0, 100, 150, kAlertWon, kAlertWon},
  };
  // Each row uses a fresh record. PendingAlert is overwritten after the first SetCurrentPrice, so
  // only the second call's alert is checked.
  for (const PriceCase& c : cases) {
    CAuctionItem item;
    item.SnipeKind = c.snipeKind;
    item.FlagId = c.flagId;
    item.SetCurrentPrice(c.oldPrice);
    item.PendingAlert = c.pendingBefore;
    item.SetCurrentPrice(c.newPrice);
    EXPECT_EQ(item.PendingAlert, c.alert) << c.oldPrice << "->" << c.newPrice;
    EXPECT_EQ(item.PreviousPrice, c.oldPrice);
    EXPECT_EQ(item.CurrentPrice, c.newPrice);
  }
}

// Only the first price set becomes the start price: 1.5 is stored as 150 cents and 2.25 only as
// the current price. Buy It Now works the same way, keeping 900 as its start and 800 as its
// current price.
TEST_F(AuctionItemTest, FirstPricesAreKeptAsStartPrices) {
  CAuctionItem item;
  item.SetCurrentPriceFromDouble(1.5);
  item.SetCurrentPriceFromDouble(2.25);
  item.SetBuyItNowPrice(900);
  item.SetBuyItNowPrice(800);
  EXPECT_EQ(item.StartPrice, 150);
  EXPECT_EQ(item.CurrentPrice, 225);
  EXPECT_EQ(item.StartBuyItNowPrice, 900);
  EXPECT_EQ(item.BuyItNowPrice, 800);
}

TEST_F(AuctionItemTest, QuantitySoldAndBidCountChangesRaiseTheirAlerts) {
  CAuctionItem item;
  // Going from the reset quantity of 1 to 5 raises the quantity alert. A second argument of -1
  // leaves QuantityAvailable at 3 and raises nothing, since the quantity stays 5.
  item.SetQuantity(5, 3);
  EXPECT_EQ(item.PendingAlert, kAlertQuantity);  // from the reset quantity of 1
  EXPECT_EQ(item.QuantityAvailable, 3);
  item.PendingAlert = 0;
  item.SetQuantity(5, -1);
  EXPECT_EQ(item.PendingAlert, 0);
  EXPECT_EQ(item.QuantityAvailable, 3);
  EXPECT_EQ(item.PreviousQuantity, 5);

  item.SetSoldCount(2);
  EXPECT_EQ(item.PendingAlert, 0);  // no count before
  item.SetSoldCount(3);
  EXPECT_EQ(item.PendingAlert, kAlertSoldCount);
  EXPECT_EQ(item.PreviousSoldCount, 2);

  CAuctionItem bids;
  // The second argument 1 compares with the previous count. From the unknown -1 nothing is raised
  // and the previous count becomes 0; 2 to 4 then raises the bid count alert.
  bids.SetBidCount(2, 1);
  EXPECT_EQ(bids.PendingAlert, 0);  // the previous count was unknown
  EXPECT_EQ(bids.PreviousBidCount, 0);
  bids.SetBidCount(4, 1);
  EXPECT_EQ(bids.PendingAlert, kAlertBidCount);
  EXPECT_EQ(bids.PreviousBidCount, 2);
  bids.PendingAlert = 0;
  // With 0 the count is taken silently, and PreviousBidCount is brought up to the new value of 7
  // as well.
  bids.SetBidCount(7, 0);
  EXPECT_EQ(bids.PendingAlert, 0);
  EXPECT_EQ(bids.PreviousBidCount, 7);
}

// "  ME_TOO " is trimmed and lower-cased to match the bid user id, which sets the own high bidder
// flag. A high bidder on a record with no bids lifts the bid count from 0 to 1, whoever the bidder
// is.
TEST_F(AuctionItemTest, HighBidderIsStoredLowerCasedAndTrimmed) {
  CAuctionItem item;
  CopyItemText(item.BidUserId, "me_too");
  item.SetHighBidderEx("  ME_TOO ", 0);
  EXPECT_STREQ(item.HighBidder, "me_too");
  EXPECT_TRUE(item.ItemFlags & kItemOwnHighBidder);
  EXPECT_EQ(item.BidCount, 1);

  CAuctionItem other;
  other.SetHighBidderEx("Somebody", 0);
  EXPECT_FALSE(other.ItemFlags & kItemOwnHighBidder);
  EXPECT_EQ(other.BidCount, 1);
}

// Mode 1 stores the private bidder text but leaves the bid count at 0, while mode 0 counts it. A
// bidder of only spaces counts as none.
TEST_F(AuctionItemTest, PrivateBidderInModeOneLeavesTheBidCountAlone) {
  CAuctionItem item;
  item.SetHighBidderEx("user id kept private", 1);
  EXPECT_STREQ(item.HighBidder, "user id kept private");
  EXPECT_EQ(item.BidCount, 0);
  item.SetHighBidderEx("user id kept private", 0);
  EXPECT_EQ(item.BidCount, 1);
  CAuctionItem empty;
  empty.SetHighBidderEx("   ", 0);
  EXPECT_EQ(empty.BidCount, 0);
}

// A 300-character id keeps only its first 127 characters.
TEST_F(AuctionItemTest, LongHighBidderIsCut) {
  CAuctionItem item;
  std::string id(300, 'x');
  item.SetHighBidderEx(id.c_str(), 0);
  EXPECT_EQ(std::string(item.HighBidder), std::string(127, 'x'));
}

// The third argument of SetState turns the alerts on or off: with 0 the change to outbid raises
// nothing. Staying outbid, or becoming high bidder, raises no alert even when alerts are on.
TEST_F(AuctionItemTest, StateChangesRaiseOutbidWonAndLostAlerts) {
  struct Case {
    int from, to, alerts, alert;
  } cases[] = {
      {kStatePending, kStateOutbid, 1, kAlertOutbid},
      {kStateOpen, kStateWon, 1, kAlertWon},
      {kStateOpen, kStateLost, 1, kAlertLost},
      {kStateOutbid, kStateOutbid, 1, 0},
      {kStatePending, kStateOutbid, 0, 0},
      {kStateOpen, kStateHighBidder, 1, 0},
  };
  for (const auto& c : cases) {
    CAuctionItem item;
    item.State = c.from;
    item.SetState(c.to, 1, c.alerts);
    EXPECT_EQ(item.State, c.to);
    EXPECT_EQ(item.PendingAlert, c.alert) << c.from << "->" << c.to;
  }
}

// With no eBay clock sync, closing a record whose end time is still far future takes the local now
// given by the now source.
TEST_F(AuctionItemTest, ClosingAnAuctionWithoutKnownEndTakesEbayNow) {
  CEbayClock& clock = GetEbayClock();
  const CTime local(2026, 3, 1, 12, 0, 0);
  clock.SetNowSource([local] { return local; });
  CAuctionItem unsynced;
  unsynced.SetState(kStateClosed, 1, 0);
  EXPECT_EQ(unsynced.EndTime, local);

  // Once synced with eBay time one hour behind local, the close takes eBay now, which is local
  // minus 3600 s.
  clock.SyncLocalTime = local;
  clock.SyncEbayTime = local - CTimeSpan(3600);
  CAuctionItem synced;
  synced.SetState(kStateClosed, 1, 0);
  EXPECT_EQ(synced.EndTime, local - CTimeSpan(3600));

  // An end time that is already known is kept when the auction closes as won.
  CAuctionItem known;
  known.EndTime = CTime(2026, 2, 1, 0, 0, 0);
  known.SetState(kStateWon, 1, 0);
  EXPECT_EQ(known.EndTime, CTime(2026, 2, 1, 0, 0, 0));
}

// A pending refresh flag makes either argument set true. Without it, a last refresh 61 s ago is
// due only when the second argument is 1. A queued activity or a refresh just done blocks it, and
// for a closed record the pending flag counts only when the first argument is 1.
TEST_F(AuctionItemTest, NeedsRefresh) {
  CAuctionItem item;
  item.StatusFlags = kStatusRefreshPending;
  EXPECT_TRUE(item.NeedsRefresh(1, 0));
  EXPECT_TRUE(item.NeedsRefresh(0, 0));
  item.LastRefreshTime = CurrentTime() - CTimeSpan(61);
  item.StatusFlags = 0;
  EXPECT_TRUE(item.NeedsRefresh(0, 1));
  EXPECT_FALSE(item.NeedsRefresh(0, 0));
  item.Activity = kActivityQueued;
  EXPECT_FALSE(item.NeedsRefresh(0, 1));
  item.Activity = kActivityIdle;
  item.LastRefreshTime = CurrentTime();
  EXPECT_FALSE(item.NeedsRefresh(0, 1));
  item.State = kStateClosed;
  item.StatusFlags = kStatusRefreshPending;
  EXPECT_FALSE(item.NeedsRefresh(0, 0));
  EXPECT_TRUE(item.NeedsRefresh(1, 0));
}

// Closed records stay refreshable up to about 87 days past their end: 86 days 23 hours passes and
// 87 days 1 hour does not. An end time that is not set, one in 2000, or CTime(-1) still passes,
// while the deleted state bit blocks even an open record.
TEST_F(AuctionItemTest, IsRefreshable) {
  struct Case {
    CTime end;
    int state;
    bool refreshable;
  } cases[] = {
      {TimeFarFuture.Get(), kStateOpen, true},
      {TimeNotSet.Get(), kStateClosed, true},
      {CurrentTime() - CTimeSpan(86, 23, 0, 0), kStateClosed, true},
      {CurrentTime() - CTimeSpan(87, 1, 0, 0), kStateClosed, false},
      {CTime(2000, 5, 1, 0, 0, 0), kStateClosed, true},
      {CTime(-1), kStateClosed, true},
      {TimeFarFuture.Get(), kStateOpen | kStateDeleted, false},
  };
  for (const auto& c : cases) {
    CAuctionItem item;
    item.EndTime = c.end;
    item.State = c.state;
    EXPECT_EQ(item.IsRefreshable(), c.refreshable) << c.end.GetTime();
  }
}

// A bid time exists only for an open at-bid-time snipe with lead seconds. With 8 lead seconds it
// is the end time minus 8 s, so 12:00:00 gives 11:59:52; with 0 lead seconds, bid now or a closed
// record, it is unset.
TEST_F(AuctionItemTest, BidTimeOnlyForAnOpenSnipeWithLeadSeconds) {
  CAuctionItem item;
  item.EndTime = CTime(2026, 5, 1, 12, 0, 0);
  item.SnipeKind = kSnipeAtBidTime;
  EXPECT_EQ(item.GetBidTime(), TimeNotSet.Get());
  item.LeadSeconds = 8;
  EXPECT_EQ(item.GetBidTime(), CTime(2026, 5, 1, 11, 59, 52));
  item.SnipeKind = kSnipeBidNow;
  EXPECT_EQ(item.GetBidTime(), TimeNotSet.Get());
  item.SnipeKind = kSnipeAtBidTime;
  item.State = kStateClosed;
  EXPECT_EQ(item.GetBidTime(), TimeNotSet.Get());
}

TEST_F(AuctionItemTest, MaxBidReachesMinimumAndActiveBid) {
  CAuctionItem item;
  item.Currency = FindCurrency(1);
  item.CurrentPrice = 1000;
  item.BidCount = 2;
  item.MaxBid = 1020;  // below the minimum of 10.50
  item.SnipeKind = kSnipeAtBidTime;
  item.State = kStatePending;
  EXPECT_FALSE(item.MaxBidReachesMinimum());
  EXPECT_TRUE(item.HasActiveBid());
  item.MaxBid = 1050;
  EXPECT_TRUE(item.MaxBidReachesMinimum());
  item.MaxBid = 900;  // below the price counts as reaching
  EXPECT_TRUE(item.MaxBidReachesMinimum());
  item.MaxBid = 1020;
  item.State = kStateHighBidder;
  EXPECT_TRUE(item.MaxBidReachesMinimum());
  item.SnipeKind = kSnipeBidNow;
  EXPECT_FALSE(item.HasActiveBid());
  item.SnipeKind = kSnipeAtBidTime;
  item.ListingKind = kListingFixedPrice;
  EXPECT_FALSE(item.HasActiveBid());
  item.ListingKind = kListingAuction;
  item.State = kStateWon;
  EXPECT_FALSE(item.HasActiveBid());
}

TEST_F(AuctionItemTest, MoneyAtTheLimitDoesNotWrap) {
  CAuctionItem item;
  item.Currency = FindCurrency(11);  // yen: 21.5 million and up is beyond int cents
  item.SetCurrentPriceFromDouble(25000000.0);
  // 25,000,000 yen in cents is beyond int, so the price is held at 2147483647.
  ASSERT_EQ(item.CurrentPrice, 2147483647);
  item.BidCount = 4;
  // The bid increment added to a price already at the int limit stays at the limit instead of
  // wrapping negative.
  EXPECT_EQ(item.GetMinimumBid(0), 2147483647);

  item.State = kStateSellingClosed;
  item.CurrentPrice = -2147483647;
  item.ItemCost = 2000000000;
  item.EbayFees = 2000000000;
  // -2147483647 minus 4,000,000,000 in cost and fees holds at the int minimum.
  EXPECT_EQ(item.GetProfit(), -2147483647 - 1);

  ItemAmounts amounts;
  amounts.CurrentPrice = 2147483600;
  amounts.ShippingCost = 1000;
  char text[64];
  FormatItemAmount(kColumnPriceWithShipping, amounts, text, sizeof(text), 0);
  // 2147483600 plus 1000 for shipping is held at 2147483647 cents, which is shown as 21474836.47.
  EXPECT_NE(std::string(text).find("21474836.47"), std::string::npos) << text;
}

// Without fees, profit is computed only for selling states: 0 while open, 5000 - 1000 = 4000 once
// selling. Fees of 300 bring in an open record too, at 3700, and GetAmounts copies that figure,
// the currency id and the price.
TEST_F(AuctionItemTest, ProfitOnlyForSellingItemsOrWithFees) {
  CAuctionItem item;
  item.CurrentPrice = 5000;
  item.ItemCost = 1000;
  EXPECT_EQ(item.GetProfit(), 0);
  item.State = kStateSellingOpen;
  EXPECT_EQ(item.GetProfit(), 4000);
  item.State = kStateOpen;
  item.EbayFees = 300;
  EXPECT_EQ(item.GetProfit(), 3700);
  ItemAmounts amounts;
  item.Currency = FindCurrency(2);
  item.GetAmounts(&amounts);
  EXPECT_EQ(amounts.Profit, 3700);
  EXPECT_EQ(amounts.CurrencyId, 2);
  EXPECT_EQ(amounts.CurrentPrice, 5000);
}

// GetPreparedBidStatus(1) gives 2 once an amount is set. ClearPreparedBid(1, 0) clears the result
// and the form but keeps the 1250 cent amount; a second argument of 1 clears the amount too.
TEST_F(AuctionItemTest, PreparedBidClearsWithOrWithoutTheAmount) {
  CAuctionItem item;
  CopyItemText(item.PreparedKey, "k");
  CopyItemText(item.PreparedFilterId, "f");
  item.SetPreparedBidForm("https://offer/confirm", "a=1");
  item.SetPreparedBidResult(kPreparedBidReady);
  item.SetPreparedBidAmountFromDouble(12.5);
  EXPECT_EQ(item.GetPreparedBidStatus(0), kPreparedBidReady);
  EXPECT_EQ(item.GetPreparedBidStatus(1), 2);
  item.ClearPreparedBid(1, 0);
  EXPECT_EQ(item.GetPreparedBidStatus(1), 0);
  EXPECT_EQ(item.PreparedResult, 0);
  EXPECT_TRUE(item.PreparedFormUrl.empty());
  EXPECT_EQ(item.PreparedAmount, 1250);
  item.ClearPreparedBid(1, 1);
  EXPECT_EQ(item.PreparedAmount, 0);
}

// Amounts of -1 to -4 are stored as the shipping codes, not as cents, while 4.99 becomes 499. The
// same record is reused across rows, so each call overwrites the last.
TEST_F(AuctionItemTest, ShippingCodesStayCodes) {
  CAuctionItem item;
  const struct {
    double amount;
    int stored;
  } cases[] = {{-1, kShippingFree},
               {-2, kShippingCalculate},
               {-3, kShippingDigital},
               {-4, kShippingPickUp},
               {4.99, 499},
               {0, 0}};
  for (const auto& c : cases) {
    item.SetShippingCostFromDouble(c.amount);
    EXPECT_EQ(item.ShippingCost, c.stored) << c.amount;
  }
}

// A later success sets LastResult to 0 but keeps the earlier error 220 as StickyError. Only a last
// argument of 1 clears it.
TEST_F(AuctionItemTest, LastResultKeepsTheStickyError) {
  CAuctionItem item;
  item.SetLastResult(702, 220, 1, 0);
  item.SetLastResult(702, 0, 1, 0);
  EXPECT_EQ(item.LastResult, 0);
  EXPECT_EQ(item.StickyError, 220);
  item.SetLastResult(702, 0, 1, 1);
  EXPECT_EQ(item.StickyError, 0);
}

// 700 characters of notes keep 511, and a 36-character condition item keeps 31. Changing the bid
// user id marks the account as changed.
TEST_F(AuctionItemTest, TextSettersCutToTheField) {
  CAuctionItem item;
  std::string text(700, 'n');
  item.SetNotes(text.c_str());
  EXPECT_EQ(std::string(item.Notes), std::string(511, 'n'));
  item.SetCondition(2, "123456789012345678901234567890123456", 1);
  EXPECT_EQ(std::string(item.ConditionItem).size(), 31u);
  item.ClearCondition(1);
  EXPECT_EQ(item.ConditionType, 0);
  EXPECT_STREQ(item.ConditionItem, "");
  item.SetBidUserId("someone", 1);
  EXPECT_TRUE(item.StatusFlags & kStatusAccountChanged);
}

}  // namespace
