// Faults on a refresh: each gives the transport's or the parser's code, and
// a page that is not read whole changes nothing stored in the record.
#include "tests/engine/executor/ExecutorFixture.h"

#include <chrono>
#include <thread>

#include "engine/pages/ItemPageParser.h"

namespace {
const char kNumber[] = "120000000002";

bool IsTransportCode(int code) {
  return code > kCommErrorBase && code < kCommErrorBase + 100;
}
}  // namespace

TEST_F(ExecutorTest, RefreshFaults) {
  const std::time_t endUtc = UtcSeconds(2026, 12, 6, 13, 39, 19);
  struct Case {
    const char* name;
    FakeFault fault;
    int parameter;
    int httpTimeOut;
    int expected;       // -1: a transport code; -2: the parser's code on the page as cut
    const char* title;  // the title read whole before the cut stays read
  } cases[] = {
      {"time-out", FakeFault::Hang, 0, 1, 7028, "Old Clock"},
      {"reset", FakeFault::Reset, 0, 0, -1, "Old Clock"},
      {"server error page", FakeFault::ServerError, 500, 0, -2, "Old Clock"},
      {"garbage", FakeFault::Garbage, 0, 0, -1, "Old Clock"},
      {"truncated", FakeFault::Truncate, 0, 0, 7018, "Old Clock"},
      {"cut inside the title", FakeFault::Cut, 24, 0, -2, "Old Clock"},
      {"cut inside the price", FakeFault::Cut, 0, 0, -2, "New Clock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    site.WithState([&](FakeSiteState& s) {
      FakeItem& item = s.AddItem(kNumber, "Old Clock", 1500, endUtc);
      item.seller = "clockseller";
      return 0;
    });
    // A first refresh reads the record whole.
    CAuctionItem auction;
    CopyItemText(auction.ItemNumber, kNumber);
    auction.Quantity = 1;
    {
      CEbayWorker worker(0);
      ASSERT_EQ(worker.ExecuteRequest(nullptr, 702, &auction, 0, 0, 0), 0);
    }
    ASSERT_STREQ(auction.Title, "Old Clock");
    // The item changes on the site; the next answer is broken.
    std::string page;
    site.WithState([&](FakeSiteState& s) {
      FakeItem& item = s.items[kNumber];
      item.title = "New Clock";
      item.priceCents = 2575;
      item.endTime = endUtc + 3600;
      return 0;
    });
    // The page as the broken answer carries it, and the parser's code on it.
    std::string body = "<html><body>Internal error</body></html>";
    int cut = c.parameter;
    if (c.fault == FakeFault::Cut) {
      CEbayWorker probe(0);
      probe.PrepareStream(nullptr, nullptr, 2);
      probe.Stream().url =
          std::string("https://www.ebay.com/itm/-/") + kNumber + "?ViewItem=&item=" + kNumber;
      probe.Stream().browserHeaders = 0;
      ASSERT_EQ(probe.PerformStream(), 0);
      body = probe.Stream().response;
      // 0: just after "US $2" of the new price.
      if (cut == 0) {
        size_t at = body.find("US $25.75");
        ASSERT_NE(at, std::string::npos);
        cut = static_cast<int>(at + 5);
      }
      body.resize(static_cast<size_t>(cut));
    }
    CParsedItem parsed;
    std::snprintf(parsed.ItemNumber, sizeof(parsed.ItemNumber), "%s", kNumber);
    const int parserCode = ProcessItemPage(body, parsed);

    FakeFaultRule rule;
    rule.fault = c.fault;
    rule.parameter = cut;
    rule.host = "www.ebay.com";
    rule.method = "GET";
    rule.field = "item";
    rule.value = kNumber;
    rule.times = 1;
    site.AddFault(rule);
    GetAppSettings().HTTPTimeOut = c.httpTimeOut;

    auction.Activity = kActivityRefreshing;
    CEbayWorker worker(0);
    int result = worker.ExecuteRequest(nullptr, 702, &auction, 0, 0, 0);
    site.ReleaseHangs();
    GetAppSettings().HTTPTimeOut = 0;
    if (c.expected == -1) {
      EXPECT_TRUE(IsTransportCode(result)) << result;
      EXPECT_NE(result, 7028);
    } else if (c.expected == -2) {
      EXPECT_EQ(result, parserCode);
      EXPECT_NE(result, 0);
    } else {
      EXPECT_EQ(result, c.expected);
    }
    EXPECT_STREQ(auction.Title, c.title);
    EXPECT_EQ(auction.CurrentPrice, 1500);
    EXPECT_EQ(auction.EndTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());
    EXPECT_EQ(auction.Activity, kActivityIdle);
  }
}

TEST_F(ExecutorTest, HangingRefreshEndsOnTheRequestsCancel) {
  site.WithState([](FakeSiteState& s) { return &s.AddItem(kNumber, "Old Clock", 1500, 0); });
  site.SetFault(FakeFault::Hang, 0, "/itm/");
  CAuctionItem auction;
  CopyItemText(auction.ItemNumber, kNumber);
  CEbayWorker worker(0);
  std::thread canceller([&] {
    while (site.HangingCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.Cancel();
  });
  // Nothing releases the hang: only the cancel ends the transfer (the
  // request's own time-out is 40 s).
  EXPECT_EQ(worker.ExecuteRequest(nullptr, 702, &auction, 0, 0, 0), 7023);
  canceller.join();
  site.ClearFault();
}
