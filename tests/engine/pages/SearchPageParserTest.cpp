// The search-result row layouts over one fixture page each, the choice
// between them, the old-list walk and the reading of the pager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pages/SearchPageParser.h"
#include "settings/ImportTask.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/TestDataRoot.h"

namespace {
// The fields of one read row in a form that can be compared. Bids is -1 in many expected rows and
// 0 in others, so the two are distinct readings.
struct Row {
  const char* number;
  const char* title;
  int bids;
  int buyItNow;
  const char* price;
  const char* second;
  int payPal;
  const char* extra;
};

// Title and extra text are c_str() pointers into the items, so the returned rows hold only while
// `rows` keeps those items unchanged.
std::vector<Row> Read(const CObjectList& rows) {
  std::vector<Row> out;
  // Every object in the list is treated as a CImportItem.
  for (CObject* object : rows) {
    auto* r = static_cast<CImportItem*>(object);
    out.push_back({r->ItemNumber, r->Text.c_str(), r->BidCount, r->BuyItNow, r->Price, r->SecondPrice,
                   r->PayPal, r->ExtraText.c_str()});
  }
  return out;
}

void ExpectRows(const CObjectList& rows, const std::vector<Row>& expected) {
  // ASSERT stops the helper when the counts differ, before the loop could index past either
  // vector.
  ASSERT_EQ(rows.GetSize(), static_cast<int>(expected.size()));
  std::vector<Row> got = Read(rows);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(got[i].number, expected[i].number);
    EXPECT_STREQ(got[i].title, expected[i].title);
    EXPECT_EQ(got[i].bids, expected[i].bids);
    EXPECT_EQ(got[i].buyItNow, expected[i].buyItNow);
    EXPECT_STREQ(got[i].price, expected[i].price);
    EXPECT_STREQ(got[i].second, expected[i].second);
    EXPECT_EQ(got[i].payPal, expected[i].payPal);
    EXPECT_STREQ(got[i].extra, expected[i].extra);
  }
}

class SearchPageParserTest : public ::testing::Test {
protected:
  // UseTestDataRoot runs before each test body, and so before any fixture page is loaded.
  void SetUp() override { UseTestDataRoot(); }
};
}  // namespace

// Each fixture must be read by exactly one layout, which LastLayout reports. ParseListPage returns
// the number of rows it added, and a page that no layout fits gives layout 0 and no rows.
TEST_F(SearchPageParserTest, EachLayoutReadsItsFixture) {
  struct Case {
    const char* page;
    int layout;
    std::vector<Row> rows;
  } cases[] = {
      {"list_item_table.html",
       kLayoutItemTable,
       {{"110100000101", "Brass Compass", -1, 1, "US $12.50", "", 1, "+$4.00 shipping"},
        {"110100000102", "Pocket Watch", -1, 0, "US $30.00", "", 0, "Free shipping"}}},
      {"list_li_nol.html",
       kLayoutLiNol,
       {{"110200000201", "Oak Chair", 3, 0, "US $20.00", "", 1, ""},
        {"110200000202", "Pine Table", -1, 1, "", "US $55.00", 0, ""},
        {"110200000203", "Elm Stool", 2, 0, "us $8.00", "us $15.00", 0, ""}}},
      {"list_li_rsit.html",
       kLayoutLiRsit,
       {{"110300000301", "Tin Robot", 5, 0, "US $9.99", "", 0, ""},
        {"110300000302", "Toy Train", -1, 1, "", "US $40.00", 1, ""},
        {"110300000303", "Kite", 1, 0, "US $3.00", "US $6.00", 0, ""}}},
      {"list_li_rows.html",
       kLayoutLiRows,
       {{"110400000401", "Glass Vase", -1, 1, "", "US $25.00", 0, "Free shipping"},
        {"110400000402", "Clay Pot", 4, 1, "US $11.00", "US $19.00", 1, ""},
        {"110400000403", "Stone Jug", 7, 0, "US $2.00", "", 0, ""}}},
      {"list_nol.html",
       kLayoutNol,
       {{"110500000501", "Silver Spoon", 6, 0, "US $14.00", "US $22.00", 1, ""},
        {"110500000502", "Copper Pan", -1, 1, "US $35.00", "", 0, ""}}},
      {"list_lyr.html",
       kLayoutLyr,
       {{"110600000601", "Wool Scarf", 3, 0, "US $7.00", "", 0, "+$2.00"},
        {"110600000602", "Silk Tie", -1, 1, "US $12.00", "US $18.00", 0, "Free"}}},
      {"list_rsittlref.html",
       kLayoutRsittlref,
       {{"110700000701", "Tea Set", 2, 0, "US $16.00", "", 0, ""},
        {"110700000702", "Coffee Mill", -1, 1, "US $21.00", "US $30.00", 0, ""}}},
      {"list_ittl_only.html",
       kLayoutIttlOnly,
       {{"110800000801", "Map of Europe", -1, 0, "", "", 0, ""},
        {"110800000802", "Atlas", -1, 0, "", "", 0, ""}}},
      {"list_old.html",
       kLayoutOldList,
       {{"110900000901", "Old Lamp", 4, 0, "$10.00", "$25.00", 1, ""},
        {"110900000902", "Old Clock", 0, 1, "$50.00", "", 0, ""}}},
      {"list_lvt.html",
       kLayoutLvt,
       {{"111000001001", "Banjo", -1, 0, "US $99.00", "", 0, ""},
        {"111000001002", "Fiddle", -1, 0, "US $150.00", "", 0, ""}}},
      {"list_clu.html",
       kLayoutClu,
       {{"111100001101", "Drum", -1, 0, "US $45.00", "", 0, ""},
        {"111100001102", "Flute", -1, 0, "US $12.00", "", 0, ""}}},
      {"list_my_itl.html",
       kLayoutMyItl,
       {{"111200001201", "Camera", 8, 0, "US $60.00", "", 0, ""},
        {"111200001202", "Lens", -1, 0, "", "US $85.00", 0, ""}}},
      {"list_no_layout.html", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::string page = LoadFixturePage(c.page);
    // An empty page would also give 0 rows and layout 0, so without this check a missing fixture
    // could pass the last case.
    ASSERT_FALSE(page.empty());
    CSearchPageParser parser;
    CObjectList rows(true);
    // With no job passed, no scheduled-run check applies.
    EXPECT_EQ(parser.ParseListPage(page, rows, nullptr), static_cast<int>(c.rows.size()));
    EXPECT_EQ(parser.LastLayout(), c.layout);
    ExpectRows(rows, c.rows);
  }
}

// Of two rows of the same layout, the one whose link carries 40 digits is dropped. Only the
// 12-digit number is kept, so the count is 1.
TEST_F(SearchPageParserTest, RowsWhoseNumberIsNoItemNumberAreDropped) {
  std::string tooLong(40, '7');
  std::string page =
      "<div class=\"clu clu-a\"><a class=\"vip\" href=\"https://www.ebay.com/itm/" + tooLong +
      "?h=1\">Cut</a><b class=\"g-std\">US $1.00</b></div>"
      "<div class=\"clu clu-b\"><a class=\"vip\" href=\"https://www.ebay.com/itm/111100009999?h=1\">Kept</a>"
      "<b class=\"g-std\">US $2.00</b></div>";
  CSearchPageParser parser;
  CObjectList rows(true);
  EXPECT_EQ(parser.ParseListPage(page, rows, nullptr), 1);
  ExpectRows(rows, {{"111100009999", "Kept", -1, 0, "US $2.00", "", 0, ""}});
}

// With Sheduled set, a page carrying a msg box of plain text yields no rows. A box whose text sits
// in a span still yields both rows, and with Sheduled 0 even the sign-in box is ignored.
TEST_F(SearchPageParserTest, ScheduledRunsSkipPagesWithAMessageBox) {
  struct Case {
    const char* message;
    int sheduled;
    int rows;
  } cases[] = {
      {"", 1, 2},
      {"<div class=\"msg\">Please sign in</div>", 1, 0},
      {"<div class=\"msg\"><span>0 results</span> found</div>", 1, 2},
      {"<div class=\"msg\">Please sign in</div>", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The message goes in front of the list_clu fixture, which alone yields two rows.
    std::string page = std::string(c.message) + LoadFixturePage("list_clu.html");
    CImportTask job;
    job.Sheduled = c.sheduled;
    CSearchPageParser parser;
    CObjectList rows(true);
    EXPECT_EQ(parser.ParseListPage(page, rows, &job), c.rows);
  }
}

// ReadLayout is called directly with the old-list layout. Zero to two miss rows before the hit
// still reach it, while three or four end the walk first, giving 0 rows.
TEST_F(SearchPageParserTest, OldListWalkEndsAfterThreeMissesInARow) {
  const std::string miss = "<tr class=\"single\"><td>nothing here</td></tr>";
  const std::string hit =
      "<tr class=\"single\"><td><input type=\"checkbox\" value=\"110900000777\"></td></tr>";
  struct Case {
    int misses;
    int rows;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.misses);
    std::string page = "<table>";
    for (int i = 0; i < c.misses; ++i) page += miss;
    // The hit is the last row, so reaching it depends only on how many misses come before it.
    page += hit + "</table>";
    CSearchPageParser parser;
    CObjectList rows(true);
    EXPECT_EQ(parser.ReadLayout(kLayoutOldList, page, rows), c.rows);
  }
}

// The base parser answers kListNotAvailable at every step, a null row and 0 list rows. The search
// parser on the same page returns 0 from FindItemList, with list text that holds "ebcTtl", so 0 is
// its success value.
TEST_F(SearchPageParserTest, BaseParserAnswersNotAvailable) {
  CListPageParser base;
  std::string text = LoadFixturePage("list_old.html"), out;
  CImportItem item;
  int position = 0;
  EXPECT_EQ(base.FindItemList(text, out), kListNotAvailable);
  EXPECT_EQ(base.GetListText(text, out), kListNotAvailable);
  EXPECT_EQ(base.FindNextRow(text, out, &position), kListNotAvailable);
  EXPECT_EQ(base.ParseRow(text, 0), nullptr);
  EXPECT_EQ(base.ParseRowTitle(text, item), kListNotAvailable);
  EXPECT_EQ(base.ParseRowItemNumber(text, item), kListNotAvailable);
  EXPECT_EQ(base.ParseRowBids(text, item), kListNotAvailable);
  EXPECT_EQ(base.ParseRowPrice(text, item), kListNotAvailable);
  EXPECT_EQ(base.ParseRowPayPal(text, item), kListNotAvailable);
  CObjectList rows(true);
  EXPECT_EQ(base.ParseListPage(text, rows, nullptr), 0);
  CSearchPageParser search;
  EXPECT_EQ(search.FindItemList(text, out), 0);
  EXPECT_NE(out.find("ebcTtl"), std::string::npos);
}

TEST_F(SearchPageParserTest, NextPageLinkReadings) {
  const std::string seller = "https://www.ebay.com/sch/anna/m.html?_ipg&_from&_nkw";
  // Worked cases: "Page 2 of 1,204" gives total 1204 with the comma dropped. A relative href is
  // made absolute on the address's host, and "&amp;" becomes "&". On the last page (5 of 5) the
  // result is 0 and next is empty even when a next link exists. Without a link the address is
  // raised: QfrtsZ100 to 150, &_pgn=2 to 3, QQ_pgnZ1 to Z2, and a missing _pgn is appended as
  // &_pgn=3.
  struct Case {
    const char* name;
    std::string page;
    std::string address;
    int result;
    const char* next;
    int current;
    int total;
  } cases[] = {
      {"paging block with a next link",
       "<div id=\"paging\"><table><tr><td>Page <b>2</b> of 1,204</td></tr></table></div>"
       "<span class=\"next\"><a href=\"/sch/anna/m.html?_pgn=3\">Next</a></span>",
       seller, 1, "https://www.ebay.com/sch/anna/m.html?_pgn=3", 2, 1204},
      {"paging block on its last page",
       "<div id=\"paging\"><table><tr><td>Page <b>5</b> of 5</td></tr></table></div>"
       "<span class=\"next\"><a href=\"/sch/anna/m.html?_pgn=6\">Next</a></span>",
       seller, 0, "", 5, 5},
      {"pgn-td-l without the Page word",
       "<table><tr><td class=\"pgn-td-l\"><span>Page <b>1</b> of 3</span></td>"
       "<td class=\"pgn-td-c\"><span class=\"pgn-n\"><a href=\"https://www.ebay.com/sch/p2?a=1&amp;b=2\">"
       "&gt;</a></span></td></tr></table>",
       seller, 1, "https://www.ebay.com/sch/p2?a=1&b=2", 1, 3},
      {"pgn-td-l with the Page word",
       "<table><tr><td class=\"pgn-td-l\"><span>Page</span> <span>2<span> of 4</span></span></td>"
       "<td class=\"pgn-td-c\"><span class=\"pgn-n\"><a href=\"/sch/p3\">&gt;</a></span></td></tr></table>",
       seller, 1, "https://www.ebay.com/sch/p3", 2, 4},
      {"page line with a next link",
       "<div class=\"page\"><span>Page</span> <b>1</b> <i>of</i> 6</div>"
       "<a title=\"Next page of results\" href=\"https://www.ebay.com/sch/next2\">Next</a>",
       seller, 1, "https://www.ebay.com/sch/next2", 1, 6},
      {"QfrtsZ raised by 50", "<div class=\"page\">Page 3 of 9</div>",
       "https://www.ebay.com/sch/i.html?QfrtsZ100QQsacatZ1", 1,
       "https://www.ebay.com/sch/i.html?QfrtsZ150QQsacatZ1", 3, 9},
      {"&_pgn=2 on page 2 of 5", "<div class=\"page\">Page 2 of 5</div>",
       "https://www.ebay.com/sch/i.html?_nkw=lamp&_pgn=2&_skc=50", 1,
       "https://www.ebay.com/sch/i.html?_nkw=lamp&_pgn=3&_skc=50", 2, 5},
      {"no _pgn: appended in the & style", "<div class=\"page\">Page 2 of 5</div>",
       "https://www.ebay.com/sch/i.html?_nkw=lamp&_sop=12&_ipg=50", 1,
       "https://www.ebay.com/sch/i.html?_nkw=lamp&_sop=12&_ipg=50&_pgn=3", 2, 5},
      {"QQ/Z style", "<div class=\"page\">Page 1 of 2</div>",
       "https://www.ebay.com/sch/i.html?satitleZlampQQ_pgnZ1QQfrppZ50", 1,
       "https://www.ebay.com/sch/i.html?satitleZlampQQ_pgnZ2QQfrppZ50", 1, 2},
      {"page line on its last page", "<div class=\"page\">Page 5 of 5</div>",
       "https://www.ebay.com/sch/i.html?_nkw=x&_pgn=5", 0, "", 5, 5},
      {"Location preset makes a relative link absolute",
       "HTTP/1.1 302 Found\r\nLocation: https://www.ebay.co.uk/sch/moved.html\r\n\r\nHTTP/1.1 200 OK\r\n\r\n"
       "<div class=\"page\">Page 1 of 2</div><a title=\"Next page of results\" "
       "href=\"/sch/moved2.html\">n</a>",
       seller, 1, "https://www.ebay.co.uk/sch/moved2.html", 1, 2},
      {"another scheme is not followed",
       "<div class=\"page\">Page 1 of 2</div><a title=\"Next page of results\" "
       "href=\"javascript:go(2)\">n</a>",
       seller, 1, "", 1, 2},
      {"no paging at all", "<html>nothing</html>", seller, 0, "", 0, 0},
  };
  // A later case covers a Location header in an earlier response block, which sets the host for a
  // relative link. A javascript: href gives result 1 with an empty next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSearchPageParser parser;
    // Next starts as "stale" and the counts as -5, so every case shows that all three outputs are
    // overwritten, even with no paging at all.
    std::string next = "stale";
    int current = -5, total = -5;
    EXPECT_EQ(parser.ParseNextPageLink(c.page, c.address, next, &current, &total), c.result);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(total, c.total);
  }
}
