// One core run, one item per fault, end times a few seconds apart: each
// fault decides its own item's result and leaves the other snipes alone;
// at most one bid per item is ever taken. The run ends with a bid whose
// confirmation hangs: the shut-down does not wait for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/AppCore.h"
#include "engine/http/HttpStream.h"
#include "engine/http/LookAhead.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "tests/core/SnipeScenario.h"
#include "tests/core/SnipeSiteTest.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/TestDataRoot.h"

namespace {

constexpr int kLead = 5;
constexpr int kTimeOut = 8;  // "HTTPTimeOut"

struct FaultCase {
  const char* name;
  std::function<void(FakeAuctionSite&, FakeItem&)> arrange;  // under the site lock
  FakeFaultRule rule;                                        // fault.None: none
  std::function<bool(int)> result;                           // the bid's result as the list was told
  int accepted;                                              // bids the site took
  int confirms;                                              // -1: any
  const char* user = "";
};

// Which of an item's bid posts a fault hits: its first pre-bid, or its
// first confirmation (the post without the review flag "fp"). A pre-bid that
// runs again (after a new sign-in, on a busy machine) then never takes the
// fault meant for the confirmation.
enum class BidStep { PreBid, Confirmation };

FakeFaultRule BidPost(FakeFault fault, BidStep step, int parameter = 0) {
  FakeFaultRule rule;
  rule.fault = fault;
  rule.method = "POST";
  rule.pathPrefix = "/ws/eBayISAPI.dll";
  rule.field = "item";
  if (step == BidStep::Confirmation) rule.absentField = "fp";
  rule.times = 1;
  rule.parameter = parameter;
  return rule;
}

class SnipeFaultsTest : public SnipeSiteTest {
protected:
  // The account "sniper" and one item ending 62 s after the program first
  // looks at it, by the site's clock, which runs 180.4 s ahead: the pre-bid's
  // window does not depend on how long the start took.
  void AddOneItem(const char* number, const char* title) {
    site.WithState([&](FakeSiteState& s) {
      s.clockOffsetSeconds = 180;
      s.clockOffsetMilliseconds = 400;
      s.AddAccount("sniper", "hunter2");
      FakeItem& item = s.AddItem(number, title, 1000, 0);
      item.fields["endsAfterFirstLook"] = "62";
      item.seller = "oldsalt";
      return 0;
    });
  }

  // The item's bid time by the site's clock, in ms; 0 before the program
  // first looked at it.
  long long BidMsOf(const char* number) {
    const std::time_t end = EndTimeOf(number);
    return end != 0 ? (static_cast<long long>(end) - kLead) * 1000 : 0;
  }

  // Starts the core on the site with a snipe on the item alone.
  void StartOneSnipe(HeadlessCore& core, const char* number) {
    HeadlessOptions options;
    options.httpTimeOut = kTimeOut;
    core.Prepare(options, [&] { AddSnipe(number, 5000, kLead); });
    ASSERT_TRUE(core.Start());
  }

  // Waits for the item's confirmation (within the test's bound, counted from
  // start) and a moment for its answer, then shuts the core down.
  void WaitForTheConfirmationThenShutDown(HeadlessCore& core, const char* number, DWORD start) {
    while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - start < 150000)
      ::Sleep(100);
    ::Sleep(1000);
    core.Shutdown();
  }

  // Waits for the item's pre-bid, then until msBeforeBid before its bid time
  // by the site's clock (both within the test's bounds, counted from start).
  void WaitForThePreBidThenUntil(const char* number, long long msBeforeBid, DWORD start) {
    while (CountKind(site.Requests(), number, "prebid") == 0 && ::GetTickCount() - start < 120000)
      ::Sleep(50);
    ASSERT_GT(CountKind(site.Requests(), number, "prebid"), 0);
    const long long momentMs = BidMsOf(number) - msBeforeBid;
    for (;;) {
      FakeRequest clock;
      clock.arrival = std::chrono::system_clock::now();
      const long long now = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(clock, s); });
      if (now >= momentMs || ::GetTickCount() - start > 150000) break;
      ::Sleep(20);
    }
  }
};

}  // namespace

TEST_F(SnipeFaultsTest, EachFaultStaysWithItsItem) {
  const std::vector<FaultCase> cases = {
      {"control", nullptr, {}, [](int r) { return r == 500; }, 1, 1},
      {"pre-bid time-out", nullptr, BidPost(FakeFault::Hang, BidStep::PreBid), [](int r) { return r == 500; },
       1, 1},
      {"pre-bid 450 three times",
       [](FakeAuctionSite&, FakeItem& i) { i.fields["prebid.450"] = "3"; },
       {},
       [](int r) { return r == 500; },
       1,
       1},
      {"answer withheld", nullptr, BidPost(FakeFault::HangAfterHandling, BidStep::Confirmation),
       [](int r) { return r == 7028; }, 1, 1},
      {"reset", nullptr, BidPost(FakeFault::Reset, BidStep::Confirmation), [](int r) { return r >= 7000; }, 0,
       1},
      {"reset after handling", nullptr, BidPost(FakeFault::ResetAfterHandling, BidStep::Confirmation),
       [](int r) { return r >= 7000; }, 1, 1},
      {"server error page", nullptr, BidPost(FakeFault::ServerError, BidStep::Confirmation),
       [](int r) { return r != 500; }, 0, 1},
      {"garbage", nullptr, BidPost(FakeFault::Garbage, BidStep::Confirmation), [](int r) { return r != 500; },
       0, 1},
      {"truncated", nullptr, BidPost(FakeFault::Truncate, BidStep::Confirmation),
       [](int r) { return r >= 7000; }, 1, 1},
      {"cut", nullptr, BidPost(FakeFault::Cut, BidStep::Confirmation, 60), [](int r) { return r != 500; }, 1,
       1},
      {"sign-in refused", nullptr, {}, [](int r) { return r == 443; }, 0, 0, "refused"},
      {"outbid",
       [](FakeAuctionSite&, FakeItem& i) {
         i.fields["competing"] = "999999";
         i.fields["endedByClock"] = "1";
       },
       {},
       [](int r) { return r == 560; },
       1,
       1},
      {"ended",
       [](FakeAuctionSite&, FakeItem& i) { i.fields["bid.ended"] = "1"; },
       {},
       [](int r) { return r == 430 || r == 530; },
       0,
       -1},
      {"543 once",
       [](FakeAuctionSite&, FakeItem& i) { i.fields["confirm.543"] = "1"; },
       {},
       [](int r) { return r == 500; },
       1,
       2},
  };
  // Each item ends a minute and 5 s per case after the program's first look
  // at it (the start-up refresh looks at them all within moments), so that
  // every pre-bid falls inside its window however long the start took.
  auto endsAfter = [](size_t i) { return 60 + 5 * static_cast<int>(i); };
  std::vector<std::string> numbers;
  site.WithState([&](FakeSiteState& s) {
    s.clockOffsetSeconds = 180;
    s.clockOffsetMilliseconds = 400;
    s.AddAccount("sniper", "hunter2");
    s.AddAccount("refused", "the-right-one");
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string number = std::to_string(550000000100LL + static_cast<long long>(i));
      numbers.push_back(number);
      FakeItem& item = s.AddItem(number, cases[i].name, 1000, 0);
      item.fields["endsAfterFirstLook"] = std::to_string(endsAfter(i));
      item.seller = "oldsalt";
      item.fields["competing"] = "2000";
      if (cases[i].arrange) cases[i].arrange(site, item);
    }
    return 0;
  });
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].rule.fault == FakeFault::None) continue;
    FakeFaultRule rule = cases[i].rule;
    rule.value = numbers[i];
    site.AddFault(rule);
  }
  // The last snipe's confirmation hangs while the program shuts down.
  const std::string hangNumber = "550000000999";
  site.WithState([&](FakeSiteState& s) {
    FakeItem& item = s.AddItem(hangNumber, "hangs at exit", 1000, 0);
    item.fields["endsAfterFirstLook"] = std::to_string(endsAfter(cases.size() - 1) + 6);
    item.seller = "oldsalt";
    return 0;
  });
  FakeFaultRule hang = BidPost(FakeFault::Hang, BidStep::Confirmation);
  hang.value = hangNumber;
  site.AddFault(hang);

  HeadlessCore core(site);
  HeadlessOptions options;
  options.httpTimeOut = kTimeOut;
  options.moreAccounts = {{"refused", "not-the-right-one"}};
  core.Prepare(options, [&] {
    for (size_t i = 0; i < cases.size(); ++i) AddSnipe(numbers[i].c_str(), 5000, kLead, cases[i].user);
    AddSnipe(hangNumber.c_str(), 5000, kLead);
  });
  ASSERT_TRUE(core.Start());

  // Until the hanging confirmation has arrived (every other bid is done by then).
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 200000) {
    if (CountKind(site.Requests(), hangNumber, "confirm") > 0 && site.HangingCount() > 0) break;
    ::Sleep(200);
  }
  ASSERT_GT(CountKind(site.Requests(), hangNumber, "confirm"), 0);
  const long shutdownMs = core.Shutdown();
  // Under the transfer time-out: the shutdown cut the hanging confirmation
  // rather than waiting it out (room left for a loaded machine).
  EXPECT_LT(shutdownMs, kTimeOut * 1000 - 500);
  EXPECT_EQ(GetRequestThreadPool().GetTerminatedCount(), 0);
  EXPECT_EQ(core.Core().GetTerminatedThreads(), 0);

  // The bid's result as the list window got it; an item found ended before
  // its bid time gets no bid, only the pre-bid's answer.
  std::map<std::string, int> told;
  std::map<std::string, int> preBidTold;
  for (const HeadlessNotice& n : core.Notices()) {
    if (n.window != 2 || n.code == 6) continue;
    if (n.type == kRequestBid) told[n.item] = n.result;
    if (n.type == kRequestPreBid) preBidTold[n.item] = n.result;
  }
  const std::vector<FakeRequest> record = site.Requests();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string& number = numbers[i];
    if (told.count(number) == 0 && preBidTold.count(number) != 0 && cases[i].accepted == 0) {
      EXPECT_TRUE(cases[i].result(preBidTold[number])) << preBidTold[number];
    } else {
      ASSERT_EQ(told.count(number), 1u) << "no bid result";
      EXPECT_TRUE(cases[i].result(told[number])) << told[number];
    }
    const std::string accepted =
        site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; });
    EXPECT_EQ(std::atoi(accepted.c_str()), cases[i].accepted);
    if (cases[i].confirms >= 0) {
      EXPECT_EQ(CountKind(record, number, "confirm"), cases[i].confirms);
    }
  }
  // What the refresh behind the bid found (outbid), and the ended page read
  // after the end, some 10 s before the shut-down: lost.
  CAuctionItem* outbid = GetAuctionList().FindAuction(numbers[11].c_str());
  ASSERT_NE(outbid, nullptr);
  EXPECT_EQ(outbid->State & ~kStateDeletedBits, kStateLost);
  CAuctionItem* ended = GetAuctionList().FindAuction(numbers[12].c_str());
  ASSERT_NE(ended, nullptr);
  EXPECT_TRUE(IsClosedState(ended->State));
  // Nothing that failed marks the user as the high bidder.
  for (size_t i : {4u, 6u, 7u, 10u}) {
    CAuctionItem* auction = GetAuctionList().FindAuction(numbers[i].c_str());
    ASSERT_NE(auction, nullptr);
    EXPECT_NE(auction->State & ~kStateDeletedBits, kStateHighBidder) << cases[i].name;
  }
  // The file was saved at the shut-down.
  CAuctionItem* saved = core.ReloadAndFind(numbers[0].c_str());
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->HighBidder, "sniper");
}

TEST_F(SnipeFaultsTest, ShutDownWhileAnItemPageHangs) {
  const char* number = "550000001000";
  site.WithState([&](FakeSiteState& s) {
    s.AddAccount("sniper", "hunter2");
    s.AddItem(number, "hangs", 1000, s.Now() + 3600).seller = "oldsalt";
    return 0;
  });
  FakeFaultRule rule;
  rule.fault = FakeFault::Hang;
  rule.pathPrefix = "/itm/";
  site.AddFault(rule);
  HeadlessCore core(site);
  HeadlessOptions options;
  core.Prepare(options, [&] { AddSnipe(number, 5000, kLead); });
  ASSERT_TRUE(core.Start());
  const DWORD start = ::GetTickCount();
  while (site.HangingCount() == 0 && ::GetTickCount() - start < 30000) ::Sleep(100);
  ASSERT_GT(site.HangingCount(), 0);
  const long shutdownMs = core.Shutdown();
  // The shut-down cut the hanging page rather than waiting for it: it ended
  // while the site still held the page back, and every thread ended by
  // itself (a stop wait run out ends in a termination). Not a time bound:
  // on a loaded machine the saves around the stop take what they take.
  EXPECT_GT(site.HangingCount(), 0) << shutdownMs << " ms";
  EXPECT_EQ(GetRequestThreadPool().GetTerminatedCount(), 0) << shutdownMs << " ms";
  EXPECT_EQ(core.Core().GetTerminatedThreads(), 0) << shutdownMs << " ms";
  EXPECT_NE(core.ReloadAndFind(number), nullptr);
}

// The site closes every kept connection a moment before the bid is due (the
// pre-bid's included): the bid goes in once, on a new connection, inside its
// window.
TEST_F(SnipeFaultsTest, AKeptConnectionClosedJustBeforeTheBid) {
  const char* number = "550000002000";
  AddOneItem(number, "kept connection closed");
  HeadlessCore core(site);
  StartOneSnipe(core, number);
  if (HasFatalFailure()) return;

  // Wait for the pre-bid, then close everything kept 1.5 s before the bid
  // time (before the bid is queued at -1 s).
  const DWORD start = ::GetTickCount();
  WaitForThePreBidThenUntil(number, 1500, start);
  if (HasFatalFailure()) return;
  const int dropped = site.DropIdleConnections();
  WaitForTheConfirmationThenShutDown(core, number, start);

  const long long bidMs = BidMsOf(number);
  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  EXPECT_GT(dropped, 0);
  for (const FakeRequest& r : record) {
    if (KindOf(r) != "confirm" || ItemOf(r) != number) continue;
    EXPECT_EQ(r.onConnection, 0) << "the bid went on a connection made after the drop";
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    EXPECT_GE(at - bidMs, -1500);
    EXPECT_LE(at - bidMs, 1000);
  }
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
}

namespace {
// Whether the bid confirmation's transfer met a kept connection the site had
// closed (and started over on a new one).
std::atomic<int> g_confirmRestarts{0};
std::atomic<int> g_confirmTransfers{0};
void CountConfirmRestarts(const CTransferTiming& timing) {
  if (timing.url.find("MfcISAPICommand=MakeBid") == std::string::npos) return;
  if (timing.url.find("fp=2") != std::string::npos) return;
  ++g_confirmTransfers;
  if (timing.restarted) ++g_confirmRestarts;
}
}  // namespace

// The site drops every connection idle for 3 s, so the pre-bid's is closed
// long before the bid: the bid thread puts it aside before the bid is
// queued, and the bid's request goes out once, inside its window, on a new
// connection with the TLS session resumed, without first meeting the closed
// one.
TEST_F(SnipeFaultsTest, AConnectionClosedSinceThePreBidIsPutAsideBeforeTheBid) {
  const char* number = "550000003000";
  site.SetIdleDropSeconds(3);
  AddOneItem(number, "closed since the pre-bid");
  g_confirmRestarts = 0;
  g_confirmTransfers = 0;
  SetTransferTimingObserver(&CountConfirmRestarts);
  HeadlessCore core(site);
  StartOneSnipe(core, number);
  if (HasFatalFailure()) return;
  const DWORD start = ::GetTickCount();
  WaitForTheConfirmationThenShutDown(core, number, start);
  SetTransferTimingObserver(nullptr);

  const long long bidMs = BidMsOf(number);
  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  ASSERT_GT(CountKind(record, number, "prebid"), 0);
  int preBidConnection = 0;
  for (const FakeRequest& r : record)
    if (KindOf(r) == "prebid" && ItemOf(r) == number) preBidConnection = r.connection;
  for (const FakeRequest& r : record) {
    if (KindOf(r) != "confirm" || ItemOf(r) != number) continue;
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    EXPECT_NE(r.connection, preBidConnection) << "the pre-bid's connection had been dropped";
    EXPECT_EQ(r.onConnection, 0);
    EXPECT_TRUE(r.tlsResumed);
    EXPECT_GE(at - bidMs, -1500);
    EXPECT_LE(at - bidMs, 1000);
  }
  EXPECT_EQ(g_confirmTransfers.load(), 1);
  EXPECT_EQ(g_confirmRestarts.load(), 0) << "the closed connection was put aside before the bid";
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
}

// Every worker stalled inside a transfer that the site leaves unanswered,
// from three seconds before the bid time until after it: the bid thread
// keeps its connections in its own handle and waits for no worker's, and
// the bid still goes in once and inside its window.
TEST_F(SnipeFaultsTest, TheBidGoesInWhileEveryWorkerIsStalledInATransfer) {
  const char* number = "550000004000";
  AddOneItem(number, "workers stalled");
  HeadlessCore core(site);
  StartOneSnipe(core, number);
  if (HasFatalFailure()) return;

  const DWORD start = ::GetTickCount();
  WaitForThePreBidThenUntil(number, 3000, start);
  if (HasFatalFailure()) return;
  FakeFaultRule hang;
  hang.fault = FakeFault::Hang;
  hang.method = "GET";
  hang.pathPrefix = "/itm/";
  site.AddFault(hang);
  CAuctionItem* auction = GetAuctionList().FindAuction(number);
  ASSERT_NE(auction, nullptr);
  const int workers = HeadlessOptions().workingThreads;
  for (int worker = 0; worker < workers; ++worker)
    GetRequestQueue().AddRequest(0, kRequestRefresh, auction, nullptr, 20, worker, nullptr, 5, 0, 0, 1);
  const DWORD held = ::GetTickCount();
  while (site.HangingCount() < workers && ::GetTickCount() - held < 2500) ::Sleep(10);
  const int stalled = site.HangingCount();
  while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - held < 8000) ::Sleep(20);
  site.ClearFault();
  WaitForTheConfirmationThenShutDown(core, number, start);
  EXPECT_EQ(stalled, workers) << "every worker was inside a transfer before the bid";

  const long long bidMs = BidMsOf(number);
  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  for (const FakeRequest& r : record) {
    if (KindOf(r) != "confirm" || ItemOf(r) != number) continue;
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    EXPECT_GE(at - bidMs, -1500);
    EXPECT_LE(at - bidMs, 1000) << "the bid waited for the stalled workers";
  }
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
}

namespace {
// The look-ahead's name look-up hangs until released (or for a minute at
// most): as a resolver that does not answer.
HANDLE g_lookUpRelease = nullptr;
std::atomic<int> g_lookUpsHung{0};
void HangTheLookUp() {
  ++g_lookUpsHung;
  ::WaitForSingleObject(g_lookUpRelease, 60000);
}
}  // namespace

// The bid thread's look-up of the bid's server, a moment before the bid,
// hangs: it holds only the look-ahead's own thread, and the bid goes in
// once and inside its window.
TEST_F(SnipeFaultsTest, TheBidGoesInWhileTheLookAheadsNameLookUpHangs) {
  const char* number = "550000005000";
  AddOneItem(number, "look-up hangs");
  g_lookUpRelease = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_lookUpsHung = 0;
  LookAhead::SetResolveSeam(&HangTheLookUp);
  HeadlessCore core(site);
  StartOneSnipe(core, number);
  if (HasFatalFailure()) {
    ::SetEvent(g_lookUpRelease);
    LookAhead::SetResolveSeam(nullptr);
    return;
  }
  const DWORD start = ::GetTickCount();
  while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - start < 150000) ::Sleep(20);
  const int hung = g_lookUpsHung.load();
  ::SetEvent(g_lookUpRelease);
  WaitForTheConfirmationThenShutDown(core, number, start);
  LookAhead::SetResolveSeam(nullptr);
  ::CloseHandle(g_lookUpRelease);
  g_lookUpRelease = nullptr;

  EXPECT_GT(hung, 0) << "the look-up ahead of the bid was hanging when the bid went in";
  const long long bidMs = BidMsOf(number);
  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  for (const FakeRequest& r : record) {
    if (KindOf(r) != "confirm" || ItemOf(r) != number) continue;
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    EXPECT_GE(at - bidMs, -1500);
    EXPECT_LE(at - bidMs, 1000) << "the bid waited for the look-up";
  }
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
}
