// The clock sync (701) against the fake site: the time page, the one
// fallback to the public time service after a time-out, the eBay clock set
// from the answer, and the computer's clock set only when asked and only
// from an answer over verified HTTPS.
#include "tests/engine/executor/ExecutorFixture.h"

#include <chrono>

#include "site/EbayClock.h"

namespace {
// The fake's Pacific wall clock of a UTC moment, read as UTC seconds.
int64_t PacificWallAsUtc(std::time_t utc) {
  FakePacificTime t = ToPacific(utc);
  return UtcSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second);
}
}  // namespace

TEST_F(ExecutorTest, ClockSyncExchangesAndResults) {
  struct Case {
    const char* name;
    bool timeOut;
    const char* page;
    int result;
    std::vector<std::string> trail;
  } cases[] = {
      {"plain", false, "", 0, {"GET https://cgi.ebay.com/ws/eBayISAPI.dll?EbayTime"}},
      {"time-out, one fallback",
       true,
       "",
       0,
       {"GET https://cgi.ebay.com/ws/eBayISAPI.dll?EbayTime",
        "GET https://tycho.usno.navy.mil/cgi-bin/timer.pl"}},
      {"garbage page", false, "garbage", 204, {"GET https://cgi.ebay.com/ws/eBayISAPI.dll?EbayTime"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.ClearRequests();
    site.ClearFault();
    site.WithState([&](FakeSiteState& s) { return s.values["time.page"] = c.page; });
    if (c.timeOut) {
      // Long enough for the fallback's TLS handshake on a busy machine.
      WriteProfileIntEx("Options\\Internet", "HTTPTimeOut", 4);
      GetAppSettings().HTTPTimeOut = 4;
      FakeFaultRule rule;
      rule.fault = FakeFault::Hang;
      rule.pathPrefix = "/ws/eBayISAPI.dll";
      rule.times = 1;
      site.AddFault(rule);
    }
    CEbayClock clock;
    CEbayWorker worker(0);
    EXPECT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), c.result);
    site.ReleaseHangs();
    GetAppSettings().HTTPTimeOut = 0;
    EXPECT_EQ(Trail(), c.trail);
    EXPECT_EQ(clock.IsSynchronised(), c.result == 0);
  }
}

TEST_F(ExecutorTest, ClockSyncReadsTheSiteClock) {
  // The site runs 3 minutes and 400 ms ahead of the computer.
  site.WithState([](FakeSiteState& s) {
    s.clockOffsetSeconds = 180;
    s.clockOffsetMilliseconds = 400;
    return 0;
  });
  CEbayClock clock;
  CEbayWorker worker(0);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), 0);
  CTime ebayNow;
  clock.GetEbayTime(ebayNow);
  std::time_t siteNow = site.WithState([](FakeSiteState& s) { return s.Now(); });
  EXPECT_LE(std::llabs(WallClockAsUtc(ebayNow) - PacificWallAsUtc(siteNow)), 1);
  EXPECT_TRUE(g_clockSets.empty());  // "SynchronizeClock" is off

  // To the millisecond: the page shows whole seconds, so the clock may lag
  // the site's by up to a second, but it is never set ahead of it by more
  // than a little of the exchange's own time.
  const int64_t ours = clock.GetEbayTimeMs();
  const int64_t siteMs = site.WithState([](FakeSiteState& s) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
               .count() +
           s.clockOffsetSeconds * 1000 + s.clockOffsetMilliseconds;
  });
  const int64_t oursAsUtcMs = WallClockAsUtc(CTime(ours / 1000)) * 1000 + ours % 1000;
  const int64_t siteAsUtcMs =
      PacificWallAsUtc(static_cast<std::time_t>(siteMs / 1000)) * 1000 + siteMs % 1000;
  EXPECT_LE(oursAsUtcMs, siteAsUtcMs + 250);
  EXPECT_GE(oursAsUtcMs, siteAsUtcMs - 1250);
}

TEST_F(ExecutorTest, ClockSyncKeepsItsRoundTrip) {
  // The site holds the time page back 300 ms before it answers: the clock
  // keeps at least that as the exchange's round trip, for the manual sync's
  // log line.
  FakeFaultRule rule;
  rule.fault = FakeFault::Slow;
  rule.parameter = 300;
  rule.pathPrefix = "/ws/eBayISAPI.dll";
  rule.times = 1;
  site.AddFault(rule);
  CEbayClock clock;
  CEbayWorker worker(0);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), 0);
  EXPECT_GE(clock.RoundTripMs, 300);
  clock.Reset();
  EXPECT_EQ(clock.RoundTripMs, 0);
}

TEST_F(ExecutorTest, ComputerClockSetOnlyWhenAskedAndOnlyFromHttps) {
  struct Case {
    const char* name;
    int synchronizeClock;
    bool redirectToHttp;
    BOOL setAnswer;
    size_t sets;
    int clockWasSet;
    int result;
  } cases[] = {
      {"option off: never set", 0, false, TRUE, 0, 0, 0},
      {"option on: set", 1, false, TRUE, 1, 1, 0},
      {"option on, the set call fails: only the flag says so", 1, false, FALSE, 1, 0, 0},
      // The transport follows no redirect from https down to http at all.
      {"answer over plain http: never set", 1, true, TRUE, 0, 0, 7001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_clockSets.clear();
    g_clockSetAnswer = c.setAnswer;
    GetAppSettings().SynchronizeClock = c.synchronizeClock;
    if (c.redirectToHttp)
      site.OnCommand("", "/ws/eBayISAPI.dll", "EbayTime", [](const FakeRequest& r, FakeSiteState& s) {
        if (r.https) return FakeResponse::Redirect("http://cgi.ebay.com/ws/eBayISAPI.dll?EbayTime");
        s.values["time.page"] = "";
        FakePacificTime t = ToPacific(s.Now());
        char text[160];
        std::snprintf(text, sizeof text,
                      "<p>The official eBay Time is now:</p><p><b>Sunday, December %02d, %04d %02d:%02d:%02d "
                      "PST</b></p>",
                      t.day, t.year, t.hour, t.minute, t.second);
        return FakeResponse::Html(std::string("<html><body>") + text + "</body></html>");
      });
    CEbayClock clock;
    CEbayWorker worker(0);
    ASSERT_EQ(worker.ExecuteRequest(nullptr, 701, &clock, 0, 0, 0), c.result);
    EXPECT_EQ(g_clockSets.size(), c.sets);
    EXPECT_EQ(clock.ClockWasSet, c.clockWasSet);
    if (c.result == 0) {
      EXPECT_TRUE(clock.IsSynchronised());
    }
  }
  g_clockSetAnswer = TRUE;
}
