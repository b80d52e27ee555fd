// eBay's official time page and the public time service's page read into
// the clock synchronisation record.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/TimePage.h"
#include "site/EbayClock.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeSitePages.h"

namespace {
// Fixed computer time for every parse. The first test expects a ZoneSeconds of exactly 9 hours
// from this 14:40:00 against the page's 05:39:19, a gap of 9 h 0 min 41 s.
CTime FixedNow() {
  return CTime(2026, 12, 6, 14, 40, 0);
}

// Millisecond computer time that the last test sets for each row and hands to the page reader
// through LocalMs.
int64_t g_localMs = 0;
int64_t LocalMs() {
  return g_localMs;
}

class TimePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the scope keeps this test's named sync objects apart from those of another
    // test process running at the same time.
    std::string scope = ".time" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    SetTimePageClock(FixedNow);
    // Clears the shared record so each test starts unsynced. The unreadable-page test relies on
    // EbayTime staying unset, and the first parse after this reports a DifferenceChange of 0.
    SharedClockSyncResult() = ClockSyncResult{TimeNotSet, TimeNotSet, 0, TimeNotSet, 0, 0, 0, 0, 0, 0};
  }
  void TearDown() override {
    // Unhooks FixedNow so no later test reads this fixture's clock.
    SetTimePageClock(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
};
}  // namespace

TEST_F(TimePageTest, EbayPageGivesTimeAndDaylightFlag) {
  ClockSyncResult result;
  // Pass-through 77 is copied unchanged, and a round trip of 0 leaves the page's second as eBay's
  // time.
  ASSERT_EQ(ParseTimePage(LoadFixturePage("time_ebay.html"), &result, 77, 0), 0);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
  EXPECT_EQ(result.PacificDaylight, 0);
  EXPECT_EQ(result.PassThrough, 77);
  EXPECT_EQ(result.SyncLocalTime.GetTime(), FixedNow().GetTime());
  EXPECT_EQ(result.LocalTime.GetTime(), FixedNow().GetTime());
  EXPECT_EQ(result.ZoneSeconds, 9 * 3600);
  EXPECT_EQ(result.DifferenceChange, 0);

  std::string pdt = LoadFixturePage("time_ebay.html");
  // Only the zone word changes, to daylight time. The second parse also feeds a 4000 ms round
  // trip.
  pdt.replace(pdt.find("PST"), 3, "PDT");
  ASSERT_EQ(ParseTimePage(pdt, &result, 0, 4000), 0);
  EXPECT_EQ(result.PacificDaylight, 1);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 12, 6, 5, 39, 21).GetTime());  // half the round trip
  // The eBay-minus-computer gap grew by the 2 s added from the round trip, measured against the
  // first parse.
  EXPECT_EQ(result.DifferenceChange, 2);
}

TEST_F(TimePageTest, PublicTimePage) {
  ClockSyncResult result;
  // The public service's page reads into the same fields, and for this page the daylight flag
  // comes out set.
  ASSERT_EQ(ParseTimePage(LoadFixturePage("time_public.html"), &result, 0, 0), 0);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 7, 4, 10, 11, 12).GetTime());
  EXPECT_EQ(result.PacificDaylight, 1);
}

TEST_F(TimePageTest, UnreadablePagesLeaveTheRecord) {
  // Each page lacks one thing the reader needs: any text, the eBay marker, a full date, the year,
  // a known month name, or the seconds on the public page.
  for (const char* page :
       {"", "<html>nothing</html>", "The official eBay Time is now:</p><p><b>Sunday, December</b></p>",
        "The official eBay Time is now:</p><p><b>Sunday, Dec 06, 20",
        "The official eBay Time is now:</p><p><b>Sunday, Xyz 06, 2026 05:39:19 PST</b></p>",
        "US Naval Observatory Master Clock Time <BR>Jul. 04, 10:11 PDT"}) {
    SCOPED_TRACE(page);
    ClockSyncResult result;
    result.PassThrough = 5;
    // Code 204 means nothing was read: the 9 passed in does not replace PassThrough, and the
    // shared record gains no eBay time.
    EXPECT_EQ(ParseTimePage(page, &result, 9, 0), 204);
    EXPECT_EQ(result.PassThrough, 5);
    EXPECT_FALSE(IsTimeSet(SharedClockSyncResult().EbayTime));
  }
}

TEST_F(TimePageTest, MillisecondOffsetFromSyncSamples) {
  // One sync per row: the page's second, the computer's time as the answer
  // was read and the round trip; then eBay's time on the clock set from it a
  // while later. Half the round trip counts to the millisecond (a whole-
  // second rule would drop the 900 ms of the second row).
  const std::string page =
      "<html><p>The official eBay Time is now:</p><p><b>Sunday, December 06, 2026 05:39:19 "
      "PST</b></p></html>";
  // The page's second and the computer's second in milliseconds, the bases that every row adds to.
  const int64_t shown = CTime(2026, 12, 6, 5, 39, 19).GetTime() * 1000;
  const int64_t local = CTime(2026, 12, 6, 14, 40, 0).GetTime() * 1000;
  struct Case {
    int64_t localMs;
    long roundTripMs;
    int64_t ebayMs;  // the eBay time of the sync
    int64_t laterMs;
    int64_t ebayNowMs;
    int toNextSecond;
    int differenceChange;  // against the row before, whole seconds
  } cases[] = {
      {local + 730, 0, shown, local + 10980, shown + 10250, 750, 0},
      {local + 730, 1800, shown + 900, local + 830, shown + 1000, 1000, 1},
      {local + 999, 4001, shown + 2000, local + 1000, shown + 2001, 999, 1},
      {local, 250, shown + 125, local + 875, shown + 1000, 1000, -1},
      {local + 400, 60, shown + 30, local + 401, shown + 31, 969, 0},
  };
  SetTimePageClockMs(LocalMs);
  // Row 2 traced: the 1800 ms round trip halves to 900, so the sync's eBay time is shown+900. At
  // 100 ms later the clock reads shown+1000, exactly on a second, so the next second is a full
  // 1000 ms away. Row 3 halves 4001 to 2000, dropping the odd millisecond.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localMs - local);
    SCOPED_TRACE(c.roundTripMs);
    // The rows share the record, so each DifferenceChange compares with the row before. Row 2
    // moves the eBay-minus-local gap by 900 ms and counts 1; row 5 moves it by -495 ms and counts
    // 0.
    g_localMs = c.localMs;
    ClockSyncResult result;
    ASSERT_EQ(ParseTimePage(page, &result, 0, c.roundTripMs), 0);
    EXPECT_EQ(result.LocalMs, c.localMs);
    EXPECT_EQ(result.EbayMs, c.ebayMs);
    // The whole-second fields truncate: local+999 ms still gives the local second.
    EXPECT_EQ(result.SyncLocalTime.GetTime(), c.localMs / 1000);
    EXPECT_EQ(result.EbayTime.GetTime(), c.ebayMs / 1000);
    EXPECT_EQ(result.DifferenceChange, c.differenceChange);

    CEbayClock clock;
    int64_t now = c.laterMs;
    clock.SetNowSourceMs([&now] { return now; });
    // The clock adds the time passed since LocalMs to EbayMs. Row 1 runs 10250 ms on from shown,
    // which leaves 750 ms to the next second.
    clock.SetSyncTimes(result.LocalMs, result.EbayMs);
    EXPECT_EQ(clock.GetEbayTimeMs(), c.ebayNowMs);
    CTime ebay;
    EXPECT_EQ(clock.GetEbayTime(ebay).GetTime(), c.ebayNowMs / 1000);
    EXPECT_EQ(clock.MsToNextEbaySecond(), c.toNextSecond);
  }
}
