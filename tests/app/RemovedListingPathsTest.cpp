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
#include "tests/app/RemovedListingFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/LogLines.h"
#include "tests/support/SiteRouting.h"

namespace {

using namespace removed_listing;

// Every line about a listing gone from the site holds this.
constexpr char kGoneText[] = "this listing";
constexpr char kLostAlert[] = "Alert - auction lost";

constexpr char kStaysSet[] =
    "Snipe of $16.00 on %s stays set: eBay does not show this listing now; it is tried at its time.";
constexpr char kNotPlaced[] = "Snipe of $16.00 on %s not placed: eBay no longer has this listing.";

struct RecordKind {
  RecordSetUp setUp;
  // What the user is told at the first "not found" while the record stays
  // ("%s": the item number); null: nothing.
  const char* firstLine;
  // The lost alert's reason when the snipe is over without having gone out
  // (the record leaves, or more than 20 answers close it); null: none.
  const char* lastWord;
  // Stays on the add's and the wake-up's paths too.
  bool kept;
  // Holds a snipe or Buy It Now: stays on those paths while the clock is
  // not set.
  bool holdsSnipe;
};

const RecordKind kKinds[] = {
    {{"OpenWithASnipe", kStatePending, kSnipeAtBidTime, 1600, "", false, false, &NoMark},
     kStaysSet,
     kNotPlaced,
     false,
     true},
    {{"OpenWithNothing", kStateOpen, kSnipeNone, 0, "", false, false, &NoMark},
     nullptr,
     nullptr,
     false,
     false},
    {{"OpenWithAPreBid", kStatePending, kSnipeAtBidTime, 1600, "", false, false,
      [](CAuctionItem& a) { a.BidSubmitted = 1; }},
     kStaysSet,
     kNotPlaced,
     true,
     true},
    {{"OpenWithABidSent", kStatePending, kSnipeAtBidTime, 1600, "", false, false,
      [](CAuctionItem& a) {
        a.BidSubmitted = 1;
        a.ItemFlags |= kItemBidSent;
      }},
     "Snipe of $16.00 on %s was sent; eBay no longer has this listing, so how it ended cannot be read.",
     nullptr,
     true,
     true},
    {{"BuyItNowSent", kStateOpen, kSnipeBuyItNow, 0, "", false, false,
      [](CAuctionItem& a) {
        a.BidSubmitted = 1;
        a.StatusFlags |= kStatusBinCommitted;
      }},
     "Buy It Now of $25.00 on %s was sent; eBay no longer has this listing, so how it ended cannot be read.",
     nullptr,
     true,
     true},
    {{"Won", kStateWon, kSnipeAtBidTime, 1600, kUser, true, false, &NoMark}, nullptr, nullptr, true, true},
    {{"Lost", kStateLost, kSnipeAtBidTime, 1600, "rival", true, false, &NoMark},
     nullptr,
     nullptr,
     true,
     true},
    {{"Bought", kStateWon, kSnipeBuyItNow, 0, kUser, true, false,
      [](CAuctionItem& a) { a.StatusFlags |= kStatusBinCommitted; }},
     nullptr,
     nullptr,
     true,
     true},
    {{"ClosedWithFees", kStateClosed, kSnipeNone, 0, "rival", true, false,
      [](CAuctionItem& a) { a.EbayFees = 150; }},
     nullptr,
     nullptr,
     true,
     false},
    {{"InTheDeletedView", kStatePending, kSnipeAtBidTime, 1600, "", false, true, &NoMark},
     nullptr,
     nullptr,
     true,
     true},
};

std::string Named(const char* text, const char* number) {
  if (text == nullptr) return std::string();
  char line[256];
  std::snprintf(line, sizeof line, text, number);
  return line;
}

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
  return std::string(kKinds[info.param.kind].setUp.name) + "_" + path;
}

class RemovedListingPathsTest : public RemovedListingRefreshFixture,
                                public ::testing::WithParamInterface<Row> {};

}  // namespace

TEST_P(RemovedListingPathsTest, NothingTheUserOwnsLeavesAndAGoneSnipeIsToldOnce) {
  const RecordKind& row = kKinds[GetParam().kind];
  const RecordSetUp& kind = row.setUp;
  const Path path = GetParam().path;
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
      // Without the clock no end is known to be ahead: a snipe stays.
      const bool leaves = path != Path::kRefresh && !row.kept && (synchronised || !row.holdsSnipe);
      SetClock(synchronised);
      CAuctionItem* auction = Make(kind, number);
      CAuctionItem* companion = Make(kKinds[1].setUp, std::string(number) + "7");
      SiteHas(companion->ItemNumber, true);
      ShowView(kind.deleted ? kViewDeleted : kViewAll);

      const int refreshes = answers == Answers::kGoneTwentyOneTimes ? 21
                            : answers == Answers::kGoneThenRead     ? 2
                                                                    : 1;
      for (int i = 0; i < refreshes && IsListed(auction); ++i) {
        if (answers == Answers::kGoneThenRead && i == 1) SiteHas(number, true);
        Refresh(path, auction, companion);
      }

      // Told once, in the words of what then happens to the snipe: it stays
      // set (or its bid was sent), and only a snipe that is over without
      // having gone out (the record left, or more than 20 answers closed
      // it) is told as not placed, in a lost alert.
      std::vector<std::string> told;
      const bool closesByAnswers = path == Path::kRefresh && answers == Answers::kGoneTwentyOneTimes &&
                                   IsOpenState(kind.state) && !kind.deleted;
      if (!leaves && row.firstLine != nullptr) told.push_back(Named(row.firstLine, number));
      const bool settled = row.lastWord != nullptr && (leaves || closesByAnswers);
      if (settled) told.push_back(Named(row.lastWord, number));
      EXPECT_EQ(LogLinesWith(kGoneText, number), static_cast<int>(told.size())) << LogTextsWith(number);
      for (const std::string& line : told) EXPECT_EQ(LogLinesWith(line.c_str()), 1) << LogTextsWith(number);
      EXPECT_EQ(LogLinesWith(kLostAlert, number), settled ? 1 : 0) << LogTextsWith(number);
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
  CAuctionItem* auction = Make(kKinds[0].setUp, number);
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
  EXPECT_EQ(LogLinesWith(Named(kStaysSet, number.c_str()).c_str()), 1);
  EXPECT_EQ(LogLinesWith(kLostAlert, number.c_str()), 0);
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
