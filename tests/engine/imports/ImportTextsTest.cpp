// The texts and addresses of an import run and the My eBay pager readings.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/imports/ImportRun.h"
#include "engine/pages/ImportItem.h"
#include "settings/ImportTask.h"
#include "site/EbayHosts.h"

TEST(ImportTextsTest, MyEbayPagingReadings) {
  // Relative next links are resolved against this address's host.
  const std::string address = "https://my.ebay.com/ws/eBayISAPI.dll?MyeBay&CurrentPage=MyeBayWon&GotoPage=1";
  // result is 1 whenever a pager or a next link is found. In the first case "1,3" shows a
  // thousands comma dropped from the total (13), and &amp; in links is decoded to &.
  struct Case {
    const char* name;
    std::string page;
    int result;
    const char* next;
    int current;
    int total;
  } cases[] = {
      {"paging block",
       "<div id=\"paging\"><table><tr><td>Page <b>1</b> of 1,3</td></tr></table></div>"
       "<span class=\"next\"><a href=\"/ws/eBayISAPI.dll?MyeBay&amp;GotoPage=2\">Next</a></span>",
       1, "https://my.ebay.com/ws/eBayISAPI.dll?MyeBay&GotoPage=2", 1, 13},
      {"pgn-0 with spans",
       "<div class=\"pgn-0\"><span>Page</span> <span>2<span> of <span>4</span></span></span>"
       "<span class=\"pgn-n\"><a href=\"https://my.ebay.com/p?a=1&amp;GotoPage=3\" "
       "title=\"Next\">n</a></span></div>",
       1, "https://my.ebay.com/p?a=1&GotoPage=3", 2, 4},
      {"pgn-0 on a one-page list", "<div class=\"pgn-0\">Page <b>1</b> of <b>1</b></div>", 1, "", 1, 1},
      {"pgn-td-l",
       "<table><tr><td class=\"pgn-td-l\"><span>Page <b>3</b> of 5</span></td><td class=\"pgn-td-c\">"
       "<span class=\"pgn-n\"><a href=\"/p4\">&gt;</a></span></td></tr></table>",
       1, "https://my.ebay.com/p4", 3, 5},
      {"pager table",
       "<table class=\"pager\"><tr><td><div class=\"pg-cnt\"><span class=\"pg-cpp\">2</span><span>of "
       "6</span></div>"
       "<b class=\"pg-rp\">25</b><a title=\"Next page\" "
       "onclick=\"displayThrobber(&quot;https://my.ebay.com/ws/"
       "eBayISAPI.dll?MyeBay&amp;View=Won&amp;Page "
       "3&amp;ssPageName=STRK:ME:PAGE&quot;)\">n</a></td></tr></table>",
       1, "https://my.ebay.com/ws/eBayISAPI.dll?MyeBay&View=Won&Page&nbsp;3&ssPageName=STRK:ME:PAGE", 2, 6},
      {"next cell without a pager",
       "<table><tr><td class=\"next\"><a href=\"/next?x=1&amp;y=2\" id=\"n\">n</a></td>", 1,
       "https://my.ebay.com/next?x=1&y=2", 0, 0},
      {"nothing", "<html>no pager</html>", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The out values start as "stale" and -1, so each case shows the parser writes them; the
    // "nothing" case sets "", 0 and 0 and returns 0.
    std::string next = "stale";
    int current = -1, total = -1;
    EXPECT_EQ(ParseMyEbayPaging(c.page, address, next, &current, &total), c.result);
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(total, c.total);
  }
}

TEST(ImportTextsTest, FailureTexts) {
  // Code 260 names the CAPTCHA measure and doubles the address's percent sign. Code 208 with a
  // second argument of 1 gives the sign-in text, naming the user only when one is given. An
  // unknown code such as 500 leaves the parentheses empty.
  EXPECT_EQ(FormatImportError(260, 0, "", "https://x/a%20b"),
            "Import failed (eBay CAPTCHA security measure)\r\nhttps://x/a%%20b\r\n");
  EXPECT_EQ(FormatImportError(208, 1, "anna", ""), "Sign in for user anna failed\r\n\r\n");
  EXPECT_EQ(FormatImportError(208, 1, "", ""), "Sign in failed\r\n\r\n");
  EXPECT_EQ(FormatImportError(500, 0, "", "u"), "Import failed ()\r\nu\r\n");
}

TEST(ImportTextsTest, AddressesAreHttpsWithEncodedNames) {
  // The seller name is percent-encoded, so "&", "/" and "?" become %26, %2F and %3F.
  EXPECT_EQ(BuildSellerSearchUrl("a&b/c?"), "https://" + std::string(GetEbayHost(kHostSearch)) +
                                                "/sch/a%26b%2Fc%3F/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12");
  std::string won = BuildMyEbayListUrl(kImportWon);
  EXPECT_EQ(
      won.rfind("https://" + std::string(GetEbayHost(kHostMyEbay)) + "/ws/eBayISAPI.dll?MyeBay&LogUID=%s", 0),
      0u);
  // The encoded name starts exactly where the %s placeholder stood, so the text before it is
  // unchanged.
  EXPECT_EQ(FormatMyEbayListUrl(won, "x&y", 3).find("LogUID=x%26y&"), won.find("LogUID=%s"));
  EXPECT_NE(FormatMyEbayListUrl(won, "x", 3).find("GotoPage=3&"), std::string::npos);
  EXPECT_EQ(BuildMyEbayListUrl(kImportSold).rfind("https://my.", 0), 0u);
  // Selling has no My eBay list address and gives an empty string.
  EXPECT_EQ(BuildMyEbayListUrl(kImportSelling), "");
}

TEST(ImportTextsTest, InlineTagsAndCollectedRows) {
  std::string text = "<span>Page</span> <b>2</b> of 3";
  // Tags are removed along with the spaces between them, leaving "Page2of3".
  EXPECT_EQ(StripInlineTags(text), "Page2of3");

  CObjectList collected(true);
  auto* row = new CImportItem;
  std::snprintf(row->ItemNumber, sizeof row->ItemNumber, "120000000001");
  row->Text = "Brass Lamps";
  collected.Add(row);
  CImportItem same, other;
  std::snprintf(same.ItemNumber, sizeof same.ItemNumber, "120000000001");
  std::snprintf(other.ItemNumber, sizeof other.ItemNumber, "120000000002");
  other.Text = "brass lamps";
  // A row with the same item number is already collected. For saved searches a row whose text
  // matches regardless of case is also already collected; an empty list never holds a match.
  EXPECT_EQ(IsNotYetCollected(same, collected, kImportWatching), 0);
  EXPECT_EQ(IsNotYetCollected(other, collected, kImportWatching), 1);
  EXPECT_EQ(IsNotYetCollected(other, collected, kImportSavedSearches), 0);
  CObjectList empty;
  EXPECT_EQ(IsNotYetCollected(same, empty, kImportWatching), 1);
}

TEST(ImportTextsTest, JobDescriptionShowsThePasswordLengthOnly) {
  CImportTask job;
  job.Name = "n";
  job.Type = 3;
  job.SetUser("anna");
  job.SetPass("secret7");
  job.AllAuctions = 4;
  std::string text = DescribeImportJob(job);
  // The description starts with fixed keys in a fixed order, and a new task has TimeHour 12.
  EXPECT_EQ(text.rfind("TW import:\r\nName=n\r\nFavorite=\r\nType=3\r\nTimeHour=12\r\n", 0), 0u);
  // Pass shows the password's length, 7 for "secret7", and never the password itself.
  EXPECT_NE(text.find("\r\nUser=anna\r\nPass=7\r\nLimit=0\r\nFixedAuctions=0\r\nAllAuctions=4\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Sheduled=0\r\nCurrentPageOnly=0\r\n"), std::string::npos);
  EXPECT_EQ(text.find("secret7"), std::string::npos);
}
