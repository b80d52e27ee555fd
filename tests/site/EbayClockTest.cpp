// The eBay clock derives eBay's time, the site time and the time left from
// its last synchronisation, on a simulated computer clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "site/EbayClock.h"
#include "site/EbaySite.h"
#include "base/PlaceholderTimes.h"
#include "system/ServiceOptions.h"
#include "site/SiteTable.h"

namespace {
// The fixture saves the global options, creates the US site, the UK site and site index 4, and
// sets a GMT offset of -8, a 12-hour resync and end dates not shown in local time. It also routes
// the clock's computer time to now_, so a test moves time by assigning now_.
class EbayClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = GetServiceOptions();
    us_.reset(CreateSite(kSiteUs));
    uk_.reset(CreateSite(kSiteUk));
    de_.reset(CreateSite(4));
    ServiceOptions& options = GetServiceOptions();
    options.GmtOffset = -8;
    options.DisplayEndDateInLocalTime = 0;
    options.ResyncHours = 12;
    options.CurrentSite = us_.get();
    options.UsSite = us_.get();
    options.UkSite = uk_.get();
    // The lambda reads now_ through this on every call, so later changes to now_ reach the clock
    // without setting it again.
    clock_.SetNowSource([this] { return now_; });
  }
  void TearDown() override { GetServiceOptions() = saved_; }

  // Synchronised at local `local` with eBay showing `ebay`; now is 90 s later.
  void SyncAt(const CTime& local, const CTime& ebay, int pacificDaylight) {
    // The 90-second gap makes every derived eBay time end in :01:30; for example, eBay showing
    // 02:00:00 at the sync reads 02:01:30.
    clock_.SyncLocalTime = local;
    clock_.SyncEbayTime = ebay;
    clock_.PacificDaylight = pacificDaylight;
    now_ = local + CTimeSpan(90);
  }
  // The clock methods fill the CTime they are given and return it, so each helper passes a scratch
  // value.
  CTime Ebay() const {
    CTime t;
    return clock_.GetEbayTime(t);
  }
  CTime Site() const {
    CTime t;
    return clock_.GetSiteTime(t);
  }

  ServiceOptions saved_;
  std::unique_ptr<CEbaySite> us_, uk_, de_;
  CEbayClock clock_;
  CTime now_{2026, 1, 15, 10, 0, 0};
};
}  // namespace

// With no sync times set, every time reads TimeNotSet. GetTimeLeftSeconds returns 0 and zeroes its
// output, GetTimeLeft reports unknown, the text is empty, and the display time is the input
// unchanged.
TEST_F(EbayClockTest, BeforeTheFirstSyncEverythingIsUnknown) {
  EXPECT_FALSE(clock_.IsSynchronised());
  EXPECT_EQ(Ebay(), TimeNotSet.Get());
  EXPECT_EQ(Site(), TimeNotSet.Get());
  long long seconds = 99;
  EXPECT_EQ(clock_.GetTimeLeftSeconds(CTime(2026, 1, 16, 0, 0, 0), &seconds), 0);
  EXPECT_EQ(seconds, 0);
  EXPECT_EQ(clock_.GetTimeLeft(CTime(2026, 1, 16, 0, 0, 0), &seconds), kResultTimeLeftUnknown);
  char text[32];
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), CTime(2026, 1, 16, 0, 0, 0), 1, 1), "");
  CTime shown;
  CTime end(2026, 1, 16, 0, 0, 0);
  EXPECT_EQ(clock_.ToDisplayTime(shown, end), end);
}

// eBay time is SyncEbayTime plus the computer time elapsed since SyncLocalTime: 02:00:00 plus 90 s
// gives 02:01:30, and an hour later EbayNow gives 03:01:30.
TEST_F(EbayClockTest, EbayTimeFollowsTheComputerSinceTheSync) {
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  EXPECT_TRUE(clock_.IsSynchronised());
  EXPECT_EQ(Ebay(), CTime(2026, 1, 15, 2, 1, 30));
  now_ += CTimeSpan(3600);
  CTime ebay;
  clock_.EbayNow(ebay);
  EXPECT_EQ(ebay, CTime(2026, 1, 15, 3, 1, 30));
}

// Site time shifts eBay time by the site's offset. An offset of 0 in winter is 8 hours ahead, so
// 02:01:30 becomes 10:01:30, and an offset of 1 becomes 11:01:30. In July, with PacificDaylight
// set, the German site is still 9 hours ahead and the UK 8, as both zones keep summer time.
TEST_F(EbayClockTest, SiteTimeWithGmtOffset) {
  ServiceOptions& options = GetServiceOptions();
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  EXPECT_EQ(Site(), Ebay()) << "GMTOffset -8 is eBay's own zone";
  options.CurrentSite = uk_.get();
  options.GmtOffset = 0;
  EXPECT_EQ(Site(), CTime(2026, 1, 15, 10, 1, 30));  // winter: 8 hours ahead
  options.CurrentSite = de_.get();
  options.GmtOffset = 1;
  EXPECT_EQ(Site(), CTime(2026, 1, 15, 11, 1, 30));

  SyncAt(CTime(2026, 7, 15, 10, 0, 0), CTime(2026, 7, 15, 2, 0, 0), 1);  // both on summer time
  EXPECT_EQ(Site(), CTime(2026, 7, 15, 11, 1, 30));
  options.CurrentSite = uk_.get();
  options.GmtOffset = 0;
  EXPECT_EQ(Site(), CTime(2026, 7, 15, 10, 1, 30));
}

// Local display adds the gap between the computer and eBay at the sync: 11:00 against 02:00 is 9
// hours, so 12:00 shows as 21:00. Without local display, the UK site with offset 0 shows 8 hours
// ahead, in winter and in summer alike.
TEST_F(EbayClockTest, DisplayTime) {
  ServiceOptions& options = GetServiceOptions();
  SyncAt(CTime(2026, 1, 15, 11, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  CTime end(2026, 1, 20, 12, 0, 0), shown;
  options.DisplayEndDateInLocalTime = 1;
  EXPECT_EQ(clock_.ToDisplayTime(shown, end), CTime(2026, 1, 20, 21, 0, 0));
  options.DisplayEndDateInLocalTime = 0;
  EXPECT_EQ(clock_.ToDisplayTime(shown, end), end) << "US site, eBay's zone";
  options.CurrentSite = uk_.get();
  options.GmtOffset = 0;
  EXPECT_EQ(clock_.ToDisplayTime(shown, end), CTime(2026, 1, 20, 20, 0, 0));
  SyncAt(CTime(2026, 7, 15, 10, 0, 0), CTime(2026, 7, 15, 2, 0, 0), 1);
  EXPECT_EQ(clock_.ToDisplayTime(shown, CTime(2026, 7, 20, 12, 0, 0)), CTime(2026, 7, 20, 20, 0, 0));
}

// The seconds output is always the end minus eBay time, negative once the end has passed. The
// answer stays 0 up to 59 seconds after the end and becomes 215 from 60 seconds on. TimeNotSet
// gives unknown.
TEST_F(EbayClockTest, TimeLeftAndEnded) {
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  CTime ebay = Ebay();
  struct Case {
    long long offset;
    int answer;
  } cases[] = {
      {3900, 0},  {1, 0},       {0, 0},       {-59, 0},     {-60, 215},
      {-61, 215}, {-3600, 215}, {-3659, 215}, {-7200, 215}, {-86400, 215},
  };
  for (const Case& c : cases) {
    long long seconds = 0;
    EXPECT_EQ(clock_.GetTimeLeft(ebay + CTimeSpan(c.offset), &seconds), c.answer) << c.offset;
    EXPECT_EQ(seconds, c.offset);
  }
  long long seconds = 0;
  EXPECT_EQ(clock_.GetTimeLeft(TimeNotSet, &seconds), kResultTimeLeftUnknown);
}

// 3900 s reads "1h 05m", and 3599 s with the last argument 0 reads "59 mins". An end 120 s past
// reads "Item Ended" only when the fourth argument is 1; 30 s past gives empty text, within the
// same 60-second span in which GetTimeLeft still answers 0.
TEST_F(EbayClockTest, TimeLeftTexts) {
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  CTime ebay = Ebay();
  char text[32];
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), TimeItemRemoved, 0, 1), "Item Removed");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), TimeFarFuture, 1, 1), "");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), ebay + CTimeSpan(3900), 1, 1), "1h 05m");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), ebay + CTimeSpan(3599), 1, 0), "59 mins");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), ebay - CTimeSpan(120), 1, 1), "Item Ended");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), ebay - CTimeSpan(120), 0, 1), "");
  EXPECT_STREQ(clock_.GetTimeLeftText(text, sizeof(text), ebay - CTimeSpan(30), 1, 1), "");
}

// The first call says yes because LastResyncCheck is unset, and stamps it with now. With a large
// argument the 12-hour ResyncHours rule applies: 11:59:59 later is no, 12:00:00 is yes. With small
// arguments a yes comes 10 minutes after the last stamp, and every yes stamps again.
TEST_F(EbayClockTest, ResyncEveryTwelveHoursOrTenMinutesNearABid) {
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  EXPECT_TRUE(clock_.ShouldResync(21600000)) << "never checked before";
  EXPECT_EQ(clock_.LastResyncCheck, now_);
  CTime start = now_;
  now_ = start + CTimeSpan(0, 11, 59, 59);
  EXPECT_FALSE(clock_.ShouldResync(21600000));
  now_ = start + CTimeSpan(0, 12, 0, 0);
  EXPECT_TRUE(clock_.ShouldResync(21600000));
  start = now_;
  now_ = start + CTimeSpan(0, 0, 9, 59);
  EXPECT_FALSE(clock_.ShouldResync(300));
  EXPECT_FALSE(clock_.ShouldResync(359)) << "5 whole minutes is still near";
  now_ = start + CTimeSpan(0, 0, 10, 0);
  EXPECT_FALSE(clock_.ShouldResync(360)) << "6 minutes away: the hourly rule";
  EXPECT_TRUE(clock_.ShouldResync(120));
  EXPECT_FALSE(clock_.ShouldResync(120)) << "the yes was stamped";
}

// The UK-to-eBay difference is chosen by the current date in now_, not by the date being
// converted. January and July give 8 hours; mid-March, when only the US is on summer time, gives
// 7. Without a UK site, mid-March also gives 8.
TEST_F(EbayClockTest, UkTimeToEbayTime) {
  CTime uk(2026, 6, 1, 20, 0, 0), result;
  now_ = CTime(2026, 1, 15, 12, 0, 0);
  EXPECT_EQ(clock_.UkTimeToEbayTime(result, uk), CTime(2026, 6, 1, 12, 0, 0));
  now_ = CTime(2026, 3, 15, 12, 0, 0);  // only the US keeps summer time
  EXPECT_EQ(clock_.UkTimeToEbayTime(result, uk), CTime(2026, 6, 1, 13, 0, 0));
  now_ = CTime(2026, 7, 15, 12, 0, 0);
  EXPECT_EQ(clock_.UkTimeToEbayTime(result, uk), CTime(2026, 6, 1, 12, 0, 0));
  GetServiceOptions().UkSite = nullptr;
  now_ = CTime(2026, 3, 15, 12, 0, 0);
  EXPECT_EQ(clock_.UkTimeToEbayTime(result, uk), CTime(2026, 6, 1, 12, 0, 0));
}

// The line holds the US eBay time, the site's eBay time and the computer time, separated by tabs,
// as YYYY.MM.DD hh:mm:ss, and ends in CRLF. Reset clears the sync times, TimeDifference and
// LastResyncCheck.
TEST_F(EbayClockTest, ClockLineAndReset) {
  SyncAt(CTime(2026, 1, 15, 10, 0, 0), CTime(2026, 1, 15, 2, 0, 0), 0);
  std::string line;
  EXPECT_EQ(clock_.FormatClockTimes(line),
            "eBayUS:2026.01.15 02:01:30\teBay:2026.01.15 02:01:30\tCurrTime:2026.01.15 10:01:30\r\n");
  clock_.TimeDifference = 5;
  clock_.Reset();
  EXPECT_FALSE(clock_.IsSynchronised());
  EXPECT_EQ(clock_.TimeDifference, 0);
  EXPECT_EQ(clock_.LastResyncCheck, TimeNotSet.Get());
}

// SetSyncTimes splits each millisecond value into a whole-second CTime and a 0–999 remainder. eBay
// milliseconds are ebayMs + (nowMs − localMs); in the first row that is 10100 + (1000 − 900) =
// 10200. The next eBay second, at 11000, is then 800 ms away. An exact second gives 1000, as it
// does after Reset.
TEST(EbayClockMilliseconds, ThePairKeepsItsMillisecondsAndEbayTimeFollowsThem) {
  // Local and eBay times of one synchronisation and a later computer time,
  // all in milliseconds since 1970. Cutting the pair to whole seconds would
  // put eBay's second off by one in the first rows.
  const int64_t base = CTime(2026, 3, 2, 12, 0, 0).GetTime() * 1000;
  struct Case {
    const char* name;
    int64_t localMs, ebayMs, nowMs;
    int64_t ebayNowMs;
    int localPart, ebayPart;
    int toNextSecond;
  } cases[] = {
      {"local late in its second, eBay early in its own", base + 900, base + 10100, base + 1000, base + 10200,
       900, 100, 800},
      {"a little later", base + 900, base + 10100, base + 1850, base + 11050, 900, 100, 950},
      {"eBay behind the computer", base + 10250, base + 3999, base + 10251, base + 4000, 250, 999, 1000},
      {"exact seconds", base + 5000, base + 7000, base + 65000, base + 67000, 0, 0, 1000},
      {"one millisecond before eBay's second", base + 1, base + 2, base + 998, base + 999, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEbayClock clock;
    int64_t now = c.nowMs;
    clock.SetNowSourceMs([&now] { return now; });
    clock.SetSyncTimes(c.localMs, c.ebayMs);
    EXPECT_TRUE(clock.IsSynchronised());
    EXPECT_EQ(clock.SyncLocalMs, c.localPart);
    EXPECT_EQ(clock.SyncEbayMs, c.ebayPart);
    EXPECT_EQ(clock.SyncLocalTime.GetTime(), c.localMs / 1000);
    EXPECT_EQ(clock.SyncEbayTime.GetTime(), c.ebayMs / 1000);
    EXPECT_EQ(clock.GetEbayTimeMs(), c.ebayNowMs);
    CTime ebay;
    EXPECT_EQ(clock.GetEbayTime(ebay).GetTime(), c.ebayNowMs / 1000);
    EXPECT_EQ(clock.Now().GetTime(), c.nowMs / 1000);
    EXPECT_EQ(clock.MsToNextEbaySecond(), c.toNextSecond);
    clock.Reset();
    EXPECT_EQ(clock.SyncLocalMs, 0);
    EXPECT_EQ(clock.SyncEbayMs, 0);
    EXPECT_FALSE(clock.IsSynchronised());
    EXPECT_EQ(clock.MsToNextEbaySecond(), 1000);
  }
}

// A whole-second source gives zero millisecond parts, so 30 s after the sync eBay reads exactly
// 04:00:30, and the next eBay second is a full 1000 ms away.
TEST(EbayClockMilliseconds, AWholeSecondSourceReadsAsExactSeconds) {
  CEbayClock clock;
  CTime now(2026, 3, 2, 12, 0, 30);
  clock.SetNowSource([&now] { return now; });
  clock.SyncLocalTime = CTime(2026, 3, 2, 12, 0, 0);
  clock.SyncEbayTime = CTime(2026, 3, 2, 4, 0, 0);
  EXPECT_EQ(clock.NowMs(), now.GetTime() * 1000);
  EXPECT_EQ(clock.GetEbayTimeMs(), CTime(2026, 3, 2, 4, 0, 30).GetTime() * 1000);
  EXPECT_EQ(clock.MsToNextEbaySecond(), 1000);
}
