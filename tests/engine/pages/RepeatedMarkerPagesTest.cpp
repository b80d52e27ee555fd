// Pages of about two megabytes in which one marker a reader looks for
// repeats many times before the real content: every reader still finds what
// the small page gives. Readers that searched the rest of the page again for
// each occurrence took minutes to hours on such pages.
#include <gtest/gtest.h>

#include <string>

#include "base/ObjectList.h"
#include "engine/pages/AccountPages.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ImportItem.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/MyEbayReaders.h"
#include "engine/pages/PageTextTools.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/ParsedItemFixtures.h"

namespace {
constexpr size_t kPageSize = 2 * 1024 * 1024;

// `unit` over and over to about kPageSize bytes.
std::string Repeated(const std::string& unit) {
  std::string text;
  text.reserve(kPageSize + unit.size());
  while (text.size() < kPageSize) text += unit;
  return text;
}

CImportItem* Row(const CObjectList& rows, int i) {
  return static_cast<CImportItem*>(rows.GetAt(i));
}
}  // namespace

TEST(RepeatedMarkerPages, ItemPriceBehindRepeatedBidLabels) {
  for (const char* label : {"Current bid: ", "Winning bid: ", "Starting bid: "}) {
    SCOPED_TRACE(label);
    CParsedItem item = ItemNumbered("110011223344");
    int state = 0;
    std::string page = Repeated(label) + LoadFixturePage("item_auction.html");
    ASSERT_EQ(ParseItemPage(page, item, &state), 0);
    EXPECT_EQ(item.CurrentPrice, 2350);
    EXPECT_EQ(item.Currency, 1);
    EXPECT_EQ(item.BuyItNowPrice, 4000);
  }
}

TEST(RepeatedMarkerPages, ItemPriceBehindRepeatedBidPriceMarkers) {
  CParsedItem item = ItemNumbered("110011223344");
  std::string page = Repeated("-_bidPrice ") +
                     "<p>a paragraph that keeps the markers apart</p>"
                     "<span id=\"w1-9-_bidPrice\">US $5.00</span>";
  EXPECT_EQ(ParseItemPrice(page, item), 0);
  EXPECT_EQ(item.CurrentPrice, 500);
  EXPECT_EQ(item.Currency, 1);
}

TEST(RepeatedMarkerPages, BidErrorSpanBehindRepeatedErrorClasses) {
  std::string page = Repeated("class=\"error\"> ") + LoadFixturePage("bid_review_too_low.html");
  CParsedItem item;
  EXPECT_EQ(ParseBidReviewPage(page, item, 1), 410);
  EXPECT_DOUBLE_EQ(item.PreparedAmount, 12.50);
}

TEST(RepeatedMarkerPages, MatchingElementPassesOverElementsOfAnotherKind) {
  // Every "<div" holding the marker is of the wrong kind; the span at the
  // end is the one.
  std::string page = Repeated("<div class=\"error\">x</div>") + "<span class=\"error\">found</span>";
  std::string out;
  int end = 0;
  ASSERT_EQ(FindMatchingElement(page, out, "class=\"error\">", "</span>", &end, 0, 1), 0);
  EXPECT_EQ(out, "<span class=\"error\">found</span>");
  EXPECT_EQ(end, static_cast<int>(page.size()));
}

TEST(RepeatedMarkerPages, WatchingTableBehindRepeatedAnchors) {
  std::string page = Repeated("<a name=\"") + LoadFixturePage("myebay_watching_table.html");
  CObjectList rows(true);
  ASSERT_EQ(ReadWatchingRows(page, rows, 0), 2);
  EXPECT_STREQ(Row(rows, 0)->ItemNumber, "110011223344");
  EXPECT_STREQ(Row(rows, 0)->Price, "US $12.00");
  EXPECT_EQ(Row(rows, 1)->Text, "Old clock");
}

TEST(RepeatedMarkerPages, WatchingTableRowsEachReadOnce) {
  // Many rows: the page is cleaned once, not once per row.
  std::string page;
  for (int i = 0; i < 300; ++i) {
    std::string number = std::to_string(110011220000LL + i);
    page += "<tr><td><a name=\"" + number + "Anchor\"></a></td><td class=\"c_Title\">\r\n<a>Lamp " +
            std::to_string(i) + "</a></td></tr>\n<tr class=\"c_ItemID\"><td class=\"c_Bids\"><span>" +
            std::to_string(i % 7) + "</span></td></tr>\n";
  }
  page += Repeated("\r\n<p>filler</p>");
  CObjectList rows(true);
  ASSERT_EQ(ReadWatchingRows(page, rows, 0), kMaxImportRows);
  EXPECT_STREQ(Row(rows, 5)->ItemNumber, "110011220005");
  EXPECT_EQ(Row(rows, 5)->Text, "Lamp 5");
  EXPECT_EQ(Row(rows, 201)->BidCount, 201 % 7);
}

TEST(RepeatedMarkerPages, AccountFeesAfterManyOtherRows) {
  // Rows without a blank in their first cells give every row its own tag
  // name; each row must still cost only its own length.
  std::string page = "<table><tr><th>Transaction type</th></tr>";
  for (int i = 0; page.size() < kPageSize; ++i)
    page += "<tr><td>Dec-01</td><td>" + std::to_string(990000000000LL + i) +
            "</td><td>Fee</td><td>x</td><td>US $1.00</td><td></td></tr>";
  page +=
      "<tr><td>Dec-02</td><td>110011223344</td><td>Final value fee</td><td>x</td><td>US $1.20</td>"
      "<td>US $0.35</td></tr></table>";
  CParsedItem item = ItemNumbered("110011223344");
  EXPECT_EQ(ParseAccountFees(page, item), 0);
  EXPECT_EQ(item.EbayFees, 85);
}

TEST(RepeatedMarkerPages, ChunkMarksAreRemovedInOnePass) {
  std::string fixture = LoadFixturePage("item_auction.html");
  CParsedItem small = ItemNumbered("110011223344");
  std::string smallPage = fixture;
  int smallCode = ProcessItemPage(smallPage, small);

  std::string page = Repeated("\r\n2000\r\n") + fixture;
  CParsedItem item = ItemNumbered("110011223344");
  EXPECT_EQ(ProcessItemPage(page, item), smallCode);
  EXPECT_EQ(page, smallPage);
  EXPECT_EQ(item.Title, small.Title);
  EXPECT_EQ(item.CurrentPrice, small.CurrentPrice);
  EXPECT_EQ(item.EndTime.GetTime(), small.EndTime.GetTime());
}

TEST(RepeatedMarkerPages, ReplaceAllTakesEachOccurrenceOnce) {
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* result;
  } const cases[] = {
      {"aaa", "aa", "b", "ba"},
      {"aaaa", "a", "aa", "aaaaaaaa"},
      {"x&amp;y&amp;", "&amp;", "&", "x&y&"},
      {"&#163;5", "&#163;", "GBP", "GBP5"},
      {"none here", "zz", "y", "none here"},
      {"abab", "ab", "", ""},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.what, c.with), c.result) << c.text;
  }
  std::string page = Repeated("<br>x");
  RemoveAll(page, "<br>");
  EXPECT_EQ(page, std::string(page.size(), 'x'));
}

TEST(RepeatedMarkerPages, SoldTableWithoutQuantityCells) {
  // No row has a quantity or price cell: each row must not search the rest
  // of the table for them again.
  std::string page = "<table id=\"Sold\">";
  for (int i = 0; page.size() < kPageSize; ++i)
    page += "<tr><td class=\"c_Title\"><a href=\"x?item=" + std::to_string(110000000000LL + i) + "\">Item " +
            std::to_string(i) + "</a></td></tr>";
  page += "</table>";
  CObjectList rows(true);
  ASSERT_EQ(ReadSoldRows(page, rows, 1), kMaxImportRows);
  EXPECT_STREQ(Row(rows, 0)->ItemNumber, "110000000000");
  EXPECT_EQ(Row(rows, 201)->Text, "Item 201");
  EXPECT_STREQ(Row(rows, 201)->Price, "");
}
