// A listing the site no longer has, answered through the real refresh (the
// worker's request against the fake site) into the real grid, on the path
// of every refresh but an add's (code 5) and on the add's and wake-up's
// (codes 21 and 77): nothing the user owns leaves, the user is told once of
// a snipe or Buy It Now and truly whether it went out, the auction is
// marked ", Removed" while the site does not have it, a page read again
// clears the mark, and more than 20 answers close an open auction. With the
// eBay clock synchronised and not.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionTexts.h"
#include "auctions/ResultCodes.h"
#include "base/RequestCodes.h"
#include "engine/executor/EbayWorker.h"
#include "engine/http/HttpStream.h"
#include "engine/http/PageDump.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "features/alerts/AlertMessagesDlg.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/LogLines.h"
#include "tests/support/SiteRouting.h"

namespace {

constexpr char kUser[] = "sniper";
constexpr char kGoneText[] = "no longer has this listing";

// How a record stands when the refreshes begin.
struct RecordKind {
  const char* name;
  int state;
  int snipeKind;
  int maxBid;
  const char* highBidder;  // the record's and the site's
  bool ended;              // the site's page shows the end
  bool deleted;            // in the Deleted view
  void (*mark)(CAuctionItem&);
  // What the user is told at the first "not found" ("%s": the item
  // number); null: nothing.
  const char* told;
  // Stays on the add's and the wake-up's paths too.
  bool kept;
};

void NoMark(CAuctionItem&) {}

const RecordKind kKinds[] = {
    {"OpenWithASnipe", kStatePending, kSnipeAtBidTime, 1600, "", false, false, &NoMark,
     "Snipe of $16.00 on %s not placed: eBay no longer has this listing.", false},
    {"OpenWithNothing", kStateOpen, kSnipeNone, 0, "", false, false, &NoMark, nullptr, false},
    {"OpenWithABidSent", kStatePending, kSnipeAtBidTime, 1600, "", false, false,
     [](CAuctionItem& a) { a.BidSubmitted = 1; },
     "Snipe of $16.00 on %s was sent; eBay no longer has this listing.", true},
    {"BuyItNowSent", kStateOpen, kSnipeBuyItNow, 0, "", false, false,
     [](CAuctionItem& a) {
       a.BidSubmitted = 1;
       a.StatusFlags |= kStatusBinCommitted;
     },
     "Buy It Now of $25.00 on %s was sent; eBay no longer has this listing.", true},
    {"Won", kStateWon, kSnipeAtBidTime, 1600, kUser, true, false, &NoMark, nullptr, true},
    {"Lost", kStateLost, kSnipeAtBidTime, 1600, "rival", true, false, &NoMark, nullptr, true},
    {"Bought", kStateWon, kSnipeBuyItNow, 0, kUser, true, false,
     [](CAuctionItem& a) { a.StatusFlags |= kStatusBinCommitted; }, nullptr, true},
    {"ClosedWithFees", kStateClosed, kSnipeNone, 0, "rival", true, false,
     [](CAuctionItem& a) { a.EbayFees = 150; }, nullptr, true},
    {"InTheDeletedView", kStatePending, kSnipeAtBidTime, 1600, "", false, true, &NoMark, nullptr, true},
};

// The grid notice the refresh comes back with.
enum class Path { kRefresh = 5, kAdded = 21, kAddedMany = 77 };

// What the site answers, refresh after refresh.
enum class Answers { kGoneOnce, kGoneThenRead, kGoneTwentyOneTimes };

struct Row {
  int kind;
  Path path;
};

std::vector<Row> AllRows() {
  std::vector<Row> rows;
  for (int kind = 0; kind < static_cast<int>(std::size(kKinds)); ++kind)
    for (Path path : {Path::kRefresh, Path::kAdded, Path::kAddedMany}) rows.push_back({kind, path});
  return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  const char* path = info.param.path == Path::kRefresh ? "Code5"
                     : info.param.path == Path::kAdded ? "Code21"
                                                       : "Code77";
  return std::string(kKinds[info.param.kind].name) + "_" + path;
}

// The site's time now as eBay's (Pacific) clock reads it, which is what the
// program keeps for eBay's time.
CTime SiteEbayNow() {
  const FakePacificTime p = ToPacific(std::time(nullptr));
  return CTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

bool HoldsRemovedMark(CAuctionItem* auction) {
  char status[1024];
  FormatItemStatus(auction, status, sizeof status, 1);
  return std::string(status).find(", Removed") != std::string::npos;
}

// The grid over the program's collection with the real request queue; the
// requests are run one by one on this thread by a real worker against the
// fake site, as a worker thread runs them, so that every notice reaches the
// grid's own handlers.
class RemovedListingRefreshFixture : public RecordLifetimeFixture {
public:
  void SetUp() override {
    RecordLifetimeFixture::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    CAppSettings& settings = GetAppSettings();
    m_savedCaFile = settings.CaFile;
    m_savedConnectTo = settings.ConnectTo;
    m_savedProxy = settings.UseProxy;
    UseSiteRouting(settings, site);
    LinkAuctionsWithRequestQueue();
    GetRequestQueue().ReleaseDeferredRequests();
    for (int i = 0; i < 2; ++i) {
      m_infos[i].Index = i;
      m_workers[i] = std::make_unique<CEbayWorker>(i, &m_dumps[i]);
    }
    m_savedClock[0] = GetEbayClock().SyncLocalTime;
    m_savedClock[1] = GetEbayClock().SyncEbayTime;
  }
  void TearDown() override {
    GetRequestQueue().ClearRequestQueue(1);
    for (auto& worker : m_workers) worker.reset();
    CAppSettings& settings = GetAppSettings();
    CopyItemText(settings.CaFile, m_savedCaFile.c_str());
    CopyItemText(settings.ConnectTo, m_savedConnectTo.c_str());
    settings.UseProxy = m_savedProxy;
    GetEbayClock().SyncLocalTime = m_savedClock[0];
    GetEbayClock().SyncEbayTime = m_savedClock[1];
    site.Stop();
    CleanupCurlGlobal();
    RecordLifetimeFixture::TearDown();
  }

  void SetClock(bool synchronised) {
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = synchronised ? SiteEbayNow() : TimeNotSet.Get();
  }

  // The listing on the site and the record in the list (or the Deleted
  // view) as the kind says.
  CAuctionItem* Make(const RecordKind& kind, const std::string& number) {
    site.WithState([&](FakeSiteState& s) {
      FakeItem& item = s.AddItem(number, "Pocket watch", 1200, s.Now() + 3600);
      item.seller = "oldsalt";
      item.highBidder = kind.highBidder;
      item.bidCount = 2;
      item.fields["gone"] = "1";
      if (kind.ended) item.fields["ended"] = "1";
      return 0;
    });
    CAuctionItem* auction = Listed(number.c_str(), kind.state);
    auction->SnipeKind = kind.snipeKind;
    auction->MaxBid = kind.maxBid;
    auction->LeadSeconds = kind.snipeKind == kSnipeAtBidTime ? 10 : 0;
    auction->BuyItNowPrice = 2500;
    auction->SetBidUserId(kUser, 0);
    CopyItemText(auction->HighBidder, kind.highBidder);
    kind.mark(*auction);
    if (kind.deleted) {
      // Deleted while its refresh was queued: the refresh still runs.
      CObjectList& listed = ListedOf(GetAuctionList());
      listed.DetachAt(listed.IndexOf(auction));
      DeletedOf(GetAuctionList()).Add(auction);
      auction->State |= kStateDeleted;
    }
    return auction;
  }

  void SiteHas(const std::string& number, bool has) {
    site.WithState([&](FakeSiteState& s) { return s.items[number].fields["gone"] = has ? "0" : "1"; });
  }

  static bool IsListed(CAuctionItem* auction) {
    CAuctionList& list = GetAuctionList();
    if (!list.Lock(kLockData)) return false;
    const bool listed = ListedOf(list).IndexOf(auction) >= 0 || DeletedOf(list).IndexOf(auction) >= 0;
    list.Unlock(kLockData);
    return listed;
  }

  // Queues the refresh of the path (with a second auction for the code
  // that reports a list of several) and runs what the queue holds.
  void Refresh(Path path, CAuctionItem* auction, CAuctionItem* companion) {
    CObjectList items(auction, false);
    if (path == Path::kAddedMany) items.Add(companion);
    const int refreshKind = path == Path::kRefresh ? 0 : 1;
    ASSERT_EQ(GetAuctionList().QueueItemRequests(0, grid.m_hWnd, items, 0, 0, refreshKind, 0, 60),
              items.GetSize());
    RunQueued();
  }
  void RunQueued() {
    while (CRequest* request = GetRequestQueue().GetNextRequest(0, 0, 0))
      GetRequestThreadPool().RunRequest(m_infos[0], *m_workers[0], request);
    PumpPosted();
  }
  static void PumpPosted() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  FakeAuctionSite site;
  CWorkerThreadInfo m_infos[2];
  CPageDump m_dumps[2];
  std::unique_ptr<CEbayWorker> m_workers[2];

private:
  std::string m_savedCaFile, m_savedConnectTo;
  int m_savedProxy = 0;
  CTime m_savedClock[2];
};

class RemovedListingPathsTest : public RemovedListingRefreshFixture,
                                public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(RemovedListingPathsTest, NothingTheUserOwnsLeavesAndAGoneSnipeIsToldOnce) {
  const RecordKind& kind = kKinds[GetParam().kind];
  const Path path = GetParam().path;
  const bool leaves = path != Path::kRefresh && !kind.kept;
  int serial = 0;
  for (bool synchronised : {true, false}) {
    for (Answers answers : {Answers::kGoneOnce, Answers::kGoneThenRead, Answers::kGoneTwentyOneTimes}) {
      char number[16];
      std::snprintf(number, sizeof number, "33%02d%02d%06d", GetParam().kind, static_cast<int>(path),
                    ++serial);
      SCOPED_TRACE(std::string(synchronised ? "clock synchronised, " : "clock not synchronised, ") +
                   (answers == Answers::kGoneOnce       ? "not found once"
                    : answers == Answers::kGoneThenRead ? "not found, then read"
                                                        : "not found 21 times"));
      SetClock(synchronised);
      CAuctionItem* auction = Make(kind, number);
      CAuctionItem* companion = Make(kKinds[1], std::string(number) + "7");
      SiteHas(companion->ItemNumber, true);
      ShowView(kind.deleted ? kViewDeleted : kViewAll);

      const int refreshes = answers == Answers::kGoneTwentyOneTimes ? 21
                            : answers == Answers::kGoneThenRead     ? 2
                                                                    : 1;
      for (int i = 0; i < refreshes && IsListed(auction); ++i) {
        if (answers == Answers::kGoneThenRead && i == 1) SiteHas(number, true);
        Refresh(path, auction, companion);
      }

      // Told once, truly, however many answers came.
      if (kind.told == nullptr) {
        EXPECT_EQ(LogLinesWith(kGoneText, number), 0) << LogTextsWith(number);
      } else {
        char text[128];
        std::snprintf(text, sizeof text, kind.told, number);
        EXPECT_EQ(LogLinesWith(kGoneText, number), 1) << LogTextsWith(number);
        EXPECT_EQ(LogLinesWith(text), 1) << LogTextsWith(number);
      }
      EXPECT_TRUE(IsListed(companion));
      if (leaves) {
        EXPECT_FALSE(IsListed(auction)) << "a record that holds nothing of the user's leaves on this path";
        EXPECT_TRUE(RowsAreLive());
        continue;
      }
      ASSERT_TRUE(IsListed(auction)) << "the record is kept";
      EXPECT_EQ(IsDeletedState(auction->State), kind.deleted);
      const bool open = IsOpenState(kind.state);
      switch (answers) {
        case Answers::kGoneOnce:
          EXPECT_EQ(auction->State, kind.state | (kind.deleted ? kStateDeleted : 0));
          EXPECT_EQ(HoldsRemovedMark(auction), open) << "marked while the site does not have it";
          EXPECT_EQ(GetItemStateIcon(auction, 0) == 10, open && !kind.deleted);
          break;
        case Answers::kGoneThenRead:
          EXPECT_EQ(auction->NotFoundCount, 0);
          EXPECT_NE(auction->LastResult, kResultItemNotFound) << "the read page clears the not-found result";
          EXPECT_FALSE(HoldsRemovedMark(auction));
          if (open)
            EXPECT_TRUE(IsOpenState(auction->State)) << auction->State;
          else
            EXPECT_EQ(PlainState(auction->State), kind.state);
          break;
        case Answers::kGoneTwentyOneTimes:
          // The add's refresh looks for a listing it does not find on the
          // other page variants too, and stays on the mobile page, which
          // cannot say "not found": only the other refreshes count on.
          if (path != Path::kRefresh) {
            EXPECT_EQ(PlainState(auction->State), kind.state);
            break;
          }
          EXPECT_GT(auction->NotFoundCount, 20);
          EXPECT_EQ(PlainState(auction->State), open ? kStateClosed : kind.state)
              << "closed after more than 20";
          EXPECT_FALSE(HoldsRemovedMark(auction));
          break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRecordAndPath, RemovedListingPathsTest, ::testing::ValuesIn(AllRows()),
                         RowName);

namespace {

// The seam: the grid's handling of the first refresh's notice waits, at its
// start, until the second refresh's notice has been handled.
std::atomic<int> g_noticesHeld{0};
void HoldFirstNotice(CAuctionItem*) {
  if (++g_noticesHeld == 1) PumpUntil([] { return g_noticesHeld.load() >= 2; }, 30000);
}

class RemovedListingTogetherTest : public RemovedListingRefreshFixture {};

}  // namespace

// Two refreshes of one removed listing answer together (one running while
// the bid pass queues another): the user is told once.
TEST_F(RemovedListingTogetherTest, TwoRefreshesAnsweringTogetherTellOnce) {
  SetClock(true);
  const std::string number = "330900000001";
  CAuctionItem* auction = Make(kKinds[0], number);
  ShowView(kViewAll);
  CRequestQueue& queue = GetRequestQueue();
  CRequest* requests[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(
        queue.AddRequest(0, kRequestRefresh, auction, grid.m_hWnd, 60, -1, nullptr, kUiRequestDone, 0, 0, 1),
        nullptr);
    requests[i] = queue.GetNextRequest(i, 0, 0);
    ASSERT_NE(requests[i], nullptr);
  }
  const AuctionGridHooks savedHooks = GetAuctionGridHooks();
  GetAuctionGridHooks().RaisePendingAlert = &HoldFirstNotice;
  g_noticesHeld = 0;
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i)
    workers.emplace_back([&, i] {
      GetRequestThreadPool().RunRequest(m_infos[i], *m_workers[i], requests[i]);
      ++done;
    });
  const bool finished = PumpUntil([&] { return done.load() == 2; }, 60000);
  // A worker still waiting for the grid is let through before it is joined.
  if (!finished) PumpUntil([&] { return done.load() == 2; }, 240000);
  for (std::thread& worker : workers) worker.join();
  GetAuctionGridHooks() = savedHooks;
  ASSERT_TRUE(finished);
  ASSERT_EQ(g_noticesHeld.load(), 2) << "both refreshes told the grid";

  EXPECT_EQ(LogLinesWith(kGoneText, number.c_str()), 1) << LogTextsWith(number.c_str());
  EXPECT_EQ(LogLinesWith(
                ("Snipe of $16.00 on " + number + " not placed: eBay no longer has this listing.").c_str()),
            1);
  EXPECT_TRUE(IsListed(auction));
  EXPECT_TRUE(HoldsRemovedMark(auction));
}

namespace {
class BidOfALeftAuctionTest : public RecordLifetimeFixture {
public:
  // The alert window's lines, one per line.
  std::string AlertLines() {
    std::string lines;
    const CAlertListCtrl& list = grid.AlertMessages()->List();
    for (int i = 0; i < list.GetItemCount(); ++i) lines += list.GetItemText(list.GetItemIdAt(i)) + "\n";
    return lines;
  }
};
}  // namespace

// A bid still running when its auction leaves the list (deleted, or taken
// out for good) tells what it came to all the same: the notice the worker
// posts carries the result's message.
TEST_F(BidOfALeftAuctionTest, ItsResultStillReachesTheAlertWindow) {
  ASSERT_NE(grid.AlertMessages(), nullptr);
  const int savedShow = GetAppSettings().ShowAlertWindow;
  GetAppSettings().ShowAlertWindow = 0;
  const struct {
    const char* number;
    bool forGood;
  } cases[] = {{"880000201", false}, {"880000202", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forGood ? "taken out for good" : "deleted");
    CAuctionItem* auction = Listed(c.number, kStatePending);
    auction->SnipeKind = kSnipeAtBidTime;
    auction->MaxBid = 1600;
    auction->LastResult = kResultBidLostOutbid;
    const std::string text = std::string("Bid on ") + c.number + " LOST: you've been outbid";
    ASSERT_EQ(GetAuctionList()
                  .DeleteAuctions(0, nullptr, CObjectList(auction, false), 0, 0, c.forGood ? 1 : 0, 0)
                  .Deleted(),
              1);
    auto* notice = new RequestNotice;
    notice->Result = kResultBidLostOutbid;
    notice->Type = kRequestBid;
    notice->ItemNumber = c.number;
    notice->ResultText = text;
    ASSERT_TRUE(PostUiMessageTo(grid.m_hWnd, kUiBidFinished, notice, 0));
    EXPECT_TRUE(PumpUntil([&] { return AlertLines().find(text) != std::string::npos; }, 5000))
        << AlertLines();
  }
  GetAppSettings().ShowAlertWindow = savedShow;
}
