// The once-a-second bid pass on a simulated eBay clock stepped second by
// second: when pre-bids, bids and the refreshes around them are queued, the
// conditions and group limits checked at the bid, and the ending-soon alert.
#include <algorithm>
#include <cstdint>
#include <map>

#include "auctions/CyclePass.h"
#include "auctions/RequestQueuePort.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {
// A worker that takes and finishes every request the moment the caller lets
// lock #2 go; the requests it finished are remembered so that reading one
// afterwards shows up instead of reading freed memory.
std::vector<uintptr_t> g_finished;
// Set by NextOfLiveRequest when it is asked for the request after one that AddAndFinishAtOnce
// already saw finished; the single-refresh test expects it to stay false.
bool g_readFinished = false;
// The port's AddRequest as it was before the single-refresh test swapped in AddAndFinishAtOnce;
// the wrapper forwards every call here, and the test puts it back into the port after its call.
CRequest* (*g_queueAdd)(uint32_t, int, CObject*, HWND, int, int, CRequest*, int, uint32_t, uint32_t, int,
                        uint32_t, QueueWakeups*) = nullptr;
// The port's GetNext as saved before the swap; NextOfLiveRequest forwards to it for any request
// not in g_finished.
CRequest* (*g_queueNext)(const CRequest*) = nullptr;

// Adds the request through the saved adder, then takes and finishes every queued request until
// GetNextRequest returns null, so the one just added is done before the caller sees it; its
// address is kept so a later walk from it can be caught.
CRequest* AddAndFinishAtOnce(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                             CRequest* next, int message, uint32_t param, uint32_t tag, int lock,
                             uint32_t extra, QueueWakeups* owed) {
  CRequest* result =
      g_queueAdd(source, type, item, window, priority, id, next, message, param, tag, lock, extra, owed);
  CRequestQueue& queue = GetRequestQueue();
  while (CRequest* taken = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, taken, 0, 0);
  // A null answer from the adder is returned as is and not recorded.
  if (result != nullptr) g_finished.push_back(reinterpret_cast<uintptr_t>(result));
  return result;
}

// Answers null instead of forwarding when the request's address was recorded as finished, and
// flags the read, so the test can tell whether the code under test walked on from a request after
// adding it.
CRequest* NextOfLiveRequest(const CRequest* request) {
  if (std::find(g_finished.begin(), g_finished.end(), reinterpret_cast<uintptr_t>(request)) !=
      g_finished.end()) {
    g_readFinished = true;
    return nullptr;
  }
  return g_queueNext(request);
}
}  // namespace

namespace {

// Every test here drives the pass with SetSecond and CheckAuctionsTick, then reads what was queued
// with TakeQueued; m_pass lives as long as the test, so calls made within one test share its
// counters.
class BidPassTest : public AuctionListFixture {
protected:
  // Runs one pass at each second from first to last; returns what was
  // queued, keyed by the second.
  std::map<long long, std::vector<TakenRequest>> RunSeconds(long long first, long long last) {
    // Only seconds that queued something get an entry, so an empty map means no request at all
    // over the whole range.
    std::map<long long, std::vector<TakenRequest>> bysecond;
    // Both ends are included: RunSeconds(5, 5) runs exactly one pass.
    for (long long t = first; t <= last; ++t) {
      SetSecond(t);
      m_list->CheckAuctionsTick(m_pass);
      // Taking the queue after each pass attributes each request to the second that queued it.
      std::vector<TakenRequest> taken = TakeQueued();
      if (!taken.empty()) bysecond[t] = taken;
    }
    return bysecond;
  }

  CCyclePass m_pass;
};

// Expected map, traced: with the default refresh spacing a 702 lands at -330, -300 and every 30 s
// up to -30 (11 seconds); -45 adds 727, -10 adds 731, -1 adds 713. Comparing whole maps fails on
// any extra, missing or repeated request.
TEST_F(BidPassTest, SnipeTimelineQueuesEachRequestOnceAtItsSecond) {
  CAuctionItem* auction = AddAuction("110000000001", kStatePending, 10);
  auction->ConditionType = 3;

  // Starting at -400 gives 70 quiet seconds before the first refresh, and ending at 10 runs past
  // the last second (5) at which a bid is still queued.
  auto byseconds = RunSeconds(-400, 10);

  std::map<long long, std::vector<int>> types;
  for (auto& [t, taken] : byseconds)
    for (const TakenRequest& request : taken) types[t].push_back(request.type);
  std::map<long long, std::vector<int>> expected;
  for (long long t = -330; t <= -30; t += 30) expected[t].push_back(702);
  expected[-45].push_back(727);
  expected[-10].push_back(731);
  expected[-1].push_back(713);
  EXPECT_EQ(types, expected);

  // At -330 only the single 702 is expected, so index 0 is the whole entry.
  const TakenRequest& refresh = byseconds[-330][0];
  EXPECT_EQ(refresh.priority, 60);
  const TakenRequest& preBid = byseconds[-45][0];
  EXPECT_EQ(preBid.priority, 20);
  EXPECT_EQ(preBid.message, 41);
  // The 727 carries no follow-on request, while the 713 below names a 725 follow-on with its own
  // priority and message.
  EXPECT_EQ(preBid.nextType, 0);
  const TakenRequest& check = byseconds[-10][0];
  EXPECT_EQ(check.priority, 40);
  const TakenRequest& bid = byseconds[-1][0];
  EXPECT_EQ(bid.item, "110000000001");
  EXPECT_EQ(bid.priority, 15);
  EXPECT_EQ(bid.message, 19);
  EXPECT_EQ(bid.nextType, 725);
  EXPECT_EQ(bid.nextPriority, 55);
  EXPECT_EQ(bid.nextMessage, 5);
  // Set with ConditionType 3, which the bid at -1 still queued under.
  EXPECT_NE(auction->StatusFlags & kStatusConditionChecked, 0);
}

// With RefreshBeforeBid at 0 the spacing becomes 60 s instead of 30: refreshes fall at -300, -240,
// -180, -120 and -60, and none at the odd half-minutes.
TEST_F(BidPassTest, RefreshBeforeBidOutsideItsRangeCountsAsSixty) {
  GetAppSettings().RefreshBeforeBid = 0;
  AddAuction("110000000002", kStatePending, 10);
  // Ending at -50 keeps the run ahead of the 727 at -45, so every entry seen is a refresh.
  auto byseconds = RunSeconds(-400, -50);
  std::vector<long long> seconds;
  for (auto& [t, taken] : byseconds)
    if (taken[0].type == 702) seconds.push_back(t);
  EXPECT_EQ(seconds, (std::vector<long long>{-300, -240, -180, -120, -60}));
}

TEST_F(BidPassTest, MissedPreBidSecondIsMadeUpOnceLaterInItsWindow) {
  AddAuction("110000000003", kStatePending, 10);
  // The run starts at -43, two seconds after the 727's usual second of -45, so that second is
  // never passed.
  auto byseconds = RunSeconds(-43, -30);
  ASSERT_EQ(byseconds.count(-43), 1u);
  EXPECT_EQ(byseconds[-43][0].type, 727);
  int preBids = 0;
  for (auto& [t, taken] : byseconds)
    for (const TakenRequest& request : taken) preBids += request.type == 727;
  // Counting over all of -43 to -30 shows the late 727 is not queued again on the following
  // seconds.
  EXPECT_EQ(preBids, 1);
}

TEST_F(BidPassTest, BidWindowEndsFiveSecondsAfterTheBidTime) {
  AddAuction("110000000004", kStatePending, 10);
  // Seconds 6 to 8 run first, with nothing queued yet, so their silence comes from the window
  // being over, not from an earlier bid.
  auto late = RunSeconds(6, 8);
  EXPECT_TRUE(late.empty());
  // Second 5, the last of the window, still queues the 713.
  auto inWindow = RunSeconds(5, 5);
  ASSERT_EQ(inWindow.count(5), 1u);
  EXPECT_EQ(inWindow[5][0].type, 713);
}

TEST_F(BidPassTest, SnipeKindBuyItNowQueuesNoBidAtBidTime) {
  CAuctionItem* auction = AddAuction("110000000005", kStatePending, 10);
  // With this flag set only 702 refreshes may appear from -50 to 5; no 727, 731 or 713 is queued.
  auction->ItemFlags |= kItemWebSnipePending;
  auto byseconds = RunSeconds(-50, 5);
  for (auto& [t, taken] : byseconds)
    for (const TakenRequest& request : taken) EXPECT_EQ(request.type, 702) << t;
}

TEST_F(BidPassTest, EndedAuctionGetsOneClosedPageRefresh) {
  CAuctionItem* auction = AddAuction("110000000006");
  auction->EndTime = kBidTime;
  // Two passes at the same second must add only one 731 between them; the first sets
  // LastRefreshTime to the current time, which is what the second pass sees.
  SetSecond(3);
  m_list->CheckAuctionsTick(m_pass);
  m_list->CheckAuctionsTick(m_pass);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 731);
  EXPECT_EQ(taken[0].priority, 60);
  EXPECT_EQ(auction->LastRefreshTime, m_now);
}

// The condition auction is added with the defaults and stays open; at the bid the ConditionType 1
// snipe is cancelled with reason 258 and nothing is queued from -1 to 1.
TEST_F(BidPassTest, ConditionWonWithConditionAuctionStillOpenCancelsAtBidTime) {
  AddAuction("110000000007");
  CAuctionItem* auction = AddAuction("110000000008", kStatePending, 10);
  auction->ConditionType = 1;
  CopyItemText(auction->ConditionItem, "110000000007");

  auto byseconds = RunSeconds(-1, 1);
  EXPECT_TRUE(byseconds.empty());
  EXPECT_EQ(auction->SnipeKind, kSnipeNone);
  EXPECT_EQ(auction->LastResult, 258);
}

// Limit 1, already filled by the won auction: the pending snipe is cancelled with reason 256,
// queues nothing and its state drops back to open.
TEST_F(BidPassTest, GroupLimitReachedCancelsOtherSnipesAtTheirBidTime) {
  CBidGroup* group = AddGroup(1);
  AddAuction("110000000009", kStateWon, 0, group->GroupId);
  CAuctionItem* auction = AddAuction("110000000010", kStatePending, 10, group->GroupId);
  auto byseconds = RunSeconds(-1, 1);
  EXPECT_TRUE(byseconds.empty());
  EXPECT_EQ(auction->SnipeKind, kSnipeNone);
  EXPECT_EQ(auction->LastResult, 256);
  EXPECT_EQ(PlainState(auction->State), kStateOpen);
}

// A request queue whose lock #2 is never had: it cannot say what is queued.
class UnreadableQueue : public CRequestQueue {
public:
  // Refuses only the request-queue lock and hands every other lock to the base class, so only
  // questions that need that lock go unanswered.
  int Lock(int n) override { return n == kLockRequestQueue ? 0 : CRequestQueue::Lock(n); }
};

// The function-local queue is built on the first call and reused; its answers come from it, not
// from GetRequestQueue().
int UnreadableBidAlreadyQueued(CObject* item, int type) {
  static UnreadableQueue queue;
  return queue.IsBidAlreadyQueued(item, type);
}

int UnreadableBidCount(int groupId, const CObject* excludeItem) {
  static UnreadableQueue queue;
  return queue.CountBidRequests(groupId, excludeItem);
}

// When the queue cannot say whether a bid is queued, or how many of the
// group's bids are, the pass queues no pre-bid or bid on that second and
// queues it on the next second of its window.
TEST_F(BidPassTest, UnreadableQueueDelaysTheBidToTheNextSecond) {
  struct UnreadableCase {
    const char* name;
    bool alreadyQueuedUnknown;
    bool countUnknown;
    int winLimit;  // 0: no group
    // The one second at which the port's function is swapped; the port is restored right after
    // that second's pass.
    long long unreadableSecond;
    long long first, last;
    // 0 means no 727 or 713 is expected anywhere in the run.
    int type;
    long long expectedSecond;
  };
  // Traced: a 727 blocked at -45 comes at -44; a 713 blocked at -1 comes at 0; blocked at 5, the
  // window's last second, no 713 comes at 6 or 7; a group count blocked at -1 (limit 2, so a group
  // exists) also delays the 713 to 0.
  const UnreadableCase cases[] = {
      {"pre-bid", true, false, 0, -45, -46, -41, 727, -44},
      {"bid", true, false, 0, -1, -2, 5, 713, 0},
      {"bid only at the window's unreadable last second", true, false, 0, 5, 5, 7, 0, 0},
      {"group count", false, true, 2, -1, -2, 5, 713, 0},
  };
  RequestQueuePort& port = GetRequestQueuePort();
  // A copy of every port function as linked, used to undo the swap after each second.
  const RequestQueuePort linked = port;
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the fixture per case keeps requests and snipe state from one case out of the
    // next.
    TearDown();
    SetUp();
    // Group id 0 means the auction belongs to no group.
    const int groupId = c.winLimit != 0 ? AddGroup(c.winLimit)->GroupId : 0;
    CAuctionItem* auction = AddAuction("110000000030", kStatePending, 10, groupId);
    std::map<long long, std::vector<int>> types;
    for (long long t = c.first; t <= c.last; ++t) {
      if (t == c.unreadableSecond) {
        if (c.alreadyQueuedUnknown) port.IsBidAlreadyQueued = UnreadableBidAlreadyQueued;
        if (c.countUnknown) port.CountBidRequests = UnreadableBidCount;
      }
      SetSecond(t);
      m_list->CheckAuctionsTick(m_pass);
      // Restoring straight after the pass keeps the unknown answer to that one second.
      port = linked;
      for (const TakenRequest& request : TakeQueued())
        if (request.type == 727 || request.type == 713) types[t].push_back(request.type);
    }
    std::map<long long, std::vector<int>> expected;
    if (c.type != 0) expected[c.expectedSecond].push_back(c.type);
    EXPECT_EQ(types, expected);
    // A delayed bid is not a cancel: the snipe kind stays as set.
    EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
  }
}

// A snipe cancelled earlier in the same pass (here: its condition auction's
// own snipe was cancelled at the same bid time) gets no bid.
TEST_F(BidPassTest, SnipeCancelledEarlierInThePassGetsNoBid) {
  // Chain: first depends on 110000000020, which stays open; dependent depends on first. Cancelling
  // first earlier in the pass leaves dependent cancelled with 259 and no bid at any second from -1
  // to 5.
  AddAuction("110000000020");
  CAuctionItem* first = AddAuction("110000000021", kStatePending, 10);
  first->ConditionType = 1;
  CopyItemText(first->ConditionItem, "110000000020");
  CAuctionItem* dependent = AddAuction("110000000022", kStatePending, 10);
  dependent->ConditionType = 1;
  CopyItemText(dependent->ConditionItem, "110000000021");

  auto byseconds = RunSeconds(-1, 5);
  EXPECT_TRUE(byseconds.empty());
  EXPECT_EQ(first->SnipeKind, kSnipeNone);
  EXPECT_EQ(dependent->SnipeKind, kSnipeNone);
  EXPECT_EQ(dependent->LastResult, 259);
}

// At -600 NextBidSeconds is 600 and SnipeCount 1; at 3 it becomes -3, so it keeps counting past
// the bid time and goes negative.
TEST_F(BidPassTest, NearestBidSecondsAndTheSnipeCount) {
  AddAuction("110000000011", kStatePending, 10);
  SetSecond(-600);
  EXPECT_EQ(m_list->CheckAuctionsTick(m_pass), 10);
  EXPECT_EQ(m_pass.NextBidSeconds, 600);
  EXPECT_EQ(m_pass.SnipeCount, 1);
  SetSecond(3);
  m_list->CheckAuctionsTick(m_pass);
  EXPECT_EQ(m_pass.NextBidSeconds, -3);
}

// Keeps the first four alert kinds; the count keeps rising past four so extra alerts still show.
int g_alertKinds[4];
int g_alertCount = 0;

// FlagId 2 and PassCount 21 at -290: two passes raise exactly one alert, of kind 6, and set
// AlertFlags to 256, so the second pass does not repeat it.
TEST_F(BidPassTest, FlaggedSnipeEndingSoonGetsOnlyTheBiddingAlert) {
  CAuctionItem* auction = AddAuction("110000000012", kStatePending, 10);
  auction->FlagId = 2;
  g_alertCount = 0;
  AuctionListServices& services = GetAuctionListServices();
  services.GetAlertSetting = [](int, CAuctionItem*) { return 1; };
  services.FormatAlertText = [](int kind, CAuctionItem*) {
    if (g_alertCount < 4) g_alertKinds[g_alertCount] = kind;
    ++g_alertCount;
  };
  // Preset to 21 here and to 20 in the next test, where no alert is raised.
  m_pass.PassCount = 21;
  SetSecond(-290);  // five minutes before the end
  m_list->CheckAuctionsTick(m_pass);
  m_list->CheckAuctionsTick(m_pass);
  ASSERT_EQ(g_alertCount, 1);
  EXPECT_EQ(g_alertKinds[0], 6);
  EXPECT_EQ(auction->AlertFlags, 256);
}

TEST_F(BidPassTest, NoAlertBeforeTheTwentyFirstPass) {
  AddAuction("110000000013", kStatePending, 10);
  g_alertCount = 0;
  AuctionListServices& services = GetAuctionListServices();
  services.GetAlertSetting = [](int, CAuctionItem*) { return 1; };
  services.FormatAlertText = [](int, CAuctionItem*) { ++g_alertCount; };
  m_pass.PassCount = 20;
  SetSecond(-290);
  m_list->CheckAuctionsTick(m_pass);
  EXPECT_EQ(g_alertCount, 0);
}

// Next refresh is set one second overdue; one pass queues a single 702 and moves NextRefreshTime
// 900 s ahead, give or take up to 14 s with RandomizeRefreshTime on.
TEST_F(BidPassTest, PerAuctionRefreshWhenItsTimeHasCome) {
  GetAppSettings().RandomizeRefreshTime = 1;
  CAuctionItem* auction = AddAuction("110000000014");
  SetSecond(-1000);
  auction->NextRefreshTime = m_now - CTimeSpan(1);
  m_list->CheckAuctionsTick(m_pass);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 702);
  const long long ahead = (auction->NextRefreshTime - m_now).GetTotalSeconds();
  EXPECT_GE(ahead, 900 - 14);
  EXPECT_LE(ahead, 900 + 14);
}

// Both calls answer 0 for an empty list, with no window, and queue nothing.
TEST_F(BidPassTest, EmptyListQueuesNothing) {
  CObjectList empty;
  EXPECT_EQ(m_list->QueueItemRequests(0, nullptr, empty, 0, 1, 0, 0, 60), 0);
  EXPECT_EQ(m_list->QueueBids(0, nullptr, empty, 0, 1), 0);
  EXPECT_TRUE(TakeQueued().empty());
}

// Two items give two requests: the first, 703 with message 77, has no follow-on; the last carries
// the 742 follow-on with message 78.
TEST_F(BidPassTest, SeveralRefreshedAuctionsGetTheResortBehindTheLast) {
  CObjectList items;
  items.Add(AddAuction("110000000015"));
  items.Add(AddAuction("110000000016"));
  EXPECT_EQ(m_list->QueueItemRequests(128, nullptr, items, 0, 1, 1, 0, 60), 2);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].type, 703);
  EXPECT_EQ(taken[0].message, 77);
  EXPECT_EQ(taken[0].nextType, 0);
  EXPECT_EQ(taken[1].nextType, 742);
  EXPECT_EQ(taken[1].nextMessage, 78);
}

}  // namespace

// The port is swapped so each request is finished the moment it is added; the walk must not read
// on from the request it just added.
TEST_F(BidPassTest, ASingleRefreshIsNotReadAfterTheQueueIsLetGo) {
  GetAppSettings().ImportPicture = 1;
  CAuctionItem* auction = AddAuction("110000000017");
  CopyItemText(auction->PictureUrl, "http://pics.example/110000000017.jpg");
  RequestQueuePort& port = GetRequestQueuePort();
  // Saved before replacing, since the wrappers forward to these.
  g_queueAdd = port.AddRequest;
  g_queueNext = port.GetNext;
  // Both globals persist between tests and are reset here.
  g_finished.clear();
  g_readFinished = false;
  port.AddRequest = AddAndFinishAtOnce;
  port.GetNext = NextOfLiveRequest;
  CObjectList items;
  items.Add(auction);
  const int queued = m_list->QueueItemRequests(128, nullptr, items, 0, 1, 1, 0, 60);
  // Restored right after the call, so the wrappers are in place for it alone.
  port.AddRequest = g_queueAdd;
  port.GetNext = g_queueNext;
  EXPECT_EQ(queued, 1);
  EXPECT_FALSE(g_readFinished);
}
