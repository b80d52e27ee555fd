// The start and end lines of the event log around each request type.
#include <gtest/gtest.h>

#include "engine/workers/WorkerLogLines.h"
#include "base/RequestCodes.h"

namespace {

// One filled subject; each case gets a fresh copy, and the tests below change single fields of it.
WorkerLineSubject Subject() {
  WorkerLineSubject s;
  s.itemNumber = "123456789012";
  s.title = "Brass sextant";
  s.seller = "oldsalt";
  s.account = "sniper";
  s.hasAuction = true;
  s.maxBid = 50;
  s.quantity = 1;
  s.bidTime = "10.04.2026 12:00:00";
  s.resultMessage = "Bid placed";
  return s;
}

struct LineCase {
  int type;
  const char* start;
  int startCategory;
  int result;
  const char* end;  // null: no end line
  int endCategory;
};

}  // namespace

// Each row gives a type, its start line and category, a result code, and the end line expected for
// that result (null when none). All refresh types and the new-auction type end with "Refresh
// failed (...)" around resultMessage, though the new-auction type starts with "Adding".
TEST(WorkerLogLines, EveryTypeWritesTheLinesOfTheTable) {
  // The result code decides whether an end line is written: sign-in with 208 writes one containing
  // the code and with 0 writes none; a prepared bid with 400 writes none and with 430 writes the
  // result message.
  const LineCase cases[] = {
      {kRequestClockSync, "Synchronizing with eBay time ", 16, 204, "Synchronizing with eBay time failed 204",
       16},
      {kRequestRefresh, "Refreshing", 8, 263, "Refresh failed (Bid placed)", 8},
      {kRequestRefreshAfterBid, "Refreshing", 8, 263, "Refresh failed (Bid placed)", 8},
      {kRequestRefreshClosed, "Refreshing", 8, 263, "Refresh failed (Bid placed)", 8},
      {kRequestPause, "Refreshing", 8, 263, "Refresh failed (Bid placed)", 8},
      {kRequestRefreshNew, "Adding", 8, 263, "Refresh failed (Bid placed)", 8},
      {kRequestPicture, "Get auction image", 32, 7028, nullptr, 0},
      {kRequestSignIn, "SignIn sniper for 123456789012 ", 16, 208,
       "SignIn sniper for 123456789012  failed (208)", 16},
      {kRequestSignIn, "SignIn sniper for 123456789012 ", 16, 0, nullptr, 0},
      {kRequestBid, "Now - bidding on auction 123456789012 50.00 1 [10.04.2026 12:00:00]", 1, 500,
       "Bid placed", 1},
      {kRequestBuyItNow, "Now - buying on auction 123456789012 50.00 1", 1, 500, "Bid placed", 1},
      {kRequestReBid, "Re - bidding on auction 123456789012 50.00 1 [10.04.2026 12:00:00]", 1, 560,
       "Bid placed", 1},
      {kRequestPreBid, "Prepare bid on auction 123456789012 50.00 1 [10.04.2026 12:00:00]", 1, 400, nullptr,
       0},
      {kRequestPreBid, "Prepare bid on auction 123456789012 50.00 1 [10.04.2026 12:00:00]", 1, 430,
       "Bid placed", 1},
      {kRequestDelete, "Delete auction ( Brass sextant )", 16, 1, nullptr, 0},
      {kRequestDeleteBlocked, "Deleting auction ( 123456789012 ) - Blocked Seller ( oldsalt )", 16, 1,
       nullptr, 0},
      {kRequestCurrencyRates, "Initializing currency conversion rates", 32, 1, nullptr, 0},
      {kRequestBrowserSignIn, "Automatic eBay login in Internet Explorer for user: sniper", 16, 1,
       "Automatic eBay login in Internet Explorer for user: sniper failed", 16},
      {kRequestBrowserSignIn, "Automatic eBay login in Internet Explorer for user: sniper", 16, 0, nullptr,
       0},
      {kRequestSaveFavorites, "Saved favorites", 16, 1, nullptr, 0},
      {kRequestResortGrid, "Resort grid", 16, 1, nullptr, 0},
      {kRequestAddWatchList, "Send to My eEay Watch list", 8, 7,
       "Send to My eEay Watch list - failed (Bid placed)", 8},
      {kRequestDownload, "default request 719", 4, 3, "default request 719", 4},
  };
  // A type without text of its own, here kRequestDownload, writes the same default line at start
  // and end.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.start);
    std::string text;
    int category = 0;
    // Every type in the table is expected to build a start line, so a false return fails the case
    // at once.
    ASSERT_TRUE(BuildStartLine(c.type, Subject(), text, &category));
    EXPECT_EQ(text, c.start);
    EXPECT_EQ(category, c.startCategory);
    // Cleared so the end check sees only what BuildEndLine writes; the category left from the
    // start line is checked only when an end line is written.
    text.clear();
    const bool written = BuildEndLine(c.type, c.result, Subject(), text, &category);
    EXPECT_EQ(written, c.end != nullptr);
    if (c.end != nullptr) {
      EXPECT_EQ(text, c.end);
      EXPECT_EQ(category, c.endCategory);
    }
  }
}

// Without an auction the sign-in line drops "for <item number>", leaving "SignIn sniper "; with
// preparedSignIn set, a bid's end line gains " (*)" after the result message.
TEST(WorkerLogLines, SignInWithoutAuctionAndPreparedSignInMark) {
  WorkerLineSubject s = Subject();
  s.hasAuction = false;
  std::string text;
  // Passes no category pointer; the builders accept nullptr there.
  ASSERT_TRUE(BuildStartLine(kRequestSignIn, s, text, nullptr));
  EXPECT_EQ(text, "SignIn sniper ");
  s = Subject();
  s.preparedSignIn = true;
  ASSERT_TRUE(BuildEndLine(kRequestBid, 560, s, text, nullptr));
  EXPECT_EQ(text, "Bid placed (*)");
}

// Each expected line is the full subject's line without its bracketed time, with the amount 50
// printed as "50.00" and the quantity as "1".
TEST(WorkerLogLines, ABidWithoutBidTimePrintsNoBrackets) {
  // A purchase never prints a time, even when its subject carries one; the
  // bids print one only when there is one.
  struct Case {
    int type;
    const char* bidTime;
    const char* start;
  };
  const Case cases[] = {
      {kRequestBuyItNow, "", "Now - buying on auction 123456789012 50.00 1"},
      {kRequestBuyItNow, "10.04.2026 12:00:00", "Now - buying on auction 123456789012 50.00 1"},
      {kRequestBid, "", "Now - bidding on auction 123456789012 50.00 1"},
      {kRequestReBid, "", "Re - bidding on auction 123456789012 50.00 1"},
      {kRequestPreBid, "", "Prepare bid on auction 123456789012 50.00 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    WorkerLineSubject s = Subject();
    // Only bidTime differs from Subject(), so the bracket is the only thing that can change the
    // line.
    s.bidTime = c.bidTime;
    std::string text;
    ASSERT_TRUE(BuildStartLine(c.type, s, text, nullptr));
    EXPECT_EQ(text, c.start);
  }
}
