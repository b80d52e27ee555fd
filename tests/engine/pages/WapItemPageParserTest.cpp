// The mobile item page reader on hand-written mobile pages: every field, the
// two date orders of the title, the end-time-only parse and the codes of
// broken pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/pages/WapItemPageParser.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/ParsedItemFixtures.h"

// With the full flag, every field is read from the mobile page. EndTime comes from the title's
// month-first date with its PM hour, giving 17:39:19 here.
TEST(WapItemPageParser, FullPageFields) {
  CParsedItem item = ItemNumbered("110011223344");
  ASSERT_EQ(ParseWapItemPage(LoadFixturePage("item_wap.html"), item, 1), 0);
  EXPECT_EQ(item.EndTime.GetTime(), CTime(2026, 12, 6, 17, 39, 19).GetTime());
  EXPECT_EQ(item.Title, "Brass Lamp & Shade");
  EXPECT_EQ(item.ActionFlags, 3);
  EXPECT_EQ(item.Currency, 1);
  EXPECT_EQ(item.CurrentPrice, 2350);
  EXPECT_EQ(item.BuyItNowPrice, 4000);
  EXPECT_EQ(item.BidCount, 7);
  EXPECT_EQ(item.BidCountChanged, 1);
  EXPECT_EQ(item.Quantity, 3);
  EXPECT_EQ(item.MoreAvailable, 0);
  EXPECT_EQ(item.Seller, "lampseller");
  EXPECT_EQ(item.SellerFeedback, 1234);
  EXPECT_EQ(item.SellerPositive, 9950);
  EXPECT_EQ(item.HighBidder, "b***r");
  EXPECT_EQ(item.HighBidderFeedback, 56);
  EXPECT_EQ(item.Location, "Springfield, Oregon, United States");
  EXPECT_EQ(item.ShipsTo, "Worldwide");
  EXPECT_EQ(item.PayPalAccepted, 1);
  // The picture link is expected as the mobile host in front of the path, with its two-part query
  // kept whole.
  EXPECT_EQ(item.PictureUrl, std::string("https://m.ebay.com") + "/pics/lamp.jpg?a=1&b=2");
}

// Covers day-first dates and the labels of an ended page. The fields preset here show which values
// the parser overwrites rather than leaves.
TEST(WapItemPageParser, EndedPageDayFirstAndLaterLabels) {
  CParsedItem item = ItemNumbered("330033445566");
  item.ActionFlags = 1;
  item.HighBidder = "someone";
  ASSERT_EQ(ParseWapItemPage(LoadFixturePage("item_wap_ended.html"), item, 1), 0);
  // The day-first title date gives 30 November at 10:00.
  EXPECT_EQ(item.EndTime.GetTime(), CTime(2026, 11, 30, 10, 0, 0).GetTime());
  EXPECT_EQ(item.Title, "Tin Toy Robot");
  EXPECT_EQ(item.ActionFlags, 0);  // no bid link any more
  EXPECT_EQ(item.Currency, 2);
  EXPECT_EQ(item.CurrentPrice, 800);
  EXPECT_EQ(item.BidCount, 2);
  EXPECT_EQ(item.Quantity, 10);
  EXPECT_EQ(item.MoreAvailable, 1);
  EXPECT_EQ(item.HighBidder, "");  // "-" is no bidder
  EXPECT_EQ(item.PictureUrl, "http://i.ebayimg.com/robot.jpg");
}

// With full set to 0, only EndTime is written: a preset Title survives and CurrentPrice keeps its
// starting 0.
TEST(WapItemPageParser, WithoutTheFullFlagOnlyTheEndTime) {
  CParsedItem item = ItemNumbered("110011223344");
  item.Title = "kept";
  EXPECT_EQ(ParseWapItemPage(LoadFixturePage("item_wap.html"), item, 0), 0);
  EXPECT_EQ(item.EndTime.GetTime(), CTime(2026, 12, 6, 17, 39, 19).GetTime());
  EXPECT_EQ(item.Title, "kept");
  EXPECT_EQ(item.CurrentPrice, 0);
}

TEST(WapItemPageParser, BrokenPagesGiveTheirCodes) {
  const std::string page = LoadFixturePage("item_wap.html");
  struct Case {
    std::string page;
    int full;
    int code;
  };
  // The same page can pass or fail depending on the mode. A page cut before "Current bid:" fails a
  // full read with 205 but still yields the end time with 0. Empty text gives 205 in full mode and
  // 204 in end-time mode.
  const Case cases[] = {
      {"", 1, 205},
      {"", 0, 204},
      {"\x01\xff<<<>>>\"</td><td", 1, 205},
      {page.substr(0, page.find("Current bid:")), 1, 205},
      {page.substr(0, page.find("Current bid:")), 0, 0},
      {page.substr(0, page.find(" PM)")), 0, 204},
      {"<title>X (item 110011223344 Feb-30-26 5:00:00 PM)</title>", 0, 204},
      {"<title>X (item 110011223344 Dec-06-26 13:00:00 PM)</title>", 0, 204},
      {"<td>Buy it now</td><td>US $9.99</td>", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 80));
    CParsedItem item = ItemNumbered("110011223344");
    // Broken title dates give 204 in end-time mode: the date cut before PM, 30 February, and hour
    // 13 with PM. A page holding only a buy-it-now cell still returns 0 in full mode.
    EXPECT_EQ(ParseWapItemPage(c.page, item, c.full), c.code);
  }
}

// With bookkeeping 0 the page is processed without touching RefreshCount. With 1, the refresh is
// counted and StateBeforeRefresh is recorded.
TEST(WapItemPageParser, ProcessRecordsTheRefreshOnlyWithBookkeeping) {
  CParsedItem item = ItemNumbered("110011223344");
  std::string page = LoadFixturePage("item_wap.html");
  EXPECT_EQ(ProcessWapItemPage(page, item, 0), 0);
  EXPECT_EQ(item.RefreshCount, 0);
  page = LoadFixturePage("item_wap.html");
  EXPECT_EQ(ProcessWapItemPage(page, item, 1), 0);
  EXPECT_EQ(item.RefreshCount, 1);
  EXPECT_EQ(item.StateBeforeRefresh, 1);

  std::string ended = "The seller ended this listing early because the item is no longer available for sale";
  // The seller-ended text gives code 219 instead of a parse.
  EXPECT_EQ(ProcessWapItemPage(ended, item, 1), 219);
}

// ConvertWapDate rewrites a loose date as Mon-DD-YY HH:MM:SS, or DD-Mon-YY when the text is day
// first, with the hour in 24-hour form. 12 AM becomes 00 and 12 PM stays 12.
TEST(WapItemPageParser, ConvertWapDate) {
  struct Case {
    const char* text;
    bool ok;
    const char* out;
    int dayFirst;
  };
  // The rows also show the following. Numeric 12/6/2026 is read month first. A leading word and a
  // trailing zone are skipped, and missing seconds become :00. Hour 0 with PM, month 13, 30
  // February and 29 February 2027 are refused, while 29 February 2028 is accepted. A date or a
  // time on its own fails.
  const Case cases[] = {
      {"Dec-06-26 5:39:19 PM", true, "Dec-06-26 17:39:19", 0},
      {"Dec 6, 2026 12:05:00 AM", true, "Dec-06-26 00:05:00", 0},
      {"Dec-06-26 12:05:00 PM PST", true, "Dec-06-26 12:05:00", 0},
      {"06-Dec-26 1:02:03 AM", true, "06-Dec-26 01:02:03", 1},
      {"6 Dec 2026 11:59:59 PM", true, "06-Dec-26 23:59:59", 1},
      {"12/6/2026 5:39:19 PM", true, "Dec-06-26 17:39:19", 0},
      {"ends Dec-06-26 5:39 PM", true, "Dec-06-26 17:39:00", 0},
      {"Dec-06-26 0:39:19 PM", false, "", 0},
      {"13/6/2026 5:39:19 PM", false, "", 0},
      {"Feb-30-26 5:39:19 PM", false, "", 0},
      {"Feb-29-27 5:39:19 PM", false, "", 0},
      {"Feb-29-28 5:39:19 PM", true, "Feb-29-28 17:39:19", 0},
      {"Dec-06-26", false, "", 0},
      {"5:39:19 PM", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    // Starts at -1, so a success must write 0 or 1 into it.
    int dayFirst = -1;
    EXPECT_EQ(ConvertWapDate(c.text, out, &dayFirst), c.ok);
    // On failure, neither out nor dayFirst is looked at.
    if (c.ok) {
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(dayFirst, c.dayFirst);
    }
  }
}
