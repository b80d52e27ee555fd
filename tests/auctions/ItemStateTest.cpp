// DeriveItemState: the state an auction moves to after a refresh or a bid,
// on a simulated eBay clock, with the side effects on the high bidder, the
// counts and the collection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "site/Currency.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "auctions/ItemState.h"
#include "base/PlaceholderTimes.h"
#include "auctions/ResultCodes.h"
#include "base/SyncObjects.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

// The simulated now: the now source always returns kLocalNow and Synchronise pairs it with
// kEbayNow, so every end time below is written as an offset from kEbayNow.
const CTime kLocalNow(2026, 4, 10, 12, 0, 0);
const CTime kEbayNow(2026, 4, 10, 3, 0, 0);
constexpr int kNoEnd = 1000000;  // end offset meaning the far-future end

// The captureless hook lambdas installed in SetUp write these, and SetUp also resets them, so each
// test reads only the calls it caused.
int g_winChecks = 0;
int g_winGroup = 0;
int g_triggers = 0;
bool g_conditionTarget = false;

class ItemStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    // The preferred account is added last and marked IsDefault;
    // WinningTakesTheBiddingAccountAsHighBidder expects its name when the item names no bidding
    // account.
    CEbayAccount* second = new CEbayAccount();
    second->SetUserName("second_account");
    CEbayAccount* preferred = new CEbayAccount();
    preferred->SetUserName("Default_User");
    preferred->IsDefault = 1;
    AccountsOf(GetAppSettings()).Add(second);
    AccountsOf(GetAppSettings()).Add(preferred);
    // Putting the process id in the scope gives each test process its own sync objects; setup
    // stops if they cannot be created.
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    GetEbayClock().SetNowSource([] { return kLocalNow; });
    Synchronise(true);
    g_winChecks = g_winGroup = g_triggers = 0;
    g_conditionTarget = false;
    AuctionModelHooks& hooks = GetAuctionModelHooks();
    hooks.CheckGroupWinLimit = [](int group, int) {
      ++g_winChecks;
      g_winGroup = group;
    };
    hooks.TriggerConditionalBids = [](CAuctionItem*, int) { ++g_triggers; };
    hooks.IsConditionTarget = [](const CAuctionItem*) { return g_conditionTarget; };
  }
  // Undoes each global change SetUp made: the account list, the clock and its now source, the
  // hooks (back to a default-constructed set) and the sync objects.
  void TearDown() override {
    AccountsOf(GetAppSettings()).RemoveAll();
    GetEbayClock().Reset();
    GetEbayClock().SetNowSource(nullptr);
    GetAuctionModelHooks() = AuctionModelHooks();
    GetSyncObjects().CloseSyncObjects();
  }
  static void Synchronise(bool on) {
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = kLocalNow;
    // Unsynchronised means the eBay side holds the not-set placeholder; a snipe with lead 0 and
    // its end 60 s ahead then stays pending, while on a synchronised clock it is outbid.
    clock.SyncEbayTime = on ? kEbayNow : TimeNotSet.Get();
  }
};

// One row of DerivedStates: the record's starting fields, the hint and apply values passed to
// DeriveItemState, whether the clock is synchronised, and the state expected both as the return
// value and in the record afterwards.
struct StateCase {
  const char* name;
  int state;  // the record's state
  int hint;
  int snipeKind;
  int maxBid;
  int bidCount;
  int lead;
  int endOffset;  // seconds from eBay now; kNoEnd for the far-future end
  const char* highBidder;
  const char* seller;
  int itemFlags;
  int bidResult;
  int apply;
  bool synced;
  int listingKind;
  int expected;
};

// Every case: price 10.00 in US dollars, bidding account "me".
const StateCase kCases[] = {
    {"own high bidder, open", 1, 0, 0, 0, 1, 0, 600, "me", "", 0, 0, 0, true, 1, kStateHighBidder},
    {"another account is high bidder", 1, 0, 1, 2000, 1, 5, 600, "second_account", "", 0, 0, 0, true, 1,
     kStateHighBidder},
    {"own high bidder, closed, no snipe", kStateClosed, 0, 0, 0, 1, 0, -3600, "me", "", 0, 0, 0, true, 1,
     kStateWon},
    {"closed hint keeps the auction closed", 1, kStateClosed, 0, 0, 1, 0, 600, "other", "", 0, 0, 0, true, 1,
     kStateClosed},
    {"watched, ended 10 s ago, still open", 1, 0, 0, 0, 1, 0, -10, "other", "", 0, 0, 0, true, 1, kStateOpen},
    {"watched, ended 11 s ago, closes", 1, 0, 0, 0, 1, 0, -11, "other", "", 0, 0, 0, true, 1, kStateClosed},
    {"snipe, ended 11 s ago, lost", kStatePending, 0, 1, 2000, 1, 5, -11, "other", "", 0, 0, 0, true, 1,
     kStateLost},
    {"fixed price with snipe, ended, closed", 1, 0, 1, 2000, 1, 5, -11, "other", "", 0, 0, 0, true, 2,
     kStateClosed},
    {"was high bidder, no snipe: outbid", 1, 0, 0, 0, 1, 0, 600, "other", "", kItemOwnHighBidder, 0, 0, true,
     1, kStateOutbid},
    {"snipe ahead of its bid time", 1, 0, 1, 2000, 1, 5, 60, "other", "", 0, 0, 0, true, 1, kStatePending},
    {"snipe whose bid time passed", 1, 0, 1, 2000, 1, 5, 3, "other", "", 0, 0, 0, true, 1, kStateOutbid},
    {"snipe without lead seconds", 1, 0, 1, 2000, 1, 0, 60, "other", "", 0, 0, 0, true, 1, kStateOutbid},
    {"snipe, clock not synchronised", 1, 0, 1, 2000, 1, 0, 60, "other", "", 0, 0, 0, false, 1, kStatePending},
    {"snipe below the price", 1, 0, 1, 900, 1, 5, 600, "other", "", 0, 0, 0, true, 1, kStateOutbid},
    {"snipe equal to the price with bids", 1, 0, 1, 1000, 1, 5, 600, "other", "", 0, 0, 0, true, 1,
     kStateOutbid},
    {"snipe below the minimum", kStatePending, 0, 1, 1020, 1, 5, 600, "other", "", 0, 0, 0, true, 1,
     kStateOutbid},
    {"bid now set", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, 0, 0, true, 1, kStatePending},
    {"Buy It Now set counts as watched", 1, 0, 8, 2000, 1, 0, 600, "other", "", 0, 0, 0, true, 1, kStateOpen},
    {"bid result 2050, open", 1, 0, 1, 2000, 1, 5, 600, "other", "", 0, kBidResultOfferDeclined, 1, true, 1,
     kStateOutbid},
    {"bid result 2050, closed", kStateClosed, 0, 0, 2000, 1, 5, -3600, "other", "", 0,
     kBidResultOfferDeclined, 1, true, 1, kStateLost},
    {"bid result 17, open", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultBought, 1, true, 1,
     kStateHighBidder},
    {"bid result 33, closed", kStateClosed, 0, 0, 2000, 1, 0, -3600, "other", "", 0, kBidResultLeading, 1,
     true, 1, kStateWon},
    {"bid result 129, open", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultHighBidder, 1, true, 1,
     kStateHighBidder},
    {"bid result 65", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultWon, 1, true, 1, kStateWon},
    {"bid result 514", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultSoldToOther, 1, true, 1,
     kStateLost},
    {"bid result 258, snipe still above", 1, 0, 1, 2000, 1, 5, 600, "other", "", 0, kBidResultOutbid, 1, true,
     1, kStatePending},
    {"bid result 258, bid now", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultOutbid, 1, true, 1,
     kStateOutbid},
    {"bid result 258 on a closed hint gives 4128", kStatePending, kStateClosed, 1, 2000, 1, 5, -3, "other",
     "", 0, kBidResultOutbid, 1, true, 1, kStateLost},
    {"bid result 1026 on a closed hint, own high bidder, gives 4128", kStateHighBidder, kStateClosed, 1, 2000,
     1, 5, -3, "me", "", kItemOwnHighBidder, kBidResultNotWon, 1, true, 1, kStateLost},
    {"bid result 1026 leaves an open auction", kStateHighBidder, 0, 1, 2000, 1, 5, 600, "me", "",
     kItemOwnHighBidder, kBidResultNotWon, 1, true, 1, kStateHighBidder},
    {"bid result ignored without the switch", 1, 0, 4, 2000, 1, 0, 600, "other", "", 0, kBidResultWon, 0,
     true, 1, kStatePending},
    {"bid result 4096 closes", 1, 0, 0, 0, 1, 0, 600, "other", "", 0, 0, kBidResultEnded, true, 1,
     kStateClosed},
    {"own seller, closed", kStateClosed, 0, 0, 0, 1, 0, -3600, "other", "me", 0, 0, 0, true, 1,
     kStateSellingClosed},
    {"own seller, open", 1, 0, 0, 0, 1, 0, 600, "other", "second_account", 0, 0, 0, true, 1,
     kStateSellingOpen},
    {"end not known yet", 1, 0, 0, 0, 0, 0, kNoEnd, "", "", 0, 0, 0, true, 1, kStateOpen},
};

// Each row gets a fresh record and its own clock setting, so no row depends on the one before.
// Worked rows: an auction that ended 10 s ago is still open, but one that ended 11 s ago closes. A
// snipe with 5 lead seconds and its end 60 s ahead is pending; with its end 3 s ahead its bid time
// passed 2 s ago and it is outbid. A maximum of 9.00 or 10.00 against a price of 10.00 with a bid
// is outbid.
TEST_F(ItemStateTest, DerivedStates) {
  for (const StateCase& c : kCases) {
    Synchronise(c.synced);
    CAuctionItem item;
    item.State = c.state;
    item.Currency = FindCurrency(1);
    item.CurrentPrice = 1000;
    item.BidCount = c.bidCount;
    item.SnipeKind = c.snipeKind;
    item.MaxBid = c.maxBid;
    item.LeadSeconds = c.lead;
    item.ListingKind = c.listingKind;
    item.EndTime = c.endOffset == kNoEnd ? TimeFarFuture.Get() : kEbayNow + CTimeSpan(c.endOffset);
    CopyItemText(item.BidUserId, "me");
    CopyItemText(item.HighBidder, c.highBidder);
    CopyItemText(item.Seller, c.seller);
    item.ItemFlags = c.itemFlags;
    item.BidResultBits = c.bidResult;
    EXPECT_EQ(DeriveItemState(&item, 1, 1, c.hint, 0, c.apply), c.expected) << c.name;
    EXPECT_EQ(item.State, c.expected) << c.name;
    // A nonzero apply consumes the bid result bits, so every such row must leave them at zero,
    // whatever state they led to.
    if (c.apply) {
      EXPECT_EQ(item.BidResultBits, 0) << c.name;
    }
  }
}

// With no snipe and the own id as high bidder, the record becomes a placed bid, takes the price of
// 700 as its maximum and counts one bought item.
TEST_F(ItemStateTest, OwnHighBidBecomesABidPlacedAtOnce) {
  CAuctionItem item;
  CopyItemText(item.BidUserId, "me");
  CopyItemText(item.HighBidder, "me");
  item.CurrentPrice = 700;
  EXPECT_EQ(DeriveItemState(&item, 1, 0, 0, 0, 0), kStateHighBidder);
  EXPECT_EQ(item.SnipeKind, kSnipeBidNow);
  EXPECT_TRUE(item.ItemFlags & kItemOwnHighBidder);
  EXPECT_EQ(item.MaxBid, 700);  // taken from the price
  EXPECT_EQ(item.BoughtCount, 1);
}

// The item names no bidding account, so the default account's name is written as high bidder; a
// bid quantity of 0 becomes 1 and a won alert is queued.
TEST_F(ItemStateTest, WinningTakesTheBiddingAccountAsHighBidder) {
  CAuctionItem item;
  item.State = kStateClosed;
  item.BidQuantity = 0;
  item.BidResultBits = kBidResultWon;
  item.EndTime = kEbayNow - CTimeSpan(30);
  EXPECT_EQ(DeriveItemState(&item, 1, 1, 0, 0, 1), kStateWon);
  EXPECT_STREQ(item.HighBidder, "Default_User");  // no bidding account: the default one
  EXPECT_EQ(item.BidQuantity, 1);
  EXPECT_EQ(item.PendingAlert, kAlertWon);
}

TEST_F(ItemStateTest, OutbidHidesTheOwnIdAndClearsTheBoughtCount) {
  CAuctionItem item;
  CopyItemText(item.BidUserId, "me");
  // The high bidder differs from the bidding id only in case; after the outbid it is masked as
  // "****", the bought count drops from 1 to 0 and an outbid alert is queued.
  CopyItemText(item.HighBidder, "ME");
  item.ItemFlags = kItemOwnHighBidder;
  item.BidCount = 3;
  item.BoughtCount = 1;
  item.BidResultBits = kBidResultOfferDeclined;
  item.EndTime = kEbayNow + CTimeSpan(600);
  EXPECT_EQ(DeriveItemState(&item, 1, 1, 0, 0, 1), kStateOutbid);
  EXPECT_STREQ(item.HighBidder, "****");
  EXPECT_EQ(item.BoughtCount, 0);
  EXPECT_EQ(item.PendingAlert, kAlertOutbid);
}

TEST_F(ItemStateTest, WonInAGroupChecksItsLimitAndTriggersConditions) {
  CAuctionItem item;
  CopyItemText(item.BidUserId, "me");
  CopyItemText(item.HighBidder, "me");
  item.GroupId = 4;
  // The auction ended 60 s ago with the own id as high bidder, so the record closes as won; the
  // win-limit hook sees group 4 and the conditional trigger fires once.
  item.EndTime = kEbayNow - CTimeSpan(60);
  EXPECT_EQ(DeriveItemState(&item, 1, 0, 0, 0, 0), kStateWon);
  EXPECT_EQ(g_winChecks, 1);
  EXPECT_EQ(g_winGroup, 4);
  EXPECT_EQ(g_triggers, 1);
  // Already won: no new trigger for the same state.
  EXPECT_EQ(DeriveItemState(&item, 1, 0, 0, 0, 0), kStateWon);
  EXPECT_EQ(g_triggers, 1);
}

TEST_F(ItemStateTest, UnknownHighBidderNoticeOnceForGroupedOrConditionTargets) {
  CAuctionItem loose;
  loose.ItemFlags = kItemHighBidderUnknown;
  loose.EndTime = kEbayNow + CTimeSpan(600);
  // The record is neither grouped nor a condition target, so an unknown high bidder sets no
  // noticed flag.
  DeriveItemState(&loose, 1, 0, 0, 0, 0);
  EXPECT_FALSE(loose.ItemFlags & kItemUnknownBidderNoticed);

  g_conditionTarget = true;
  CAuctionItem target;
  target.ItemFlags = kItemHighBidderUnknown;
  target.SnipeKind = kSnipeAtBidTime;
  target.MaxBid = 5000;
  target.EndTime = kEbayNow + CTimeSpan(600);
  DeriveItemState(&target, 1, 0, 0, 0, 0);
  EXPECT_TRUE(target.ItemFlags & kItemUnknownBidderNoticed);
  EXPECT_EQ(target.NoticeCode, kResultUnknownHighBidder);
  EXPECT_EQ(target.NoticeFlags, 3);
  // Clearing the code and deriving again shows that the noticed flag keeps the notice from being
  // raised a second time.
  target.NoticeCode = 0;
  DeriveItemState(&target, 1, 0, 0, 0, 0);
  EXPECT_EQ(target.NoticeCode, 0);
}

// The deleted bit survives the change from open to closed, and the deleted record gets no alert.
TEST_F(ItemStateTest, DeletedAuctionKeepsItsDeletedBits) {
  CAuctionItem item;
  item.State = kStateOpen | kStateDeleted;
  item.EndTime = kEbayNow - CTimeSpan(60);
  EXPECT_EQ(DeriveItemState(&item, 1, 1, 0, 0, 0), kStateClosed);
  EXPECT_EQ(item.State, kStateClosed | kStateDeleted);
  EXPECT_EQ(item.PendingAlert, 0);
}

}  // namespace
