// The item page parsers run on an auction record: every field of the full
// and the mobile fixture lands in the record through its setters (with the
// bid count alert), the results land with their request types, broken pages
// give their codes and leave the record's other fields alone, and only what
// a parser changed is written back.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/AuctionPageParsers.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/WapItemPageParser.h"
#include "auctions/AuctionItem.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/TestDataRoot.h"

namespace {
class AuctionPageParsers : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    // The sync object names carry the process id, so test processes running at the same time do
    // not share them; 0 means they were created.
    std::string scope = ".pages" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  // A record known from an earlier refresh: 3 bids, the page's price.
  static void Prepare(CAuctionItem& auction, const char* number) {
    // Baseline values that reveal what a parser wrote. The bid count of 3 becomes PreviousBidCount
    // when a page shows another count, and "old title" surviving means the title was not set.
    CopyItemText(auction.ItemNumber, number);
    auction.SetBidCount(3, 0);
    auction.CurrentPrice = 2350;
    auction.SetRefreshPending(1);
    auction.SetTitle("old title");
  }
};
}  // namespace

TEST_F(AuctionPageParsers, FullPageFieldsLandInTheRecord) {
  CAuctionItem auction;
  Prepare(auction, "110011223344");
  std::string page = LoadFixturePage("item_auction.html");
  ASSERT_EQ(ProcessItemPage(page, &auction), 0);
  EXPECT_STREQ(auction.Title, "Brass Lamp & Shade");
  EXPECT_EQ(auction.ListingKind, kListingAuction);
  EXPECT_EQ(auction.HistoryKind, 1);
  EXPECT_EQ(auction.ActionFlags, kActionBidForm | kActionBuyItNow);
  EXPECT_EQ(auction.GetCurrencyId(), 1);
  EXPECT_EQ(auction.CurrentPrice, 2350);
  EXPECT_EQ(auction.BuyItNowPrice, 4000);
  EXPECT_EQ(auction.StartBuyItNowPrice, 4000);
  EXPECT_EQ(auction.Quantity, 3);
  // Bids going from 3 to 7 move 3 into PreviousBidCount and raise the bid count alert.
  EXPECT_EQ(auction.BidCount, 7);
  EXPECT_EQ(auction.PreviousBidCount, 3);
  EXPECT_EQ(auction.PendingAlert, kAlertBidCount);
  EXPECT_STREQ(auction.Seller, "lampseller");
  EXPECT_EQ(auction.SellerFeedback, 1234);
  EXPECT_EQ(auction.SellerPositive, 9950);
  EXPECT_STREQ(auction.Location, "Springfield, Oregon, United States");
  EXPECT_STREQ(auction.ShipsTo, "Worldwide");
  EXPECT_STREQ(auction.PictureUrl, "http://i.ebayimg.com/00/s/lamp.jpg?a=1&b=2");
  EXPECT_TRUE(auction.IsPayPalAccepted());
  EXPECT_EQ(auction.ItemFlags & kItemReserveNotMet, 0);
  EXPECT_EQ(auction.EndTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
  // A completed parse counts one refresh, records the open state from before it, clears the
  // pending flag and stamps the refresh time.
  EXPECT_EQ(auction.RefreshCount, 1);
  EXPECT_EQ(auction.StateBeforeRefresh, kStateOpen);
  EXPECT_EQ(auction.StatusFlags & kStatusRefreshPending, 0);
  EXPECT_TRUE(IsTimeSet(auction.LastRefreshTime));
}

TEST_F(AuctionPageParsers, MobilePageFieldsLandInTheRecord) {
  CAuctionItem auction;
  Prepare(auction, "110011223344");
  std::string page = LoadFixturePage("item_wap.html");
  // A third argument of 1 reads the whole mobile page, not just the end time as kWapEndOnly's 0
  // does below.
  ASSERT_EQ(ProcessWapItemPage(page, &auction, 1), 0);
  EXPECT_STREQ(auction.Title, "Brass Lamp & Shade");
  EXPECT_EQ(auction.ActionFlags, kActionBidForm | kActionBuyItNow);
  EXPECT_EQ(auction.GetCurrencyId(), 1);
  EXPECT_EQ(auction.CurrentPrice, 2350);
  EXPECT_EQ(auction.BuyItNowPrice, 4000);
  EXPECT_EQ(auction.Quantity, 3);
  EXPECT_EQ(auction.BidCount, 7);
  EXPECT_EQ(auction.PendingAlert, kAlertBidCount);
  EXPECT_STREQ(auction.Seller, "lampseller");
  EXPECT_EQ(auction.SellerFeedback, 1234);
  EXPECT_EQ(auction.SellerPositive, 9950);
  EXPECT_STREQ(auction.HighBidder, "b***r");
  EXPECT_EQ(auction.HighBidderFeedback, 56);
  EXPECT_STREQ(auction.Location, "Springfield, Oregon, United States");
  EXPECT_STREQ(auction.ShipsTo, "Worldwide");
  // The mobile page's relative picture link is resolved against the mobile host.
  EXPECT_STREQ(auction.PictureUrl, (std::string("https://m.ebay.com") + "/pics/lamp.jpg?a=1&b=2").c_str());
  EXPECT_TRUE(auction.IsPayPalAccepted());
  EXPECT_EQ(auction.EndTime.GetTime(), CTime(2026, 12, 6, 17, 39, 19).GetTime());
  EXPECT_EQ(auction.RefreshCount, 1);
  EXPECT_EQ(auction.StatusFlags & kStatusRefreshPending, 0);

  CAuctionItem ended;
  Prepare(ended, "330033445566");
  page = LoadFixturePage("item_wap_ended.html");
  ASSERT_EQ(ProcessWapItemPage(page, &ended, 1), 0);
  EXPECT_EQ(ended.GetCurrencyId(), 2);
  EXPECT_EQ(ended.CurrentPrice, 800);
  // The ended item's page gives a price of 800, and the earlier 2350 moves into PreviousPrice.
  EXPECT_EQ(ended.PreviousPrice, 2350);
  EXPECT_EQ(ended.Quantity, 10);
  EXPECT_EQ(ended.QuantityAvailable, 1);
}

TEST_F(AuctionPageParsers, BrokenPagesGiveTheirCodesAndKeepTheRecord) {
  const std::string full = LoadFixturePage("item_auction.html");
  const std::string wap = LoadFixturePage("item_wap.html");
  enum Variant { kFull, kWap, kWapEndOnly };
  struct Case {
    std::string page;
    Variant variant;
    int code;
    const char* title;  // the record's title and bid count afterwards
    int bids;
  };
  // Empty, garbage and truncated pages fail with 205 and leave the record alone. A full page cut
  // before the time-left block fails with 204 after title and bids were already written. A mobile
  // page cut before "Current bid:" fails with 205 after only the title was written. The
  // end-time-only read fails on empty input with 204 and never touches title or bids.
  const Case cases[] = {
      {"", kFull, 205, "old title", 3},
      {"\x01\x02<<\"</span>", kFull, 205, "old title", 3},
      {full.substr(0, 40), kFull, 205, "old title", 3},
      {full.substr(0, full.find("<span class=\"vi-tm-left\">")), kFull, 204, "Brass Lamp & Shade", 7},
      {LoadFixturePage("item_not_responding.html"), kFull, 219, "old title", 3},
      {"", kWap, 205, "old title", 3},
      {"\x01\x02<<\"</td><td", kWap, 205, "old title", 3},
      {wap.substr(0, wap.find("Current bid:")), kWap, 205, "Brass Lamp & Shade", 3},
      {"", kWapEndOnly, 204, "old title", 3},
      {wap, kWapEndOnly, 0, "old title", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 60));
    CAuctionItem auction;
    Prepare(auction, "110011223344");
    // No parser sets Notes, so "mine" must survive every case.
    auction.SetNotes("mine");
    std::string page = c.page;
    int code = c.variant == kFull ? ProcessItemPage(page, &auction)
                                  : ProcessWapItemPage(page, &auction, c.variant == kWap ? 1 : 0);
    EXPECT_EQ(code, c.code);
    EXPECT_STREQ(auction.Title, c.title);
    EXPECT_STREQ(auction.Notes, "mine");
    EXPECT_EQ(auction.BidCount, c.bids);
    // Only a successful complete parse counts a refresh; the end-time-only read never does.
    EXPECT_EQ(auction.RefreshCount, code == 0 && c.variant != kWapEndOnly ? 1 : 0);
  }
  std::string page = "x";
  // A null record gives kResultRecordUnavailable.
  EXPECT_EQ(ProcessItemPage(page, static_cast<CAuctionItem*>(nullptr)), kResultRecordUnavailable);
}

TEST_F(AuctionPageParsers, ResultsLandWithTheirRequestTypes) {
  CAuctionItem gone;
  Prepare(gone, "110011223344");
  std::string page = LoadFixturePage("item_unavailable.html");
  // Code 220 is kept both as LastResult and as StickyError, adds one not-found and clears the
  // pending refresh.
  EXPECT_EQ(ProcessItemPage(page, &gone), 220);
  EXPECT_EQ(gone.LastResult, 220);
  EXPECT_EQ(gone.StickyError, 220);
  EXPECT_EQ(gone.NotFoundCount, 1);
  EXPECT_EQ(gone.StatusFlags & kStatusRefreshPending, 0);

  CAuctionItem live;
  Prepare(live, "110011223344");
  page =
      "<title>Lamp</title>ALT=\"eBay Live Auctions\"<div>Current bid:</div>"
      "<span class=\"vi-is1-prcp\">US $1.00</span>";
  // The live auction parse returns 0, while LastResult records 262 and both kinds are set to
  // kListingLive.
  EXPECT_EQ(ProcessItemPage(page, &live), 0);  // a live auction needs no end time
  EXPECT_EQ(live.LastResult, 262);
  EXPECT_EQ(live.ListingKind, kListingLive);
  EXPECT_EQ(live.HistoryKind, kListingLive);

  CAuctionItem bid;
  Prepare(bid, "110011223344");
  page = LoadFixturePage("bid_review_too_low.html");
  // ParseIntoAuction runs the given parser on a CParsedItem and stores its result, 410, and the
  // amount read, 1250, in the record.
  EXPECT_EQ(ParseIntoAuction(&bid, [&page](CParsedItem& item) { return ParseBidReviewPage(page, item, 1); }),
            410);
  EXPECT_EQ(bid.LastResult, 410);
  EXPECT_EQ(bid.PreparedAmount, 1250);

  CAuctionItem stale;
  Prepare(stale, "110011223344");
  // With NotFoundCount already at 21, a not-responding page leaves the record closed.
  stale.NotFoundCount = 21;
  page = "Page Not Responding";
  EXPECT_EQ(ProcessItemPage(page, &stale), 219);
  EXPECT_EQ(stale.State, kStateClosed);
}

TEST_F(AuctionPageParsers, ParseItemPageOnTheRecordReportsThePageState) {
  CAuctionItem auction;
  Prepare(auction, "330033445566");
  int state = 0;
  // The page's state comes back through the out value while the record's State stays open; the
  // price is still written.
  EXPECT_EQ(ParseItemPage(LoadFixturePage("item_ended.html"), &auction, &state), 0);
  EXPECT_EQ(state, kStateClosed);
  EXPECT_EQ(auction.State, kStateOpen);  // the refresh decides the state, not the parse
  EXPECT_EQ(auction.CurrentPrice, 800);
  // A third argument of 0 reads only the end time into the record.
  EXPECT_EQ(ParseWapItemPage(LoadFixturePage("item_wap_ended.html"), &auction, 0), 0);
  EXPECT_EQ(auction.EndTime.GetTime(), CTime(2026, 11, 30, 10, 0, 0).GetTime());
}

TEST(ParsedItemTransfer, OnlyWhatTheParserChangedIsWrittenBack) {
  UseTestDataRoot();
  CAuctionItem auction;
  CopyItemText(auction.ItemNumber, "110011223344");
  auction.SetTitle("page title");
  auction.ModifyItemFlags(kItemReserveNotMet, 0, 0);
  CParsedItem before;
  // before is the record as the parser saw it, including the reserve flag as ReserveNotMet 1.
  CopyAuctionToParsed(auction, before);
  EXPECT_STREQ(before.ItemNumber, "110011223344");
  EXPECT_EQ(before.ReserveNotMet, 1);

  CParsedItem after = before;
  after.CurrentPrice = 999;
  after.ReserveNotMet = 0;
  after.UnknownHighBidder = 1;
  // Meanwhile the user edits the record.
  auction.SetTitle("user's title");
  auction.MaxBid = 5000;
  auction.SetNotes("note");
  // Only fields that differ between before and after are written, so the user's title, bid and
  // notes stay, while the price and both flags change.
  ApplyParsedToAuction(before, after, auction);
  EXPECT_STREQ(auction.Title, "user's title");
  EXPECT_EQ(auction.MaxBid, 5000);
  EXPECT_STREQ(auction.Notes, "note");
  EXPECT_EQ(auction.CurrentPrice, 999);
  EXPECT_EQ(auction.ItemFlags & kItemReserveNotMet, 0);
  EXPECT_NE(auction.ItemFlags & kItemHighBidderUnknown, 0);
  // Neither snapshot carries a parser result, so LastResult stays 0.
  EXPECT_EQ(auction.LastResult, 0);  // no parser result, nothing stored
}
