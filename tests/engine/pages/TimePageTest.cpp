// eBay's official time page and the public time service's page read into
// the clock synchronisation record.
#include <gtest/gtest.h>

#include <string>

#include "engine/pages/TimePage.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeSitePages.h"

namespace {
CTime FixedNow() {
  return CTime(2026, 12, 6, 14, 40, 0);
}

class TimePageTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".time" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    SetTimePageClock(FixedNow);
    SharedClockSyncResult() = ClockSyncResult{TimeNotSet, TimeNotSet, 0, TimeNotSet, 0, 0, 0, 0};
  }
  void TearDown() override {
    SetTimePageClock(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
};
}  // namespace

TEST_F(TimePageTest, EbayPageGivesTimeAndDaylightFlag) {
  ClockSyncResult result;
  ASSERT_EQ(ParseTimePage(LoadFixturePage("time_ebay.html"), &result, 77, 0), 0);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
  EXPECT_EQ(result.PacificDaylight, 0);
  EXPECT_EQ(result.PassThrough, 77);
  EXPECT_EQ(result.SyncLocalTime.GetTime(), FixedNow().GetTime());
  EXPECT_EQ(result.LocalTime.GetTime(), FixedNow().GetTime());
  EXPECT_EQ(result.ZoneSeconds, 9 * 3600);
  EXPECT_EQ(result.DifferenceChange, 0);

  std::string pdt = LoadFixturePage("time_ebay.html");
  pdt.replace(pdt.find("PST"), 3, "PDT");
  ASSERT_EQ(ParseTimePage(pdt, &result, 0, 4000), 0);
  EXPECT_EQ(result.PacificDaylight, 1);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 12, 6, 5, 39, 21).GetTime());  // half the round trip
  EXPECT_EQ(result.DifferenceChange, 2);
}

TEST_F(TimePageTest, PublicTimePage) {
  ClockSyncResult result;
  ASSERT_EQ(ParseTimePage(LoadFixturePage("time_public.html"), &result, 0, 0), 0);
  EXPECT_EQ(result.EbayTime.GetTime(), CTime(2026, 7, 4, 10, 11, 12).GetTime());
  EXPECT_EQ(result.PacificDaylight, 1);
}

TEST_F(TimePageTest, UnreadablePagesLeaveTheRecord) {
  for (const char* page :
       {"", "<html>nothing</html>", "The official eBay Time is now:</p><p><b>Sunday, December</b></p>",
        "The official eBay Time is now:</p><p><b>Sunday, Dec 06, 20",
        "The official eBay Time is now:</p><p><b>Sunday, Xyz 06, 2026 05:39:19 PST</b></p>",
        "US Naval Observatory Master Clock Time <BR>Jul. 04, 10:11 PDT"}) {
    SCOPED_TRACE(page);
    ClockSyncResult result;
    result.PassThrough = 5;
    EXPECT_EQ(ParseTimePage(page, &result, 9, 0), 204);
    EXPECT_EQ(result.PassThrough, 5);
    EXPECT_FALSE(IsTimeSet(SharedClockSyncResult().EbayTime));
  }
}
