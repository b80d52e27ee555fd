// Every page parser on thousands of deterministic mutations of the fixture
// pages (bytes flipped, cut, dropped, markers spliced in, truncations, huge
// numbers, invalid UTF-8, NUL bytes, long lines, markers repeated and
// nested, other line ends): none may crash, overrun or hang; and the
// minimised pages that once made readers go back over the page for each
// marker, at the sizes that showed it. Counts are fixed and the seed is
// constant, so a failure repeats.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/imports/ImportRun.h"
#include "engine/pages/AccountPages.h"
#include "engine/pages/AuctionPageParsers.h"
#include "engine/pages/BidHistory.h"
#include "engine/pages/BidPages.h"
#include "engine/pages/EndTimeReaders.h"
#include "engine/pages/FormCollector.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/ItemStatus.h"
#include "engine/pages/MyEbayReaders.h"
#include "engine/pages/SearchPageParser.h"
#include "engine/pages/SignInPages.h"
#include "engine/pages/TimePage.h"
#include "engine/pages/WapItemPageParser.h"
#include "auctions/AuctionItem.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/FuzzSupport.h"
#include "tests/support/TestDataRoot.h"

namespace {
// Feeds every page reader a stream of broken pages built from the fixtures, and checks only that
// each call returns. Mutate applies one to eight random edits drawn from a std::mt19937: a byte
// overwrite, an erase, a splice of one of these markers, a truncation, a copy of part of the page
// into itself, or a run of control bytes. RunEveryParser hands the result to each reader in turn,
// giving separate copies to those that take the page as a modifiable string. Before each test the
// fixture sets the test data root and creates sync objects named by process id, and it closes them
// afterwards. The last test rebuilds the minimised pages at full size and checks the answer each
// of them gives.
const char* const kFragments[] = {
    "<",
    ">",
    "\"",
    "</div>",
    "</span>",
    "</td>",
    "</tr>",
    "</table>",
    "</form>",
    "<form",
    "<input ",
    "href=",
    "id=\"itIn\">",
    "class=\"set_link\">",
    "<a name=\"",
    "Anchor",
    "class=\"c_Title\"",
    "id=\"Won\"",
    "bgcolor=",
    "class=\"error\">",
    "(Enter",
    "<span style",
    "name=\"key\"",
    "name=\"uiid\" VALUE=\"",
    "Attention Buyer",
    "class=\"endedDate\"",
    "class=\"u-flL\"",
    "<span>(",
    ")</span>",
    "urrent bid:",
    "-_bidPrice",
    "id=\"v4-1-msg\"",
    "The official eBay Time is now:</p><p><b>",
    "</b></p>",
    ",",
    "PDT",
    "<BR>",
    "US Naval Observatory Master Clock Time",
    "value=\"",
    "action=\"",
    "class=\"titleHeadFont\">",
    "<table",
    "<tr bgcolor",
    "class=\"onheadNav\">",
    "Bids:",
    "class=\"contentValueFont\">",
    "Transaction type",
    "class=\"ViShipSecBorder\">",
    "ember Id: </b>",
    "(item 110011223344 ",
    ")</title>",
    "<td>",
    "</td><td>",
    "Current bid:",
    "/Member/Bid.aspx",
    "<img",
    "src=\"",
    " PM",
    "class=\"vi-is-bidt",
    "bidt\">Bid",
    "/eBayISAPI.dll?ViewBids",
    "qty-test",
    "<span>bid",
    "Seller:",
    ":feedback:",
    "title=\"",
    "&#160;Positive feedback",
    "class=\"s-gray",
    "<div ",
    "class=\"s-details\">",
    "vi-shp-pdg-rt\"",
    "ItemPreviewBox_img",
    "class=\"sh-DlvryDtl\">Post to: ",
    "<table id=\"item_",
    "class=\"li nol",
    "class=\"li rsit",
    "class=\"li n\">",
    "class=\"nol",
    "class=\"lyr\"",
    "class=\"ic rsittlref\"",
    "class=\"ittl\"",
    "class=\"single",
    "class=\"ebcTtl",
    "QitemZ",
    "class=\"lvt\"",
    "class=\"clu clu",
    "class=\"my_itl-itR",
    "class=\"g-b\">",
    "class=\"bids bin",
    "id=\"paging",
    "class=\"pgn-td-l",
    "class=\"pgn-n\"",
    "class=\"page\"",
    "title=\"Next page of results",
    "Location: ",
    "<span>Page</span>",
    "class=\"pgn-0",
    "class=\"pager",
    "Page 1</strong> of",
};

// Edits apply one after another to one copy, so each position is drawn against the size left by
// the edits before it. The position runs from 0 to size, so an insert can go at the end, while an
// overwrite there is skipped.
std::string Mutate(const std::string& page, std::mt19937& random) {
  std::string out = page;
  int edits = 1 + static_cast<int>(random() % 8);
  for (int e = 0; e < edits; ++e) {
    size_t at = out.empty() ? 0 : random() % (out.size() + 1);
    switch (random() % 6) {
      case 0:
        if (at < out.size()) out[at] = static_cast<char>(random() % 256);
        break;
      case 1: out.erase(at, random() % 64); break;
      case 2: out.insert(at, kFragments[random() % (sizeof kFragments / sizeof kFragments[0])]); break;
      case 3: out.resize(at); break;
      case 4:
        // The guard keeps random() % out.size() from dividing by zero on an empty page. substr
        // clamps a copy that runs past the end.
        if (!out.empty()) out.insert(at, out.substr(random() % out.size(), random() % 128));
        break;
      // Inserts one to three copies of a single byte below 32, which covers NUL, tabs and line
      // ends.
      default: out.insert(at, std::string(1 + random() % 3, static_cast<char>(random() % 32))); break;
    }
  }
  return out;
}

// The list-page layouts one by one and chosen, and the pager readings
// against addresses in each page-parameter style.
void RunListReaders(const std::string& page) {
  CSearchPageParser search;
  // Every layout from kLayoutItemTable to kLayoutMyItl is tried directly, each with a fresh copy
  // of the page and a fresh list, so no layout sees another's results. ParseListPage then chooses
  // a layout itself.
  for (int layout = kLayoutItemTable; layout <= kLayoutMyItl; ++layout) {
    std::string copy = page;
    CObjectList rows(true);
    search.ReadLayout(layout, copy, rows);
  }
  std::string copy = page;
  CObjectList rows(true);
  search.ParseListPage(copy, rows, nullptr);
  // One address for each page-parameter style, one of them holding a very large number, plus an
  // empty address and a script address, are given to both next-page readers.
  for (const char* address : {"https://www.ebay.com/sch/i.html?_nkw=x&_pgn=2",
                              "http://a/b?c=QfrtsZ9999999QQ_pgnZ1", "", "javascript:x"}) {
    std::string next;
    int current = 0, total = 0;
    search.ParseNextPageLink(page, address, next, &current, &total);
    ParseMyEbayPaging(page, address, next, &current, &total);
  }
}

void RunEveryParser(const std::string& page) {
  CParsedItem item;
  std::snprintf(item.ItemNumber, sizeof item.ItemNumber, "110011223344");
  {
    // All the list readers append to one list, which grows from call to call.
    CObjectList rows(true);
    ReadWatchingRows(page, rows, 0);
    ReadBiddingRows(page, rows, 0);
    ReadWonRows(page, rows, 0);
    ReadSoldRows(page, rows, 1);
    ReadSoldRows(page, rows, 0);
    ReadSavedSearchRows(page, rows, 0);
  }
  std::string address, body;
  int signedIn = 0, code = 0;
  DetectSignInPage(page, &signedIn, &code, address, body);
  IsAdultSignInPage(page);
  BuildSignInPost(page, address, body, "user", "secret");
  BuildBidPost(page, address, body, "user", "secret");
  BuildAdultCheckPost(page, address, body);
  BuildAdultSigninPost(page, address, body);
  // The three classifiers share a signature that takes the page by non-const reference, so each
  // one gets its own copy.
  for (int (*classify)(std::string&, CParsedItem&) :
       {ParseBuyItNowReviewPage, ParseBuyItNowResultPage, ParseBidResultPage}) {
    std::string copy = page;
    classify(copy, item);
  }
  std::string copy = page;
  ParseBidReviewPage(copy, item, 1);
  ReadItemStatusBanner(page);
  IsItemEnded(page);
  ClockSyncResult sync;
  ParseTimePage(page, &sync, 0, 0);
  std::string itemPage = page;
  // From here on the same item is passed to every reader, so fields left by one call reach the
  // next.
  ProcessItemPage(itemPage, item);
  for (int full : {0, 1}) {
    std::string wapPage = page;
    ProcessWapItemPage(wapPage, item, full);
  }
  std::string date;
  int dayFirst = 0;
  // Only the first 64 bytes go to the date converter.
  ConvertWapDate(page.substr(0, 64), date, &dayFirst);
  CAuctionItem auction;
  CopyItemText(auction.ItemNumber, "110011223344");
  itemPage = page;
  // These overloads take a CAuctionItem pointer. itemPage is reset from page before each call, so
  // each one starts from the unchanged page.
  ProcessItemPage(itemPage, &auction);
  itemPage = page;
  ProcessWapItemPage(itemPage, &auction, 1);
  ParseUkEndTime(page, item);
  ParseBidHistoryPage(page, item, 0);
  ParseBidHistoryPage(page, item, 1);
  ParseAccountFees(page, item);
  ParseShippingCost(page, item);
  ParseCurrencyRates(page);
  RunListReaders(page);
}

class PageParserFuzzTest : public ::testing::Test {
protected:
  // The data root and sync objects are set up before any reader runs. The process id in the scope
  // name keeps concurrent test processes on separate objects.
  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".fuzz" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};
}  // namespace

TEST_F(PageParserFuzzTest, MutatedFixturesNeverCrashOrHang) {
  std::vector<std::string> pages;
  for (const std::string& name : FixturePageNames()) pages.push_back(LoadFixturePage(name));
  ASSERT_GE(pages.size(), 20u);
  // The fixed seed gives the same 3000 pages on every run, cycling through the fixtures by index.
  std::mt19937 random(20261206);
  const int kMutations = 3000;
  for (int i = 0; i < kMutations; ++i) {
    std::string page = Mutate(pages[static_cast<size_t>(i) % pages.size()], random);
    RunEveryParser(page);
  }
  // Then every prefix of each fixture in 7-byte steps, starting from the empty prefix, and
  // reaching the whole page when its size is a multiple of 7.
  for (const std::string& page : pages)
    for (size_t cut = 0; cut <= page.size(); cut += 7) RunEveryParser(page.substr(0, cut));
  // One very long run of '<', then a page that starts with NULs. The explicit length of 9 keeps
  // the NULs in the string.
  RunEveryParser(std::string(100000, '<'));
  RunEveryParser(std::string("\0\0\0<form", 9));
  // Getting here without a crash or hang is the pass.
  SUCCEED();
}

namespace {
// The text repeated until the page holds `size` bytes.
std::string RepeatTo(const std::string& text, size_t size) {
  std::string out;
  out.reserve(size + text.size());
  while (out.size() < size) out += text;
  return out;
}
}  // namespace

TEST_F(PageParserFuzzTest, TheFuzzGeneratorsMutationsNeverCrash) {
  std::vector<std::string> pages;
  for (const std::string& name : FixturePageNames()) pages.push_back(LoadFixturePage(name));
  ASSERT_GE(pages.size(), 20u);
  std::vector<std::string> fragments(std::begin(kFragments), std::end(kFragments));
  // CFuzzMutator has its own seed and the same markers, so its mutations differ from Mutate's and
  // still repeat from run to run.
  CFuzzMutator mutator(20261214, fragments);
  const int kMutations = 600;
  for (int i = 0; i < kMutations; ++i)
    RunEveryParser(mutator.Mutate(pages[static_cast<size_t>(i) % pages.size()]));
  SUCCEED();
}

// The three shapes, each read whole, with the answer the page gives.
TEST_F(PageParserFuzzTest, MinimisedPagesReadWithTheirAnswers) {
  // A seller's description: the price marker 3,000 times in one span.
  const std::string item = LoadFuzzInput("item-bidprice-marker-run.html");
  ASSERT_FALSE(item.empty());
  // open is just past "<span>" (6 bytes) and close is at "</span>", so the span's inner text is
  // repeated in place to 30000 bytes.
  const size_t open = item.find("<span>") + 6, close = item.find("</span>");
  std::string itemPage =
      item.substr(0, open) + RepeatTo(item.substr(open, close - open), 30000) + item.substr(close);
  CParsedItem parsed;
  std::snprintf(parsed.ItemNumber, sizeof parsed.ItemNumber, "110011223344");
  ParseItemPrice(itemPage, parsed);
  // The price stays 0: the repeated marker inside the description yields no price.
  EXPECT_EQ(parsed.CurrentPrice, 0);

  // The bidding list: the link row 210 times, then text to 1,000,000
  // bytes before any "</tr>": one auction.
  const std::string bidding = LoadFuzzInput("bidding-link-repeated.html");
  ASSERT_FALSE(bidding.empty());
  const size_t link = bidding.find("<a href=");
  std::string biddingPage = bidding;
  // The link and everything after it is appended 209 more times, 210 copies in all. Filler then
  // brings the page to about 1,000,000 bytes before the row and table close.
  for (int i = 1; i < 210; ++i) biddingPage += bidding.substr(link);
  biddingPage += RepeatTo("filler ", 1000000 - biddingPage.size());
  biddingPage += "</tr></table>";
  CObjectList rows(true);
  ReadBiddingRows(biddingPage, rows, 0);
  // Every copy is the same link text, so they all carry one item number and give a single row.
  ASSERT_EQ(rows.GetSize(), 1);
  EXPECT_STREQ(static_cast<CImportItem*>(rows.GetAt(0))->ItemNumber, "440044556677");

  // The bid review page: the error span opened 25,000 times before its
  // text: no span is whole, so none asks for more.
  const std::string review = LoadFuzzInput("bidreview-error-span-nested.html");
  ASSERT_FALSE(review.empty());
  const std::string span = "<span class=\"error\">";
  const size_t at = review.find(span);
  // The opening tag of the error span is repeated 25,000 times at its first place, followed by the
  // original page from there on.
  std::string reviewPage = review.substr(0, at) + RepeatTo(span, span.size() * 25000) + review.substr(at);
  CParsedItem bid;
  std::snprintf(bid.ItemNumber, sizeof bid.ItemNumber, "110011223344");
  EXPECT_NE(ParseBidReviewPage(reviewPage, bid, 1), 410);

  // And each of them mutated.
  CFuzzMutator mutator(20261215,
                       {"-_bidPrice", "<span>", "</span>", "<tr>", "</tr>", "<span class=\"error\">"});
  // Fifty mutations of each of the three minimised pages, using as fragments the markers these
  // shapes are built from.
  for (const std::string* page : {&item, &bidding, &review})
    for (int i = 0; i < 50; ++i) RunEveryParser(mutator.Mutate(*page));
}
