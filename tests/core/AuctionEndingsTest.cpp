// Every way an auction can end, through the core against the fake site on a
// simulated clock: the housekeeping pass once a simulated second, each
// request it queues run at once as a worker runs it (state derived, result
// stored, the list window told), and the list window standing in for the
// grid, which raises the pending alert when it is told of a result. The site
// keeps the same simulated clock, so what it stamps (a purchase, its end)
// does not depend on how fast the machine runs the case. For each ending:
// the final state, the alerts raised, and the site's requests after the end:
// at most one a second from 2 s to 10 s after it; later only the asks again
// of an end whose page could not be read (a minute, ten minutes and an hour
// after it) and the one look at a closed auction with fees 60 s after its
// end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/http/PageDump.h"
#include "engine/pages/TimePage.h"
#include "engine/workers/RequestThreadPool.h"
#include "auctions/AuctionListServices.h"
#include "auctions/ItemState.h"
#include "base/LockSwitch.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/LogLines.h"
#include "tests/support/SiteRouting.h"

namespace {

constexpr char kNumber[] = "240000000001";
constexpr char kUser[] = "sniper";
constexpr int kLead = 5;
// The case starts this long before the auction's planned end and runs to
// this long after the end: long enough for the look at a closed auction
// with fees and the last ask again of an unread end. After the first
// minutes the simulated clock moves in larger steps.
constexpr int kStartBefore = 60;
constexpr int kRunAfter = 3630;
constexpr int kSecondsAfter = 120;
constexpr int kLaterStep = 10;
constexpr int kFeesLookAfter = 60;

// What the site does around the end.
enum class Ending {
  kEnds,             // the auction ends at its time
  kEndsEarly,        // the seller ends it 40 s early
  kRemoved,          // at its end the listing is gone
  kUnreadable,       // at its end its page cannot be read
  kUnreadableEarly,  // its page cannot be read from 20 s before its end on
  kUnreachable,      // at its end the site drops every connection for its page
  kBought,           // the program buys it with Buy It Now at once
  // At its end a rival outbids the user and its page cannot be read; it
  // reads again just before the hour's ask.
  kOutbidUnreadUntilTheLastAsk,
};

struct EndingCase {
  const char* name;
  int snipeKind;  // 0 none (watched), 1 snipe, 8 Buy It Now
  int maxBid;     // cents
  Ending ending;
  const char* field;  // one of the listing's own switches, "name=value"; null for none
  bool ownListingWithFees;
  int state;                // the final state
  std::vector<int> alerts;  // the pending alerts raised from the end on, in order
  int looks;                // the auction's requests from 2 s to 10 s after the end
  int result;               // the result the auction shows: the bid's, or why its page told nothing
  int asksAgain;            // the asks after an unread end (a minute, ten minutes, an hour after it)
  bool unreadVerdict;       // the verdict was taken from the last page read before the end, saying so
};

// Simulated seconds (UTC) and the alert raised then.
struct RaisedAlert {
  long long when;
  int kind;
};

// The grid's part: a result that comes in raises the auction's pending
// alert (and clears it), as the grid does with the alert engine.
std::vector<RaisedAlert>* g_alerts = nullptr;
// The simulated second, for the alerts and for the time page's reading of
// the computer's clock.
long long g_now = 0;
int64_t SimulatedNowMs() {
  return g_now * 1000;
}

void RaisePending(CAuctionItem* auction) {
  if (auction == nullptr || g_alerts == nullptr) return;
  if (auction->PendingAlert != 0) g_alerts->push_back({g_now, auction->PendingAlert});
  auction->SetPendingAlert(0, 1);
}

LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_UI_MESSAGE) return ::DefWindowProcA(window, message, wParam, lParam);
  const int code = static_cast<int>(wParam);
  auto* ui = reinterpret_cast<CUiMessage*>(lParam);
  if (ui == nullptr) return 0;
  if (IsPostedRequestNotice(code)) {
    const std::unique_ptr<RequestNotice> notice = TakeRequestNotice(ui->Data);
    if (code != kUiRequestStarted && notice != nullptr)
      RaisePending(GetAuctionList().FindAuction(notice->ItemNumber.c_str(), nullptr));
  } else if (code == kUiRequestDone && ui->Data != nullptr) {
    RaisePending(static_cast<RequestOutcome*>(ui->Data)->Auction);
  }
  if (ui->Pooled) ReleaseUiMessage(ui);
  return 0;
}

HWND MakeListWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &ListWindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwEndingsListWindow";
    ::RegisterClassA(&wc);
    registered = true;
  }
  return ::CreateWindowExA(0, "TwEndingsListWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
}

// The pass raises what no request brings back to the grid.
void RaiseFromPass(int kind, CAuctionItem* auction) {
  if (g_alerts != nullptr) g_alerts->push_back({g_now, kind});
  auction->SetPendingAlert(0, 1);
}

class EndingsFixture : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    UseSiteRouting(GetAppSettings(), site);
    CAppSettings& settings = GetAppSettings();
    settings.RefreshBeforeBid = 15;
    // The computer's clock stays as it is.
    settings.SynchronizeClock = 0;
    m_list = MakeListWindow();
    m_core->ListWindow = m_list;
    m_state.Pass.ListWindow = m_list;
    g_alerts = &m_alerts;
    GetAuctionListServices().FormatAlertText = &RaiseFromPass;
    SetTimePageClockMs(&SimulatedNowMs);
  }
  void TearDown() override {
    GetAuctionListServices().FormatAlertText = nullptr;
    g_alerts = nullptr;
    SetTimePageClockMs(nullptr);
    m_worker.reset();
    ::DestroyWindow(m_list);
    CoreFixture::TearDown();
    site.Stop();
    CleanupCurlGlobal();
  }

  // The site's clock follows the simulated one.
  void FollowClock() {
    g_now = m_now.GetTime();
    // In the middle of the simulated second, so that the page of eBay's
    // time gives the simulated second; the site reads the simulated clock
    // itself, however long the second's requests take.
    site.WithState([&](FakeSiteState& s) {
      s.clockOffsetSeconds = 0;
      s.clockOffsetMilliseconds = 0;
      s.testClockMs = [] { return SimulatedNowMs() + 500; };
      return 0;
    });
  }

  // Runs what the queue holds, one by one, as the worker threads would;
  // the auction's own requests are counted by simulated second.
  void RunQueued() {
    while (CRequest* request = GetRequestQueue().GetNextRequest(0, 0, 0)) {
      const bool ours = request->Item == m_auction;
      GetRequestThreadPool().RunRequest(m_info, *m_worker, request);
      if (ours) ++m_requests[m_now.GetTime()];
    }
    Pump();
  }

  // One simulated second (or more): the pass and what it queued.
  void Second(int seconds = 1) {
    m_now += CTimeSpan(seconds);
    FollowClock();
    m_core->RunPass(m_state);
    // The pass may have waited (for the sign-ins).
    FollowClock();
    RunQueued();
  }

  void WithItem(const std::function<void(FakeItem&)>& change) {
    site.WithState([&](FakeSiteState& s) {
      change(s.items[kNumber]);
      return 0;
    });
  }

  // The listing on the site, the program's clock set from the site's, and
  // the auction in the collection with its snipe set as the item dialog
  // sets one.
  void Prepare(const EndingCase& c, std::time_t end) {
    site.WithState([&](FakeSiteState& s) {
      s.AddAccount(kUser, "hunter2");
      FakeItem& item = s.AddItem(kNumber, "Brass sextant", 1000, end);
      item.seller = c.ownListingWithFees ? kUser : "oldsalt";
      item.bidCount = 1;
      item.fields["competing"] = "2000";
      if (c.field != nullptr) {
        const std::string field = c.field;
        item.fields[field.substr(0, field.find('='))] = field.substr(field.find('=') + 1);
      }
      return 0;
    });
    AddAccount(kUser, "hunter2", 1);
    // Made once the routing and the account are in place.
    m_worker = std::make_unique<CEbayWorker>(0, &m_dump);
    // The first pass asks for eBay's time; the next signs in.
    Second();
    Second();
    ASSERT_TRUE(GetEbayClock().IsSynchronised());
    CAuctionItem* auction = AddAuction(kNumber);
    m_auction = auction;
    auction->SetBidUserId(kUser, 0);
    if (c.ownListingWithFees) auction->EbayFees = 150;
    // Its first refresh reads what the page says, the end time among it.
    GetAuctionList().QueueItemRequests(0, m_list, CObjectList(auction, false), 0, 0, 0, 0, kPriorityRefresh);
    RunQueued();
    m_requests.clear();
    if (c.snipeKind != kSnipeNone)
      GetAuctionList().PlacePendingBid(auction, c.snipeKind, 1, 0, c.maxBid, 1, kLead, kUser, "hunter2",
                                       m_list, 1, 0, 0);
  }

  // What the site does in the second that is about to run.
  void SiteTurns(const EndingCase& c, std::time_t second, std::time_t plannedEnd) {
    const std::time_t earlyEnd = plannedEnd - 40;
    if (c.ending == Ending::kEndsEarly && second == earlyEnd)
      WithItem([&](FakeItem& item) {
        item.fields["ended"] = "1";
        item.endTime = earlyEnd;
      });
    if (c.ending == Ending::kUnreadableEarly && second == plannedEnd - 20)
      WithItem([](FakeItem& item) { item.fields["page"] = "unreadable"; });
    if (c.ending == Ending::kOutbidUnreadUntilTheLastAsk && second > plannedEnd + 600 &&
        second <= plannedEnd + 3600)
      WithItem([](FakeItem& item) { item.fields["page"] = ""; });
    if (c.ending == Ending::kBought || c.ending == Ending::kEndsEarly || second != plannedEnd) return;
    WithItem([&](FakeItem& item) {
      item.fields["ended"] = "1";
      if (c.ending == Ending::kRemoved) item.fields["gone"] = "1";
      if (c.ending == Ending::kUnreadable) item.fields["page"] = "unreadable";
      if (c.ending == Ending::kOutbidUnreadUntilTheLastAsk) {
        item.fields["page"] = "unreadable";
        item.highBidder = "rival";
        item.fields[std::string("outbid.") + kUser] = "1";
        item.priceCents = 5500;
        ++item.bidCount;
      }
    });
    if (c.ending == Ending::kUnreachable) site.SetFault(FakeFault::Reset, 0, "/itm/");
  }

  FakeAuctionSite site;
  HWND m_list = nullptr;
  CWorkerThreadInfo m_info;
  CPageDump m_dump;
  std::unique_ptr<CEbayWorker> m_worker;
  CAuctionItem* m_auction = nullptr;
  std::vector<RaisedAlert> m_alerts;
  std::map<std::time_t, int> m_requests;  // the auction's requests by simulated second
  int m_unreadLines = 0;                  // the log's unread-verdict lines before the case
};

class AuctionEndingsTest : public EndingsFixture, public ::testing::WithParamInterface<EndingCase> {};

const EndingCase kCases[] = {
    {"Won", kSnipeAtBidTime, 5000, Ending::kEnds, nullptr, false, kStateWon, {kAlertWon}, 1, 500, 0, false},
    {"Outbid",
     kSnipeAtBidTime,
     1500,
     Ending::kEnds,
     nullptr,
     false,
     kStateLost,
     {kAlertLost},
     1,
     560,
     0,
     false},
    // The high bidder of an auction whose reserve was not met does not get
    // the item: lost, not won.
    {"ReserveNotMet",
     kSnipeAtBidTime,
     5000,
     Ending::kEnds,
     "reserve=notmet",
     false,
     kStateLost,
     {kAlertLost},
     1,
     500,
     0,
     false},
    {"EndedWithNoBid", kSnipeNone, 0, Ending::kEnds, nullptr, false, kStateClosed, {}, 1, 0, 0, false},
    // Found by the refresh before the bid, 5 s after the early end, with
    // the snipe prepared and never placed.
    {"EndedEarlyBySeller",
     kSnipeAtBidTime,
     5000,
     Ending::kEndsEarly,
     "endedBy=seller",
     false,
     kStateLost,
     {kAlertLost},
     1,
     400,
     0,
     false},
    // The listing is gone: nothing tells how it went, so it is asked again
    // on the schedule before it is settled from the last page read.
    {"Removed",
     kSnipeAtBidTime,
     1500,
     Ending::kRemoved,
     nullptr,
     false,
     kStateLost,
     {kAlertLost},
     1,
     220,
     3,
     true},
    // The purchase ends the listing; the refresh behind it is the purchase's.
    {"BoughtWithBuyItNow",
     kSnipeBuyItNow,
     5000,
     Ending::kBought,
     nullptr,
     false,
     kStateWon,
     {kAlertWon},
     0,
     500,
     0,
     false},
    // The end page never reads: asked again a minute, ten minutes and an
    // hour after the end, then settled as the last page read before the end
    // said (high bidder: won), saying so, with the page's result kept for
    // the user to see.
    {"PageCannotBeRead",
     kSnipeAtBidTime,
     5000,
     Ending::kUnreadable,
     nullptr,
     false,
     kStateWon,
     {kAlertWon},
     1,
     205,
     3,
     true},
    // Unreadable since before the end: not asked once a second after it,
    // but on the schedule of an unread end.
    {"PageCannotBeReadBeforeTheEnd",
     kSnipeAtBidTime,
     5000,
     Ending::kUnreadableEarly,
     nullptr,
     false,
     kStateWon,
     {kAlertWon},
     0,
     205,
     3,
     true},
    // Asked once a second until 10 s after the end, then on the schedule,
    // then settled as the last page read before the end said.
    {"SiteUnreachable",
     kSnipeAtBidTime,
     1500,
     Ending::kUnreachable,
     nullptr,
     false,
     kStateLost,
     {kAlertLost},
     8,
     7052,
     3,
     true},
    // The user was the high bidder on the last page before the end; a
    // rival's last-second bid shows only when the page reads again, at the
    // hour's ask: lost, and never a won alert first.
    {"OutbidReadOnlyAtTheLastAsk",
     kSnipeAtBidTime,
     5000,
     Ending::kOutbidUnreadUntilTheLastAsk,
     nullptr,
     false,
     kStateLost,
     {kAlertLost},
     1,
     205,
     3,
     false},
    {"OwnListingWithFees",
     kSnipeNone,
     0,
     Ending::kEnds,
     nullptr,
     true,
     kStateSellingClosed,
     {},
     1,
     0,
     0,
     false},
};

// The case's name in the test's name and in its failure messages.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

TEST_P(AuctionEndingsTest, SettlesAndStopsAsking) {
  const EndingCase& c = GetParam();
  const std::time_t plannedEnd = m_now.GetTime() + kStartBefore;
  m_unreadLines = LogLinesWith(kUnreadOutcomeNote);
  Prepare(c, plannedEnd);
  // Buy It Now goes in at once.
  RunQueued();
  while (m_now.GetTime() < plannedEnd + kRunAfter) {
    const int step = m_now.GetTime() < plannedEnd + kSecondsAfter ? 1 : kLaterStep;
    for (int i = 1; i <= step; ++i) SiteTurns(c, m_now.GetTime() + i, plannedEnd);
    Second(step);
  }

  const std::time_t end = site.WithState([](FakeSiteState& s) { return s.items[kNumber].endTime; });
  CAuctionItem* auction = GetAuctionList().FindAuction(kNumber, nullptr);
  ASSERT_NE(auction, nullptr);
  EXPECT_EQ(PlainState(auction->State), c.state);
  EXPECT_EQ(auction->LastResult, c.result);
  // What the page could not tell takes nothing away.
  EXPECT_STREQ(auction->Title, "Brass sextant");

  std::vector<int> alerts;
  for (const RaisedAlert& raised : m_alerts)
    if (raised.when >= end) alerts.push_back(raised.kind);
  EXPECT_EQ(alerts, c.alerts);

  // After the end: one a second at most, from 2 s to 10 s, the asks again
  // of an unread end and the look at a closed auction with fees.
  std::string after;
  int looks = 0, later = 0;
  for (const auto& [when, count] : m_requests) {
    const long long since = static_cast<long long>(when - end);
    if (since <= 0) continue;
    after += " +" + std::to_string(since) + "s";
    EXPECT_EQ(count, 1) << "+" << since << " s";
    if (since >= kFeesLookAfter) {
      later += count;
      continue;
    }
    looks += count;
    EXPECT_GE(since, 2);
    EXPECT_LE(since, 10);
  }
  EXPECT_EQ(looks, c.looks) << after;
  EXPECT_EQ(later, c.asksAgain + (c.ownListingWithFees ? 1 : 0)) << after;
  // A verdict no page after the end gave says so, once; a read one does not.
  EXPECT_EQ(m_auction->EndOutcomeUnread != 0, c.unreadVerdict);
  EXPECT_EQ(LogLinesWith(kUnreadOutcomeNote) - m_unreadLines, c.unreadVerdict ? 1 : 0)
      << LogTextsWith(kUnreadOutcomeNote);
  std::printf("[ %-18s ] requests after the end:%s\n", c.name, after.empty() ? " none" : after.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, AuctionEndingsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The same request type checks a snipe's condition shortly before its bid:
// a page that cannot be read then leaves the snipe to bid.
TEST_F(EndingsFixture, AConditionCheckThatCannotReadThePageLeavesTheSnipe) {
  const std::time_t plannedEnd = m_now.GetTime() + kStartBefore;
  const EndingCase c = {"",   kSnipeAtBidTime, 5000, Ending::kUnreadableEarly, nullptr, false, 0, {}, 0, 0, 0,
                        false};
  Prepare(c, plannedEnd);
  WithItem([](FakeItem& item) { item.bidCount = 0; });
  {
    // Bid only while the auction has no bids; the first refresh read none.
    CLockSwitch guard(m_auction, 1);
    m_auction->BidCount = 0;
    m_auction->ConditionType = 3;
  }
  while (m_now.GetTime() < plannedEnd - 2) {
    SiteTurns(c, m_now.GetTime() + 1, plannedEnd);
    Second();
  }
  EXPECT_EQ(m_auction->ParseResult, 205);
  EXPECT_EQ(site.WithState([](FakeSiteState& s) { return s.items[kNumber].fields["acceptedBids"]; }), "1");
  EXPECT_EQ(PlainState(m_auction->State), kStateHighBidder);
}

namespace {

// A run that ends while an ended auction's page cannot be read, and the
// next run (a start, or the same file opened again) after a pause.
struct RestartCase {
  const char* name;
  int runUntil;  // seconds after the end the first run lasts
  int loadAt;    // seconds after the end the file is loaded again
};

class UnreadEndRestartTest : public EndingsFixture, public ::testing::WithParamInterface<RestartCase> {};

const RestartCase kRestarts[] = {
    // Stopped before the first ask; started again after the minute's and
    // the ten minutes' moments.
    {"StartedAfterTenMinutes", 15, 660},
    // Asked at a minute and at ten minutes; the file opened again at once.
    {"ReloadedAfterTheTenMinutesAsk", 660, 660},
    // Started again more than an hour after the end: the verdict still
    // waits for the asks.
    {"StartedAfterAnHour", 15, 3700},
};

void PrintTo(const RestartCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

// Nothing of the schedule is kept in the file: after the load the asks run
// a minute, ten minutes and an hour after the first one, never back to
// back, and the verdict from the last page before the end comes only after
// the last of them.
TEST_P(UnreadEndRestartTest, TheAsksKeepTheirSpacingAfterALoad) {
  const RestartCase& r = GetParam();
  const EndingCase c = {"",   kSnipeAtBidTime, 5000, Ending::kUnreadable, nullptr, false, 0, {}, 0, 0, 0,
                        false};
  const std::time_t end = m_now.GetTime() + kStartBefore;
  m_unreadLines = LogLinesWith(kUnreadOutcomeNote);
  Prepare(c, end);
  while (m_now.GetTime() < end + r.runUntil) {
    const int step = m_now.GetTime() < end + kSecondsAfter ? 1 : kLaterStep;
    for (int i = 1; i <= step; ++i) SiteTurns(c, m_now.GetTime() + i, end);
    Second(step);
  }
  ASSERT_TRUE(IsOpenState(m_auction->State)) << "settled before the restart";
  // The program is not running until the load.
  m_now = CTime(end + r.loadAt);
  FollowClock();
  CAuctionFile& file = GetAuctionFile();
  ASSERT_EQ(file.SaveFile(1).Code(), 0);
  ASSERT_EQ(m_core->SwitchAuctionFile(file.GetFileName().c_str(), 0).Code(), 0);
  m_auction = GetAuctionList().FindAuction(kNumber, nullptr);
  ASSERT_NE(m_auction, nullptr);
  const std::time_t load = m_now.GetTime();
  m_requests.clear();
  m_alerts.clear();

  const long long lastAsk = EndReaskAfterSeconds(kEndReaskCount - 1);
  long long settledAt = -1;  // seconds after the load
  while (m_now.GetTime() < load + lastAsk + 30) {
    const int step = m_now.GetTime() < load + kSecondsAfter ? 1 : kLaterStep;
    Second(step);
    if (settledAt < 0 && !IsOpenState(m_auction->State)) settledAt = m_now.GetTime() - load;
  }

  std::vector<long long> asks;
  std::string seen;
  for (const auto& [when, count] : m_requests) {
    for (int i = 0; i < count; ++i) asks.push_back(static_cast<long long>(when - load));
    seen += " +" + std::to_string(when - load) + "s";
  }
  // Not settled before the hour's ask after the load.
  EXPECT_GE(settledAt, lastAsk) << seen;
  // The first look at the load, then the schedule counted from it.
  ASSERT_EQ(asks.size(), 1u + kEndReaskCount) << seen;
  EXPECT_LE(asks[0], 2) << seen;
  for (int k = 0; k < kEndReaskCount; ++k) {
    const long long gap = asks[k + 1] - asks[0];
    EXPECT_GE(gap, EndReaskAfterSeconds(k)) << seen;
    EXPECT_LE(gap, EndReaskAfterSeconds(k) + kLaterStep + 1) << seen;
  }
  EXPECT_EQ(PlainState(m_auction->State), kStateWon);
  ASSERT_EQ(m_alerts.size(), 1u);
  EXPECT_EQ(m_alerts[0].kind, kAlertWon);
  EXPECT_GE(m_alerts[0].when, static_cast<long long>(load) + asks.back());
  EXPECT_EQ(LogLinesWith(kUnreadOutcomeNote) - m_unreadLines, 1) << LogTextsWith(kUnreadOutcomeNote);
  std::printf("[ %-30s ] requests after the load:%s\n", r.name, seen.c_str());
}

INSTANTIATE_TEST_SUITE_P(AfterTheEnd, UnreadEndRestartTest, ::testing::ValuesIn(kRestarts),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });
