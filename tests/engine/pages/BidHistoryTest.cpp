// Bid history pages of both layouts, the status message, and the account,
// currency rate and shipping pages.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/AccountPages.h"
#include "engine/pages/BidHistory.h"
#include "site/Currency.h"
#include "tests/support/FakeSitePages.h"

namespace {
CParsedItem Item(const char* user) {
  CParsedItem item;
  std::snprintf(item.ItemNumber, sizeof item.ItemNumber, "110011223344");
  item.EbayUser = user;
  return item;
}
}  // namespace

// The bid-table fixture is parsed for a user who is not on it ("someone"). The parse must return
// 0, report the page's top bidder with feedback 57 and 3 bids, and leave IsHighBidder at 0.
TEST(BidHistory, BidTableGivesHighBidderAndCount) {
  CParsedItem item = Item("someone");
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_bid_table.html"), item, 0), 0);
  EXPECT_EQ(item.HighBidder, "top_bidder");
  EXPECT_EQ(item.HighBidderFeedback, 57);
  EXPECT_EQ(item.BidCount, 3);
  EXPECT_EQ(item.IsHighBidder, 0);
}

// The same purchases page is read twice. As buyer2, the own user is taken as high bidder with
// IsHighBidder 1. As an unlisted user, the page's first buyer "buyer@one" is reported instead.
TEST(BidHistory, PurchasesPutTheOwnUserFirst) {
  CParsedItem item = Item("buyer2");
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_purchases.html"), item, 0), 0);
  EXPECT_EQ(item.HighBidder, "buyer2");
  EXPECT_EQ(item.Quantity, 1);
  EXPECT_EQ(item.IsHighBidder, 1);
  EXPECT_EQ(item.BidCount, 2);
  CParsedItem other = Item("nobody");
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_purchases.html"), other, 0), 0);
  EXPECT_EQ(other.HighBidder, "buyer@one");
}

TEST(BidHistory, FirstLayout) {
  CParsedItem item = Item("x");
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_first_layout.html"), item, 0), 0);
  EXPECT_EQ(item.HighBidder, "alice");
  EXPECT_EQ(item.BidCount, 2);
}

// With 1 as the last argument, a page of hidden bidders returns 261 and leaves the preset
// HighBidder untouched. With 0, the same page returns 0 and, for an item already marked
// IsHighBidder, sets UnknownHighBidder to 1.
TEST(BidHistory, HiddenBiddersWithTheFlagGive261AndChangeNothing) {
  CParsedItem item = Item("me");
  item.HighBidder = "kept";
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_private.html"), item, 1), 261);
  EXPECT_EQ(item.HighBidder, "kept");
  CParsedItem mine = Item("me");
  mine.IsHighBidder = 1;
  EXPECT_EQ(ParseBidHistoryPage(LoadFixturePage("history_private.html"), mine, 0), 0);
  EXPECT_EQ(mine.UnknownHighBidder, 1);
}

// Each page text is paired with the return code and BidResultBits expected on a fresh item. A page
// with neither a history heading nor a status banner gives 261. A history heading over an
// unreadable table gives 266. "No bids" gives 0.
TEST(BidHistory, PageCodesAndStatusMessages) {
  struct Case {
    const char* page;
    int code;
    int bits;
  };
  const Case cases[] = {
      {"Enter a verification code to continue", 279, 0},
      {"<p>nothing</p>", 261, 0},
      {"Already an eBay user? Bid History", 261, 0},
      {"Bid History <table><tr><td>x</td></tr></table>", 266, 0},
      {"Bid History No bids have been placed.", 0, 0},
      {"<div class=\"statusMessage\">Sorry, you were outbid. This item sold for US $5.00</div>", 261, 514},
      {"<div class=\"statusMessage\">You're the high bidder and currently in the lead</div>", 261, 33},
      {"<div class=\"statusMessage\">You bought this item</div>", 261, 17},
      {"<div class=\"statusMessage\">You bought this item. You're the winner!</div>", 261, 65},
      {"<div class=\"statusMessage\">You've been outbid</div>", 261, 258},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CParsedItem item = Item("me");
    EXPECT_EQ(ParseBidHistoryPage(c.page, item, 0), c.code);
    EXPECT_EQ(item.BidResultBits, c.bits);
  }
  // An item that already holds BidResultBits 65 keeps it when a later status message would give
  // 258.
  CParsedItem set = Item("me");
  set.BidResultBits = 65;
  ParseBidHistoryPage("<div class=\"statusMessage\">You've been outbid</div>", set, 0);
  EXPECT_EQ(set.BidResultBits, 65);  // an item's own status is kept
}

// The fees fixture yields EbayFees 120. Account-status and sign-in pages give 267, and any other
// page gives 205. None of the failing pages moves EbayFees off 0.
TEST(AccountPages, FeesAddAndCreditsSubtract) {
  CParsedItem item = Item("me");
  EXPECT_EQ(ParseAccountFees(LoadFixturePage("account_fees.html"), item), 0);
  EXPECT_EQ(item.EbayFees, 120);
  CParsedItem other = Item("me");
  EXPECT_EQ(ParseAccountFees("<p>View Account Status</p>", other), 267);
  EXPECT_EQ(ParseAccountFees("<p>Enter your User ID and Password</p>", other), 267);
  EXPECT_EQ(ParseAccountFees("<p>fees</p>", other), 205);
  EXPECT_EQ(other.EbayFees, 0);
}

// Row 11's rate is read before parsing so the check can show that FindCurrency(11) ends with that
// same rate. Entries 4 and 2 take the fixture's rates, and entry 1 stays at 1.0.
TEST(AccountPages, CurrencyRates) {
  CurrencyRow* table = GetCurrencyTable();
  double japan = table[11].RateToUsd;
  EXPECT_EQ(ParseCurrencyRates(LoadFixturePage("currency_rates.html")), 0);
  EXPECT_DOUBLE_EQ(FindCurrency(4)->RateToUsd, 0.91);
  EXPECT_DOUBLE_EQ(FindCurrency(2)->RateToUsd, 0.79);
  EXPECT_DOUBLE_EQ(FindCurrency(11)->RateToUsd, japan);
  EXPECT_DOUBLE_EQ(FindCurrency(1)->RateToUsd, 1.0);
}

// Expected costs from ParseShippingCost: 495 from the fixture, -1 for free shipping in either
// wording, -2 when the cost cannot be calculated or only "Calculate" is shown, -4 for local
// pick-up, and 0 where no cost is stated. Pages without any shipping section, the empty page
// included, return 276 with cost 0.
TEST(AccountPages, ShippingCostForms) {
  struct Case {
    std::string page;
    int result;
    int cost;
  };
  const Case cases[] = {
      {LoadFixturePage("shipping_cost.html"), 0, 495},
      {"<table class=\"ViShipSecBorder\"><tr><th>x</th></tr><tr><td>FREE</td><td>Free "
       "shipping</td></tr></table>",
       0, -1},
      {"<table class=\"ViShipSecBorder\"><tr><th>x</th></tr><tr><td>-</td><td>Free P&amp;P</td></tr></table>",
       0, -1},
      {"<table class=\"ViShipSecBorder\"><tr><th>x</th></tr><tr><td>-</td><td>Shipping cannot be "
       "calculated</td></tr></table>",
       0, -2},
      {"<table class=\"ViShipSecBorder\"><tr><th>x</th></tr><tr><td>-</td><td>Free local pick "
       "up</td></tr></table>",
       0, -4},
      {"<div id=\"cost_1\">Calculate</div>", 0, -2},
      {"<div id=\"cost_1\">Not specified</div>", 0, 0},
      {"Check item description and payment instructions or contact seller for details", 0, 0},
      {"<p>nothing</p>", 276, 0},
      {"", 276, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    CParsedItem item = Item("me");
    EXPECT_EQ(ParseShippingCost(c.page, item), c.result);
    EXPECT_EQ(item.ShippingCost, c.cost);
  }
}
