// Every way an auction can end, through the core against the fake site on a
// simulated clock: the housekeeping pass once a simulated second, each
// request it queues run at once as a worker runs it (state derived, result
// stored, the list window told), and the list window standing in for the
// grid, which raises the pending alert when it is told of a result. For each
// ending: the final state, the alerts raised, and the site's requests after
// the end: at most one a second from 2 s to 10 s after it and none later,
// but for the one look at a closed auction with fees 60 s after its end.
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
#include "base/LockSwitch.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/SiteRouting.h"

namespace {

constexpr char kNumber[] = "240000000001";
constexpr char kUser[] = "sniper";
constexpr int kLead = 5;
// The case starts this long before the auction's planned end and runs to
// this long after the end: long enough for the look at a closed auction
// with fees.
constexpr int kStartBefore = 60;
constexpr int kRunAfter = 70;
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
    // In the middle of the simulated second, so that the site's whole
    // seconds are the simulated ones while the second's requests run, and
    // the page of eBay's time gives the simulated second.
    const long long realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    site.WithState([&](FakeSiteState& s) {
      s.clockOffsetSeconds = 0;
      s.clockOffsetMilliseconds = SimulatedNowMs() + 500 - realMs;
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

  // One simulated second: the pass and what it queued.
  void Second() {
    m_now += CTimeSpan(1);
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
    if (c.ending == Ending::kBought || c.ending == Ending::kEndsEarly || second != plannedEnd) return;
    WithItem([&](FakeItem& item) {
      item.fields["ended"] = "1";
      if (c.ending == Ending::kRemoved) item.fields["gone"] = "1";
      if (c.ending == Ending::kUnreadable) item.fields["page"] = "unreadable";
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
};

class AuctionEndingsTest : public EndingsFixture, public ::testing::WithParamInterface<EndingCase> {};

const EndingCase kCases[] = {
    {"Won", kSnipeAtBidTime, 5000, Ending::kEnds, nullptr, false, kStateWon, {kAlertWon}, 1, 500},
    {"Outbid", kSnipeAtBidTime, 1500, Ending::kEnds, nullptr, false, kStateLost, {kAlertLost}, 1, 560},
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
     500},
    {"EndedWithNoBid", kSnipeNone, 0, Ending::kEnds, nullptr, false, kStateClosed, {}, 1, 0},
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
     400},
    {"Removed", kSnipeAtBidTime, 1500, Ending::kRemoved, nullptr, false, kStateLost, {kAlertLost}, 1, 220},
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
     500},
    // The last page read said high bidder: closed by its time as won, with
    // the page's result kept for the user to see.
    {"PageCannotBeRead",
     kSnipeAtBidTime,
     5000,
     Ending::kUnreadable,
     nullptr,
     false,
     kStateWon,
     {kAlertWon},
     1,
     205},
    // Unreadable since before the end: not asked after it, settled once the
    // end is 10 s behind.
    {"PageCannotBeReadBeforeTheEnd",
     kSnipeAtBidTime,
     5000,
     Ending::kUnreadableEarly,
     nullptr,
     false,
     kStateWon,
     {kAlertWon},
     0,
     205},
    // Asked once a second until 10 s after the end, then closed as the
    // unreadable page is.
    {"SiteUnreachable",
     kSnipeAtBidTime,
     1500,
     Ending::kUnreachable,
     nullptr,
     false,
     kStateLost,
     {kAlertLost},
     8,
     7052},
    {"OwnListingWithFees", kSnipeNone, 0, Ending::kEnds, nullptr, true, kStateSellingClosed, {}, 1, 0},
};

// The case's name in the test's name and in its failure messages.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace

TEST_P(AuctionEndingsTest, SettlesAndStopsAsking) {
  const EndingCase& c = GetParam();
  const std::time_t plannedEnd = m_now.GetTime() + kStartBefore;
  Prepare(c, plannedEnd);
  // Buy It Now goes in at once.
  RunQueued();
  while (m_now.GetTime() < plannedEnd + kRunAfter) {
    SiteTurns(c, m_now.GetTime() + 1, plannedEnd);
    Second();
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

  // After the end: one a second at most, from 2 s to 10 s, and the look at
  // a closed auction with fees.
  std::string after;
  int looks = 0, feeLooks = 0;
  for (const auto& [when, count] : m_requests) {
    const long long since = static_cast<long long>(when - end);
    if (since <= 0) continue;
    after += " +" + std::to_string(since) + "s";
    if (since >= kFeesLookAfter) {
      feeLooks += count;
      continue;
    }
    looks += count;
    EXPECT_EQ(count, 1) << "+" << since << " s";
    EXPECT_GE(since, 2);
    EXPECT_LE(since, 10);
  }
  EXPECT_EQ(looks, c.looks) << after;
  EXPECT_EQ(feeLooks, c.ownListingWithFees ? 1 : 0) << after;
  std::printf("[ %-18s ] requests after the end:%s\n", c.name, after.empty() ? " none" : after.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, AuctionEndingsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The same request type checks a snipe's condition shortly before its bid:
// a page that cannot be read then leaves the snipe to bid.
TEST_F(EndingsFixture, AConditionCheckThatCannotReadThePageLeavesTheSnipe) {
  const std::time_t plannedEnd = m_now.GetTime() + kStartBefore;
  const EndingCase c = {"", kSnipeAtBidTime, 5000, Ending::kUnreadableEarly, nullptr, false, 0, {}, 0, 0};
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
