// The attribute and address readers and the My eBay list readers on small
// hand-written pages of both page generations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pages/AttributeReader.h"
#include "engine/pages/HtmlInputField.h"
#include "engine/pages/ImportItem.h"
#include "engine/pages/MyEbayReaders.h"
#include "tests/support/FakeSitePages.h"

namespace {
// Tests the HTML attribute and URL host readers, the defaults of a new import row and the My eBay
// list readers, which append CImportItem rows to a CObjectList. Each list reader takes a page, a
// list and a mode argument, and returns how many rows it added. The rows are then inspected
// through Row, which downcasts an entry of the list, and Numbers, which collects their item
// numbers in list order. All the lists are built with true, and the tests add rows to them with
// new.
CImportItem* Row(const CObjectList& rows, int index) {
  return dynamic_cast<CImportItem*>(rows.GetAt(index));
}

std::vector<std::string> Numbers(const CObjectList& rows) {
  std::vector<std::string> numbers;
  for (int i = 0; i < rows.GetSize(); ++i) numbers.push_back(Row(rows, i)->ItemNumber);
  return numbers;
}
}  // namespace

TEST(AttributeReader, GetHtmlAttributeTable) {
  struct Case {
    const char* text;
    const char* name;
    int result;
    const char* value;
  };
  // GetHtmlAttribute tries the lower-case name first and then an upper-case one, and it needs a
  // closing quote pair. On any miss it returns 205 with an empty value. Because value starts as
  // "junk", each miss case shows that the value is cleared.
  const Case cases[] = {
      {"<input type=\"hidden\" name=\"item\" value=\"123\">", "value", 0, "123"},
      {"<INPUT TYPE=\"hidden\" NAME=\"x\" VALUE=\"Big\">", "value", 0, "Big"},  // second, upper-case try
      {"<input value=\"\">", "value", 0, ""},
      {"<input value=abc>", "value", 205, ""},         // no quote pair
      {"<input value=\"abc>", "value", 205, ""},       // one quote only
      {"<input name=\"a\">value=", "value", 205, ""},  // marker at the very end
      {"<input name=\"a\">", "value", 205, ""},
      {"", "value", 205, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string value = "junk";
    EXPECT_EQ(GetHtmlAttribute(c.text, c.name, value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(AttributeReader, ReadHtmlInputFieldSumsTheMisses) {
  CHtmlInputField field;
  EXPECT_EQ(ReadHtmlInputField("<input type=\"hidden\" name=\"item\" value=\"123\">", field), 0);
  EXPECT_EQ(field.type, "hidden");
  EXPECT_EQ(field.name, "item");
  EXPECT_EQ(field.value, "123");
  CHtmlInputField partial;
  // Both type and value are missing, and the result adds one 205 for each (2 x 205 = 410). The
  // name is still filled in.
  EXPECT_EQ(ReadHtmlInputField("<input name=\"q\">", partial), 410);
  EXPECT_EQ(partial.name, "q");
}

TEST(AttributeReader, GetUrlHostTable) {
  struct Case {
    const char* address;
    int maximum;
    int keepScheme;
    const char* host;
  };
  // maximum bounds where the host may end. keepScheme keeps the scheme prefix only when the
  // address has one; a bare host comes back as it is.
  const Case cases[] = {
      {"http://www.ebay.com/itm/123", 64, 0, "www.ebay.com"},
      {"http://www.ebay.com/itm/123", 64, 1, "http://www.ebay.com"},
      {"http://www.ebay.com/itm/123", 10, 0, ""},  // the host ends beyond the maximum
      {"http://www.ebay.com", 64, 0, "www.ebay.com"},
      {"www.ebay.co.uk/sch/x", 64, 1, "www.ebay.co.uk"},
      {"", 64, 0, ""},
      {"http:/", 64, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // The buffer starts as "junk", so an empty expectation shows the returned host is cleared and
    // not left over.
    char host[80] = "junk";
    EXPECT_STREQ(GetUrlHost(c.address, host, c.maximum, c.keepScheme), c.host);
  }
}

TEST(ImportItem, NewRowDefaultsAndNumberLookup) {
  CObjectList rows(true);
  // An empty list reports any number as absent, returning 1.
  EXPECT_EQ(IsItemNumberNotInArray("110011223344", rows), 1);
  auto* row = new CImportItem;
  EXPECT_EQ(row->BidCount, -1);
  EXPECT_EQ(row->Selected, 1);
  EXPECT_EQ(row->DuplicateMark, 1);
  EXPECT_EQ(row->PayPal + row->BuyItNow + row->Kind, 0);
  EXPECT_STREQ(row->Price, "");
  std::snprintf(row->ItemNumber, sizeof row->ItemNumber, "110011223344");
  rows.Add(row);
  EXPECT_EQ(IsItemNumberNotInArray("110011223344", rows), 0);
  // The lookup compares whole numbers: a number one digit short of a stored one is still absent.
  EXPECT_EQ(IsItemNumberNotInArray("11001122334", rows), 1);
}

TEST(MyEbayReaders, WatchingBlocksSkipRepeatsAndRowsWithoutNumber) {
  CObjectList rows(true);
  // The blocks fixture repeats a number and has a row without one, and neither adds a row, so
  // three rows remain.
  EXPECT_EQ(ReadWatchingRows(LoadFixturePage("myebay_watching_blocks.html"), rows, 0), 3);
  EXPECT_EQ(Numbers(rows), (std::vector<std::string>{"110011223344", "220022334455", "330033445566"}));
  EXPECT_EQ(Row(rows, 0)->Text, "Brass lamp");
  EXPECT_EQ(Row(rows, 1)->Text, "Old clock");  // number from the ttl_ id
}

TEST(MyEbayReaders, WatchingTableGivesPriceBidsAndBuyItNow) {
  CObjectList rows(true);
  EXPECT_EQ(ReadWatchingRows(LoadFixturePage("myebay_watching_table.html"), rows, 0), 2);
  EXPECT_EQ(Numbers(rows), (std::vector<std::string>{"110011223344", "220022334455"}));
  EXPECT_EQ(Row(rows, 0)->Text, "Brass lamp");
  // The price stays as the page's text, currency included. The bid count and the Buy It Now mark
  // are read for each row.
  EXPECT_STREQ(Row(rows, 0)->Price, "US $12.00");
  EXPECT_EQ(Row(rows, 0)->BidCount, 3);
  EXPECT_EQ(Row(rows, 0)->BuyItNow, 1);
  EXPECT_STREQ(Row(rows, 1)->Price, "GBP 4.50");
  EXPECT_EQ(Row(rows, 1)->BidCount, 0);
  EXPECT_EQ(Row(rows, 1)->BuyItNow, 0);
}

TEST(MyEbayReaders, BiddingTableTakesThirdAndFourthCells) {
  CObjectList rows(true);
  // Per the test name, each row's price and title come from the third and fourth cells of its
  // table row.
  EXPECT_EQ(ReadBiddingRows(LoadFixturePage("myebay_bidding_table.html"), rows, 0), 2);
  EXPECT_EQ(Numbers(rows), (std::vector<std::string>{"110011223344", "220022334455"}));
  EXPECT_STREQ(Row(rows, 0)->Price, "US $15.50");
  EXPECT_EQ(Row(rows, 0)->Text, "Brass lamp");
  EXPECT_EQ(Row(rows, 1)->Text, "Old clock");
}

TEST(MyEbayReaders, WonTableEndsAtARowWithoutTitle) {
  CObjectList rows(true);
  // Reading ends at the first row without a title, so only two rows come back.
  EXPECT_EQ(ReadWonRows(LoadFixturePage("myebay_won_table.html"), rows, 0), 2);
  EXPECT_EQ(Numbers(rows), (std::vector<std::string>{"110011223344", "220022334455"}));
  EXPECT_EQ(Row(rows, 0)->BidCount, 2);
  EXPECT_STREQ(Row(rows, 0)->Price, "US $20.00");
  EXPECT_EQ(Row(rows, 1)->Text, "Old clock");
  EXPECT_STREQ(Row(rows, 1)->Price, "US $7.25");
}

TEST(MyEbayReaders, SoldAndUnsoldTablesByMode) {
  std::string page = LoadFixturePage("myebay_sold_table.html");
  CObjectList sold(true), unsold(true);
  // The mode argument picks the section: 1 reads the sold rows and 0 the unsold ones, here from
  // one page into two lists.
  EXPECT_EQ(ReadSoldRows(page, sold, 1), 2);
  EXPECT_EQ(Numbers(sold), (std::vector<std::string>{"440044556677", "550055667788"}));
  EXPECT_EQ(Row(sold, 1)->BidCount, 3);
  EXPECT_STREQ(Row(sold, 1)->Price, "US $1.00");
  EXPECT_EQ(ReadSoldRows(page, unsold, 0), 1);
  EXPECT_EQ(Row(unsold, 0)->Text, "Unsold chair");
  EXPECT_EQ(Row(unsold, 0)->BidCount, 0);
}

TEST(MyEbayReaders, SavedSearchesAreOnePerNameWhateverTheCase) {
  CObjectList rows(true);
  // Saved searches are kept once per name whatever the case. A row holds the name in Text, the
  // search address in ExtraText, the fixed "Saved Search" in ItemNumber and kImportKindSavedSearch
  // in Kind.
  EXPECT_EQ(ReadSavedSearchRows(LoadFixturePage("myebay_saved_searches.html"), rows, 0), 2);
  EXPECT_EQ(Row(rows, 0)->Text, "Brass lamps");
  EXPECT_EQ(Row(rows, 0)->ExtraText, "http://shop.ebay.com/?_nkw=brass+lamp");
  EXPECT_STREQ(Row(rows, 0)->ItemNumber, "Saved Search");
  EXPECT_EQ(Row(rows, 0)->Kind, kImportKindSavedSearch);
  EXPECT_EQ(Row(rows, 1)->Text, "Tin toys");
}

TEST(MyEbayReaders, AtMost202RowsFromOnePage) {
  std::string page;
  // 250 item blocks with distinct numbers; the reader stops at 202 rows.
  for (int i = 0; i < 250; ++i)
    page += "<div id=\"itIn\"><a href=\"http://www.ebay.com/itm/x-/" + std::to_string(100000000 + i) +
            "?a\">T</a>                                                  </div>";
  CObjectList rows(true);
  EXPECT_EQ(ReadWatchingRows(page, rows, 0), 202);
}

TEST(MyEbayReaders, EmptyAndGarbagePagesGiveNoRows) {
  for (const char* page : {"", "<", "<div id=\"itIn\">", "<a name=\"",
                           "id=\"Won\"<tr bgcolor=", "class=\"set_link\"><a href=\"x"}) {
    SCOPED_TRACE(page);
    CObjectList rows(true);
    // One list is shared by all five readers, and each must report 0 added for every fragment:
    // each is a marker cut off before what should follow it.
    EXPECT_EQ(ReadWatchingRows(page, rows, 0), 0);
    EXPECT_EQ(ReadBiddingRows(page, rows, 0), 0);
    EXPECT_EQ(ReadWonRows(page, rows, 0), 0);
    EXPECT_EQ(ReadSoldRows(page, rows, 1), 0);
    EXPECT_EQ(ReadSavedSearchRows(page, rows, 0), 0);
  }
}
