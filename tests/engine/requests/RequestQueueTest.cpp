// The request queue: order of service, merging of duplicates, the bid
// thread's share, held-back refreshes, the recent-bid list, follow-ups,
// dropping an auction's requests, the engine mode, the semaphores and the
// behaviour without lock #2.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/DumpStream.h"
#include "engine/requests/RequestQueue.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"

namespace {
// Stands in for the auction record: what the queue reads of it.
struct FakeAuction : CObject {
  // strncpy into the zeroed array stops one byte short of its end, so the number stays
  // NUL-terminated; a number longer than 31 characters is cut.
  explicit FakeAuction(const char* itemNumber, int groupId = 0) : group(groupId) {
    std::strncpy(number, itemNumber, sizeof(number) - 1);
  }
  char number[32] = {};
  // Starts unset. The recent-bid list keeps the bid time a bid was queued for and answers only
  // while this field still matches it.
  CTime bidTime = TimeNotSet.Get();
  // Read through GroupId when bid requests are counted by group.
  int group = 0;
  // Written through SetActivity: queueing some types sets it to 4, while others leave it at 0.
  int activity = 0;
};

// Stands in for a sign-in record that names an auction.
struct FakeSignIn : CObject {
  // Read through SignInItemNumber, which lets the trace of a sign-in name an auction.
  const char* itemNumber = "";
};

const FakeAuction* AsFake(const CObject* o) {
  return static_cast<const FakeAuction*>(o);
}

// Each accessor the queue asks for is mapped onto the matching field of FakeAuction or FakeSignIn.
CQueuedAuctionAccess FakeAccess() {
  CQueuedAuctionAccess access;
  access.ItemNumber = [](const CObject* a) -> const char* { return AsFake(a)->number; };
  access.BidTime = [](const CObject* a) { return AsFake(a)->bidTime; };
  access.GroupId = [](const CObject* a) { return AsFake(a)->group; };
  access.SetActivity = [](CObject* a, int code) { static_cast<FakeAuction*>(a)->activity = code; };
  access.SignInItemNumber = [](const CObject* r) { return static_cast<const FakeSignIn*>(r)->itemNumber; };
  return access;
}

// A follow-up that counts its own deletion.
int g_followUpsDeleted = 0;
// Each destruction bumps g_followUpsDeleted, so a test can count how many follow-ups the queue
// freed rather than queued.
struct CountedRequest : CRequest {
  CountedRequest(int type, CObject* item, int priority) : CRequest(type, item, nullptr, priority) {}
  ~CountedRequest() override { ++g_followUpsDeleted; }
};

// A queue with a clock the test moves and a lock #2 the test can withhold.
class TestQueue : public CRequestQueue {
public:
  // The clock starts at the real time and then moves only when a test calls Advance or sets now.
  // This makes the three-minute rules of engine mode and recent bids land exactly.
  TestQueue() : now(CurrentTime()) { SetAuctionAccess(FakeAccess()); }
  // A refused lock returns 0 without taking the lock, the same as a failed Lock.
  int Lock(int n) override { return refuseLock ? 0 : CRequestQueue::Lock(n); }
  CTime Now() const override { return now; }
  void Advance(int64_t seconds) { now += CTimeSpan(seconds); }

  CTime now;
  bool refuseLock = false;
};

// The queue object itself indexes the pending list.
CRequest* Pending(const CRequestQueue& q, int i) {
  return static_cast<CRequest*>(q.GetAt(i));
}

class RequestQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps this test's named sync objects apart from those of another test
    // process.
    std::string scope = ".rq" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    // Reset per test so each test's count of freed follow-ups starts from zero.
    g_followUpsDeleted = 0;
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  // Queues with the usual defaults; lock 1.
  CRequest* Add(int type, CObject* item, int priority, int id = kAnyWorker, CRequest* next = nullptr,
                uint32_t param = 0, uint32_t tag = 0) {
    // Source 1 is what a taken request later shows as 1 | kSourceTaken.
    return queue.AddRequest(1, type, item, nullptr, priority, id, next, 5, param, tag, 1);
  }
  // Releases the held-back refreshes so that refreshes go straight to the
  // pending list, and drains the semaphores that woke for them.
  void Release() {
    // The release is a one-time switch. Until it happens, refreshes sit unmerged in Deferred().
    queue.ReleaseDeferredRequests();
    DrainSemaphores();
  }
  // Waits with a zero timeout until the semaphore is empty and returns how many signals were
  // pending. Semaphore 0 is the workers' and semaphore 1 the bid thread's.
  static int DrainSemaphore(int bid) {
    int n = 0;
    while (GetSyncObjects().WaitForRequest(bid, 0) == kWaitSignalled) ++n;
    return n;
  }
  static void DrainSemaphores() {
    DrainSemaphore(0);
    DrainSemaphore(1);
  }

  // Fresh for each test, with the test clock and the lock granted.
  TestQueue queue;
  FakeAuction a{"1001"};
  FakeAuction b{"1002"};
};
}  // namespace

// The table holds exactly these 27 types, and 700 is not one of them. The counted bids 713, 722,
// 724 and 727 are all bid-class auction requests, while 788 is a bid-thread type outside the bid
// class.
TEST(RequestTypes, ClassesOfEveryType) {
  struct Case {
    int type;
    bool bidClass, bidThread, countedBid, auction;
  };
  const Case cases[] = {
      {701, false, false, false, false}, {702, false, false, false, true},  {703, false, false, false, true},
      {707, false, false, false, true},  {712, true, false, false, false},  {713, true, true, true, true},
      {717, false, false, false, true},  {719, false, false, false, false}, {721, false, false, false, false},
      {722, true, false, true, true},    {723, true, false, false, false},  {724, true, true, true, true},
      {725, false, false, false, true},  {726, false, false, false, true},  {727, true, true, true, true},
      {728, false, false, false, false}, {729, false, false, false, false}, {731, false, false, false, true},
      {733, false, false, false, true},  {734, false, false, false, false}, {735, false, false, false, false},
      {737, false, false, false, true},  {738, false, false, false, false}, {739, false, false, false, false},
      {742, false, false, false, false}, {743, false, false, false, true},  {788, false, true, false, false},
  };
  size_t count = 0;
  RequestTypeTable(&count);
  EXPECT_EQ(count, sizeof(cases) / sizeof(cases[0]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NE(FindRequestType(c.type), nullptr);
    EXPECT_EQ(IsBidClassRequest(c.type), c.bidClass);
    EXPECT_EQ(IsBidThreadRequest(c.type), c.bidThread);
    EXPECT_EQ(IsCountedBidRequest(c.type), c.countedBid);
    EXPECT_EQ(IsAuctionRequest(c.type), c.auction);
  }
  EXPECT_EQ(FindRequestType(700), nullptr);
  EXPECT_FALSE(IsBidThreadRequest(700));
  EXPECT_STREQ(FindRequestType(731)->name, "GET_REFRESH_ITEM");
  EXPECT_STREQ(FindRequestType(729)->name, "IE_SIGN_IN");
}

// A smaller value is served sooner, as the next test shows, so these run from clock sync at 10 to
// browser sign-in at 90.
TEST(RequestTypes, CallerPrioritiesServeClockFirstAndBrowserSignInLast) {
  const int order[] = {kPriorityClockSync,      kPriorityUrgent,          kPriorityNormal,  kPrioritySignIn,
                       kPriorityConditionCheck, kPriorityFollowUpRefresh, kPriorityRefresh, kPriorityResort,
                       kPriorityPicture,        kPriorityBrowserSignIn};
  const int values[] = {10, 15, 20, 30, 40, 55, 60, 65, 70, 90};
  for (size_t i = 0; i < sizeof(order) / sizeof(order[0]); ++i) EXPECT_EQ(order[i], values[i]);
}

TEST_F(RequestQueueTest, ServesLowestPriorityFirstAndTiesInQueueingOrder) {
  Release();
  FakeAuction c{"1003"}, d{"1004"};
  Add(702, &a, 60);
  Add(702, &b, 20);
  Add(713, &c, 15);
  Add(707, &d, 20);  // same priority as b's refresh, queued after it
  Add(701, nullptr, 10);
  std::vector<std::pair<int, CObject*>> taken;
  while (CRequest* r = queue.GetNextRequest(0, 0, 0)) taken.emplace_back(r->Type, r->Item);
  const std::vector<std::pair<int, CObject*>> expected = {
      {701, nullptr}, {713, &c}, {702, &b}, {707, &d}, {702, &a}};
  EXPECT_EQ(taken, expected);
  // Taking moves every request to Running(); none is freed here.
  EXPECT_EQ(queue.Running().GetSize(), 5);
}

TEST_F(RequestQueueTest, TakingMarksTheRequestAsTakenByThatWorker) {
  Release();
  Add(702, &a, 60);
  CRequest* r = queue.GetNextRequest(2, 0, 0);
  ASSERT_NE(r, nullptr);
  // Source keeps the caller's 1 with the taken bit added, and Worker records who took the request.
  EXPECT_EQ(r->Source, 1u | CRequest::kSourceTaken);
  EXPECT_EQ(r->Worker, 2);
  EXPECT_EQ(queue.GetPendingCount(), 0);
  EXPECT_EQ(queue.Running().IndexOf(r), 0);
}

TEST_F(RequestQueueTest, DuplicateKeepsOneRequestAndOnlyEverDefersIt) {
  Release();
  CRequest* first = Add(702, &a, 20);
  ASSERT_NE(first, nullptr);
  struct Case {
    int priority;
    bool returnsRequest;
    int priorityAfter;
  };
  // A later, less urgent wish raises the value; a more urgent or equal one
  // changes nothing.
  const Case cases[] = {{20, false, 20}, {10, false, 20}, {60, true, 60}, {55, false, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    // Each try carries a new follow-up. Merged or not, it is never attached to first, so all four
    // are freed.
    CRequest* again = Add(702, &a, c.priority, kAnyWorker, new CountedRequest(707, &a, 70));
    // A merge returns the request only when it raised the priority, which is the 60 case; an equal
    // or more urgent value returns nullptr.
    EXPECT_EQ(again, c.returnsRequest ? first : nullptr);
    EXPECT_EQ(queue.GetPendingCount(), 1);
    EXPECT_EQ(first->Priority, c.priorityAfter);
  }
  EXPECT_EQ(first->Next, nullptr);
  EXPECT_EQ(g_followUpsDeleted, 4);  // every unused follow-up was deleted

  // Another worker, type or auction is other work.
  EXPECT_NE(Add(702, &a, 20, 1), nullptr);
  EXPECT_NE(Add(731, &a, 20), nullptr);
  EXPECT_NE(Add(702, &b, 20), nullptr);
  EXPECT_EQ(queue.GetPendingCount(), 4);
}

TEST_F(RequestQueueTest, RunningRequestIsNoDuplicate) {
  Release();
  Add(702, &a, 20);
  ASSERT_NE(queue.GetNextRequest(0, 0, 0), nullptr);
  // Once taken, the running refresh does not absorb a new one, so a second pending request
  // appears.
  EXPECT_NE(Add(702, &a, 20), nullptr);
  EXPECT_EQ(queue.GetPendingCount(), 1);
}

TEST_F(RequestQueueTest, WorkerIdAndBidThreadDecideWhoTakesWhat) {
  Release();
  // Bound to worker 3: worker 0 finds nothing, and worker 3 takes it.
  Add(713, &a, 15, 3);
  EXPECT_EQ(queue.GetNextRequest(0, 0, 0), nullptr);
  EXPECT_EQ(queue.GetNextRequest(3, 0, 0)->Type, 713);

  struct Case {
    int type;
    bool bidThreadTakes;
  };
  const Case cases[] = {{702, false}, {701, false}, {712, false}, {722, false}, {723, false},
                        {707, false}, {713, true},  {724, true},  {727, true},  {788, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Add(c.type, IsAuctionRequest(c.type) ? &b : nullptr, 10);
    // A third argument of 1 marks the bid thread. It takes only the types the table flags as
    // bid-thread types, which here are 713, 724, 727 and 788.
    CRequest* r = queue.GetNextRequest(4, 0, 1);
    EXPECT_EQ(r != nullptr, c.bidThreadTakes);
    // An ordinary worker takes bid types too.
    if (!r) r = queue.GetNextRequest(0, 0, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Type, c.type);
  }
}

TEST_F(RequestQueueTest, BidThreadSkipsUrgentRefreshForLaterBid) {
  Release();
  Add(702, &a, 10);
  Add(727, &b, 20);
  // The bid thread passes over the more urgent 702 at 10 to take the 727 at 20, leaving the 702
  // pending.
  CRequest* r = queue.GetNextRequest(2, 0, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Type, 727);
  EXPECT_EQ(queue.GetPendingCount(), 1);
}

TEST_F(RequestQueueTest, SemaphoresWakeWorkersAndBidThreadForBidThreadTypes) {
  Release();
  struct Case {
    int type;
    int bidWakeups;
  };
  // Each new request signals the workers' semaphore once, and bid-thread types also signal the bid
  // thread once.
  const Case cases[] = {{702, 0}, {712, 0}, {722, 0}, {713, 1}, {724, 1}, {727, 1}, {788, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeAuction item{"2000"};
    ASSERT_NE(Add(c.type, IsAuctionRequest(c.type) ? &item : nullptr, 20), nullptr);
    EXPECT_EQ(DrainSemaphore(0), 1);
    EXPECT_EQ(DrainSemaphore(1), c.bidWakeups);
    // Clearing with 1 also empties the recent bids, so each case starts from an empty queue.
    queue.ClearRequestQueue(1);
  }
  // A merged duplicate wakes nobody.
  Add(702, &a, 20);
  DrainSemaphores();
  // Raises a's pending refresh from 20 to 30 without sending a new signal.
  Add(702, &a, 30);
  EXPECT_EQ(DrainSemaphore(0), 0);
}

// Requests queued by a caller that holds lock #2 across many adds wake no
// worker into the held lock: their wake-ups are owed to the caller, one per
// new request (none for a merged duplicate), and released whole after it.
TEST_F(RequestQueueTest, WakeUpsOwedUnderAHoldAreReleasedWholeAfterIt) {
  Release();
  FakeAuction items[] = {FakeAuction("3001"), FakeAuction("3002"), FakeAuction("3003"), FakeAuction("3004"),
                         FakeAuction("3005")};
  const int types[] = {702, 702, 702, 713, 727};
  QueueWakeups owed;
  // Lock returns 1 once the lock is held. The adds below run inside it and record their wake-ups
  // in owed.
  ASSERT_EQ(queue.Lock(kLockRequestQueue), 1);
  for (int i = 0; i < 5; ++i)
    EXPECT_NE(
        queue.AddRequest(1, types[i], &items[i], nullptr, 20, kAnyWorker, nullptr, 5, 0, 0, 0, 0, &owed),
        nullptr);
  // Merges into the first request, so owed stays at 5 requests.
  EXPECT_EQ(queue.AddRequest(1, 702, &items[0], nullptr, 30, kAnyWorker, nullptr, 5, 0, 0, 0, 0, &owed),
            Pending(queue, 0));  // merged
  EXPECT_EQ(DrainSemaphore(0), 0);
  EXPECT_EQ(DrainSemaphore(1), 0);
  queue.Unlock(kLockRequestQueue);
  EXPECT_EQ(owed.requests, 5);
  // Two of the five, the 713 and the 727, are bid-thread types.
  EXPECT_EQ(owed.bidRequests, 2);

  // Signals only after the lock is released: 2 for the bid thread and 5 for the workers.
  SignalQueueWakeups(&owed);
  EXPECT_EQ(DrainSemaphore(1), 2);
  EXPECT_EQ(DrainSemaphore(0), 5);
  EXPECT_EQ(queue.GetPendingCount(), 5);
}

TEST_F(RequestQueueTest, WakeUpForWorkTheWorkerCannotRunIsPassedOn) {
  Release();
  Add(702, &a, 20);
  DrainSemaphores();
  // A second argument of 1 says the caller was woken. The bid thread cannot run a 702, so it
  // signals the workers' semaphore once in its place.
  EXPECT_EQ(queue.GetNextRequest(5, 1, 1), nullptr);  // the bid thread, woken
  EXPECT_EQ(DrainSemaphore(0), 1);
  EXPECT_EQ(queue.GetNextRequest(5, 0, 1), nullptr);  // timed out: nothing passed on
  EXPECT_EQ(DrainSemaphore(0), 0);
}

TEST_F(RequestQueueTest, RefreshesWaitUntilReleasedOnce) {
  // Before ReleaseDeferredRequests, this 703 for worker 2, with param 7, tag 8 and a follow-up, is
  // held back.
  CRequest* held = Add(703, &a, 60, 2, new CountedRequest(707, &a, 70), 7, 8);
  ASSERT_NE(held, nullptr);
  Add(702, &b, 60);
  Add(702, &b, 60);  // not merged while held back
  Add(701, nullptr, 10);
  // Both 702s for b are held unmerged alongside the 703, while the 701 goes straight to pending.
  EXPECT_EQ(queue.Deferred().GetSize(), 3);
  EXPECT_EQ(queue.GetPendingCount(), 1);
  EXPECT_EQ(DrainSemaphore(0), 1);  // only the clock sync woke a worker
  EXPECT_EQ(a.activity, 0);         // nothing marked until really queued

  // Three held requests give two new pending ones, because b's second 702 merges into its first on
  // release.
  EXPECT_EQ(queue.ReleaseDeferredRequests(), 2);  // b's second refresh merged now
  EXPECT_EQ(queue.IsReleased(), 1);
  EXPECT_EQ(queue.Deferred().GetSize(), 0);
  ASSERT_EQ(queue.GetPendingCount(), 3);
  // At index 1, behind the 701 that was pending all along. It loses its worker binding, param and
  // tag but keeps its follow-up.
  const CRequest* released = Pending(queue, 1);
  EXPECT_EQ(released->Type, 703);
  EXPECT_EQ(released->ID, kAnyWorker);  // was meant for worker 2
  EXPECT_EQ(released->Param, 0u);
  EXPECT_EQ(released->Tag, 0u);
  ASSERT_NE(released->Next, nullptr);  // its follow-up travelled with it
  EXPECT_EQ(released->Next->Type, 707);
  EXPECT_EQ(g_followUpsDeleted, 0);
  // The auction is marked only when the request is really queued on release.
  EXPECT_EQ(a.activity, 4);
  EXPECT_EQ(queue.GetNewItemCount(), 1);
  // One wake-up for each newly pending request.
  EXPECT_EQ(DrainSemaphore(0), 2);

  EXPECT_EQ(queue.ReleaseDeferredRequests(), 0);
  // After the release, refreshes go straight to pending.
  Add(702, &a, 60);
  EXPECT_EQ(queue.Deferred().GetSize(), 0);
  EXPECT_EQ(queue.GetPendingCount(), 4);
}

TEST_F(RequestQueueTest, QueuedRequestsMarkTheirAuctionQueued) {
  Release();
  struct Case {
    int type;
    int activity;
  };
  // Types 702, 703, 713, 725 and 727 mark their auction with 4, while 707, 722, 731 and 743 leave
  // it at 0.
  const Case cases[] = {{702, 4}, {703, 4}, {713, 4}, {725, 4}, {727, 4},
                        {707, 0}, {722, 0}, {731, 0}, {743, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeAuction item{"3000"};
    Add(c.type, &item, 20);
    EXPECT_EQ(item.activity, c.activity);
    queue.ClearRequestQueue(1);
  }
}

TEST_F(RequestQueueTest, RecentBidListAnswersForTheBidTimeItWasQueuedFor) {
  Release();
  a.bidTime = CTime(2024, 3, 1, 12, 0, 0);
  Add(727, &a, 20);
  // The entry answers only for the same auction and the same type.
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 727), 1);
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 713), 0);
  EXPECT_EQ(queue.IsBidAlreadyQueued(&b, 727), 0);

  // Taken and finished, the pre-bid is still remembered.
  queue.RequestDone(0, queue.GetNextRequest(0, 0, 0), 0, 1);
  queue.now += CTimeSpan(60);
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 727), 1);
  EXPECT_EQ(static_cast<CRequest*>(queue.RecentBids().GetAt(0))->GetIt, a.bidTime);

  // A changed lead time makes a new bid time: a new pre-bid may go.
  a.bidTime -= CTimeSpan(10);
  // Moving bidTime by 10 s no longer matches the stored GetIt, so the list stops answering for it.
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 727), 0);
  a.bidTime += CTimeSpan(10);

  // Three minutes after queueing, the next recorded bid purges it.
  queue.now += CTimeSpan(119);
  // At 179 s after a's pre-bid, recording b's bid purges nothing, so the list holds a's pre-bid
  // and b's bid.
  Add(713, &b, 15);
  EXPECT_EQ(queue.RecentBids().GetSize(), 2);
  queue.now += CTimeSpan(1);
  // At 180 s, recording a's bid purges a's pre-bid, so the count stays at 2.
  Add(713, &a, 15);
  EXPECT_EQ(queue.RecentBids().GetSize(), 2);  // a's pre-bid went, a's bid came
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 727), 0);
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 713), 1);
}

TEST_F(RequestQueueTest, RecentBidOfAReplacedRecordDoesNotBlockTheNewOne) {
  Release();
  a.bidTime = CTime(2024, 3, 1, 12, 0, 0);
  Add(713, &a, 15);
  // Same address, another auction (a record freed and its memory reused).
  std::strcpy(a.number, "9999");
  // The list matches by item number as well as by address.
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 713), 0);
}

TEST_F(RequestQueueTest, FollowUpIsQueuedForAnyWorkerWhenTheRequestEnds) {
  Release();
  // The chain is the 713 bid, then the 725 (ID 3, Param 9, Extra 11), then the 707, then the 742.
  CRequest* picture = new CountedRequest(707, &a, 70);
  picture->Next = new CRequest(742, nullptr, nullptr, 65, 78);
  CRequest* refresh = new CountedRequest(725, &a, 55);
  refresh->ID = 3;
  refresh->Param = 9;
  refresh->Extra = 11;
  refresh->Next = picture;
  Add(713, &a, 15, kAnyWorker, refresh);

  CRequest* bid = queue.GetNextRequest(0, 0, 0);
  ASSERT_NE(bid, nullptr);
  // With queueNext 1, the 725 is queued for any worker with Param cleared and Extra kept. The 725
  // object itself is freed, and its 707 chain moves to the new request.
  queue.RequestDone(0, bid, 0, 1);
  EXPECT_EQ(queue.Running().GetSize(), 0);
  ASSERT_EQ(queue.GetPendingCount(), 1);
  CRequest* queued = Pending(queue, 0);
  EXPECT_EQ(queued->Type, 725);
  EXPECT_EQ(queued->Priority, 55);
  EXPECT_EQ(queued->ID, kAnyWorker);
  EXPECT_EQ(queued->Param, 0u);
  EXPECT_EQ(queued->Extra, 11u);
  EXPECT_EQ(queued->Item, &a);
  ASSERT_NE(queued->Next, nullptr);
  EXPECT_EQ(queued->Next->Type, 707);
  EXPECT_EQ(g_followUpsDeleted, 1);  // the old follow-up object, not its chain

  // Without queueNext the chain goes.
  CRequest* r = queue.GetNextRequest(0, 0, 0);
  // With queueNext 0, the 707 and its 742 are dropped; the count rises by one because only the 707
  // is a CountedRequest.
  queue.RequestDone(0, r, 0, 0);
  EXPECT_EQ(g_followUpsDeleted, 2);
  EXPECT_EQ(queue.GetPendingCount(), 0);
  EXPECT_EQ(queue.Running().GetSize(), 0);
}

TEST_F(RequestQueueTest, DeletingAnAuctionDropsItsWorkEverywhere) {
  Release();
  // a's refresh is running with a's picture chained; b's with b's.
  Add(731, &a, 10, kAnyWorker, new CountedRequest(707, &a, 70));
  CRequest* runningA = queue.GetNextRequest(0, 0, 0);
  ASSERT_EQ(runningA->Item, &a);
  Add(725, &b, 10, kAnyWorker, new CountedRequest(707, &b, 70));
  CRequest* runningB = queue.GetNextRequest(1, 0, 0);
  ASSERT_EQ(runningB->Item, &b);
  Add(707, &a, 70);
  Add(702, &b, 60);
  Add(725, &a, 55, kAnyWorker, new CountedRequest(707, &a, 70));

  // Queueing the 717 for a drops a's two pending requests and cuts the follow-up of a's running
  // request. Both freed follow-ups are counted, and b's is left alone.
  ASSERT_NE(Add(717, &a, 20), nullptr);
  EXPECT_EQ(queue.GetDeleteCount(), 1);
  EXPECT_EQ(runningA->Next, nullptr);
  EXPECT_NE(runningB->Next, nullptr);
  EXPECT_EQ(g_followUpsDeleted, 2);
  ASSERT_EQ(queue.GetPendingCount(), 2);
  EXPECT_EQ(Pending(queue, 0)->Item, &b);
  // The 717 itself is queued after b's refresh.
  EXPECT_EQ(Pending(queue, 1)->Type, 717);

  // Finishing the running refresh queues nothing more for a.
  queue.RequestDone(0, runningA, 0, 1);
  EXPECT_EQ(queue.GetPendingCount(), 2);
}

TEST_F(RequestQueueTest, DeletingAnAuctionDropsItsHeldBackRefresh) {
  // a's held 703 goes, along with its follow-up, when the 717 is queued, while b's held 703
  // remains. The 717 goes straight to pending.
  Add(703, &a, 60, kAnyWorker, new CountedRequest(707, &a, 70));
  Add(703, &b, 60);
  Add(717, &a, 20);
  EXPECT_EQ(g_followUpsDeleted, 1);
  ASSERT_EQ(queue.Deferred().GetSize(), 1);
  EXPECT_EQ(queue.ReleaseDeferredRequests(), 1);
  ASSERT_EQ(queue.GetPendingCount(), 2);
  EXPECT_EQ(Pending(queue, 0)->Type, 717);
  EXPECT_EQ(Pending(queue, 1)->Item, &b);
}

TEST_F(RequestQueueTest, PictureAlreadyBeingFetchedIsNotQueuedAgain) {
  Release();
  Add(707, &a, 70);
  ASSERT_NE(queue.GetNextRequest(0, 0, 0), nullptr);
  // A running 707 makes a new 707 for the same auction return nullptr and frees its follow-up,
  // unlike the running 702 in RunningRequestIsNoDuplicate.
  EXPECT_EQ(Add(707, &a, 70, kAnyWorker, new CountedRequest(742, nullptr, 65)), nullptr);
  EXPECT_EQ(queue.GetPendingCount(), 0);
  EXPECT_EQ(g_followUpsDeleted, 1);
  EXPECT_NE(Add(707, &b, 70), nullptr);
}

TEST_F(RequestQueueTest, CancelItemRequestsCollectsEachAuctionOnce) {
  Release();
  FakeAuction c{"1003"};
  Add(702, &a, 60);
  Add(702, &b, 60);
  Add(702, &c, 60);
  CObjectList items;
  items.Add(&a);
  items.Add(&b);
  CObjectList collected;
  collected.Add(&b);
  // Returns 2 for the two cancelled auctions. a is added after b, and b is not added a second
  // time.
  EXPECT_EQ(queue.CancelItemRequests(items, collected), 2);
  EXPECT_EQ(collected.IndexOf(&a), 1);
  ASSERT_EQ(queue.GetPendingCount(), 1);
  EXPECT_EQ(Pending(queue, 0)->Item, &c);
}

TEST_F(RequestQueueTest, CountBidRequestsByGroup) {
  Release();
  FakeAuction g1{"11", 1}, g2{"12", 1}, g3{"13", 1}, other{"21", 2};
  Add(713, &g1, 15);
  Add(722, &g2, 15);
  Add(727, &g3, 20);
  Add(724, &other, 15);
  Add(702, &g1, 60);
  Add(712, nullptr, 30);
  // The bid thread takes the first 713 at 15, g1's; it is now running but still counted.
  ASSERT_NE(queue.GetNextRequest(0, 0, 1), nullptr);  // one of them running
  struct Case {
    int group;
    const CObject* exclude;
    int count;
  };
  // Group 0 counts all four counted bids, with or without g1 excluded. Group 1 counts three, or
  // two once g1 is excluded. The 702 and the 712 never count.
  const Case cases[] = {{0, nullptr, 4}, {0, &g1, 4},    {1, nullptr, 3}, {1, &g1, 2},
                        {2, nullptr, 1}, {2, &other, 0}, {3, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(queue.CountBidRequests(c.group, c.exclude), c.count);
  }
}

// What the queue finds without walking it (the pending request that stands
// for a work, the bid-class work that keeps the engine bidding, the counted
// bids) stays true through every road by which a request comes and goes:
// queued, merged, taken, done, its follow-up queued, dropped by a delete, a
// cancel or a drop, and cleared. Each step is followed by what it must leave:
// the pending count, the counted bids (all and group 1's), and for a
// queueing the engine mode (the clock moves four minutes before each step,
// so the mode says whether bid-class work was pending). After each step
// every pending request must still be found as its own duplicate, and the
// counted bids must agree with a walk of the lists.
TEST_F(RequestQueueTest, DuplicatesAndBidCountsHoldThroughEveryRoad) {
  Release();
  a.group = 1;
  b.group = 1;
  FakeAuction c{"1003", 2};
  // The operations a step can apply; each step names one together with the type, item and priority
  // it works on.
  enum Op { kAdd, kTake, kTakeBid, kDone, kDoneQueueNext, kCancel, kDropOf, kClear };
  // kNew is a fresh request at the end of the pending list. kRaised is the existing request
  // returned with the new priority. kNothing is nullptr, and kAny is not checked.
  enum Result { kNew, kRaised, kNothing, kAny };
  struct Step {
    const char* what;
    Op op;
    int type;
    FakeAuction* item;
    int priority;
    int followUp;  // a follow-up of this type for the same item, or 0
    Result result;
    int pending;
    int bids;
    int groupBids;
    int mode;  // after a queueing; 0 not looked at
  };
  const int kBid = kEngineModeBidding, kQuiet = kEngineModeQuiet;
  const Step steps[] = {
      {"bid queued", kAdd, 713, &a, 15, 0, kNew, 1, 1, 1, kBid},
      {"same bid, more urgent", kAdd, 713, &a, 10, 0, kNothing, 1, 1, 1, kBid},
      {"same bid, later", kAdd, 713, &a, 20, 0, kRaised, 1, 1, 1, kBid},
      {"bid taken by the bid thread", kTakeBid, 713, &a, 0, 0, kAny, 0, 1, 1, 0},
      {"running bid is no duplicate", kAdd, 713, &a, 15, 0, kNew, 1, 2, 2, kBid},
      {"running bid done", kDone, 713, &a, 0, 0, kAny, 1, 1, 1, 0},
      {"refresh of another group", kAdd, 702, &c, 60, 0, kNew, 2, 1, 1, kBid},
      {"delete drops the pending bid", kAdd, 717, &a, 20, 0, kNew, 2, 0, 0, kBid},
      {"bid again after the delete", kAdd, 713, &a, 15, 0, kNew, 3, 1, 1, kBid},
      {"cancel drops the bid and the delete", kCancel, 0, &a, 0, 0, kAny, 1, 0, 0, 0},
      {"same refresh, same priority", kAdd, 702, &c, 60, 0, kNothing, 1, 0, 0, kQuiet},
      {"pre-bid queued", kAdd, 727, &b, 20, 0, kNew, 2, 1, 1, kBid},
      {"drop of its auction", kDropOf, 0, &b, 0, 0, kAny, 1, 0, 0, 0},
      {"pre-bid again after the drop", kAdd, 727, &b, 20, 0, kNew, 2, 1, 1, kBid},
      {"pre-bid taken by a worker", kTake, 727, &b, 0, 0, kAny, 1, 1, 1, 0},
      {"Buy It Now queued", kAdd, 722, &c, 15, 0, kNew, 2, 2, 1, kBid},
      {"queue cleared", kClear, 0, nullptr, 0, 0, kAny, 0, 1, 1, 0},
      {"refresh again after the clear", kAdd, 702, &c, 60, 0, kNew, 1, 1, 1, kQuiet},
      {"running pre-bid done", kDone, 727, &b, 0, 0, kAny, 1, 0, 0, 0},
      {"sign-in queued", kAdd, 712, nullptr, 30, 0, kNew, 2, 0, 0, kBid},
      {"sign-in taken", kTake, 712, nullptr, 0, 0, kAny, 1, 0, 0, 0},
      {"nothing bid-class pending", kAdd, 702, &c, 60, 0, kNothing, 1, 0, 0, kQuiet},
      {"bid with its refresh behind", kAdd, 713, &b, 15, 725, kNew, 2, 1, 1, kBid},
      {"bid taken", kTakeBid, 713, &b, 0, 0, kAny, 1, 1, 1, 0},
      {"bid done, its refresh queued", kDoneQueueNext, 713, &b, 0, 0, kAny, 2, 0, 0, 0},
      {"the queued follow-up is found", kAdd, 725, &b, 55, 0, kNothing, 2, 0, 0, kQuiet},
      {"the follow-up raised", kAdd, 725, &b, 70, 0, kRaised, 2, 0, 0, kQuiet},
  };
  std::vector<CRequest*> taken;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // 240 s is four whole minutes, past the three-minute hold, so the mode after a queueing shows
    // only whether bid-class work is pending.
    queue.Advance(240);
    CObjectList items;
    if (step.item != nullptr) items.Add(step.item);
    switch (step.op) {
      case kAdd: {
        CRequest* before = nullptr;
        for (int i = 0; i < queue.GetPendingCount(); ++i) {
          CRequest* r = Pending(queue, i);
          // Finds the pending request, if any, that this add would merge into.
          if (r->Type == step.type && r->Item == step.item && r->ID == kAnyWorker) before = r;
        }
        CRequest* next = step.followUp != 0 ? new CRequest(step.followUp, step.item, nullptr, 55) : nullptr;
        CRequest* result = Add(step.type, step.item, step.priority, kAnyWorker, next);
        if (step.result == kNew) {
          EXPECT_EQ(before, nullptr);
          ASSERT_NE(result, nullptr);
          EXPECT_EQ(Pending(queue, queue.GetPendingCount() - 1), result);
        } else if (step.result == kRaised) {
          ASSERT_NE(before, nullptr);
          EXPECT_EQ(result, before);
          EXPECT_EQ(before->Priority, step.priority);
        } else {
          EXPECT_EQ(result, nullptr);
        }
        EXPECT_EQ(queue.GetEngineMode(), step.mode);
        break;
      }
      case kTake:
      case kTakeBid: {
        CRequest* r = queue.GetNextRequest(0, 0, step.op == kTakeBid ? 1 : 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Type, step.type);
        EXPECT_EQ(r->Item, step.item);
        taken.push_back(r);
        break;
      }
      case kDone:
      case kDoneQueueNext: {
        ASSERT_FALSE(taken.empty());
        CRequest* r = taken.back();
        taken.pop_back();
        EXPECT_EQ(r->Type, step.type);
        queue.RequestDone(0, r, 0, step.op == kDoneQueueNext ? 1 : 0);
        break;
      }
      case kCancel: {
        CObjectList collected;
        // Cancel counts auctions: a's bid and a's delete together make one.
        EXPECT_EQ(queue.CancelItemRequests(items, collected), 1);
        break;
      }
      case kDropOf: EXPECT_GT(queue.DropRequestsOf(items), 0); break;
      // Clearing with 0 keeps the running pre-bid counted, so this step expects 0 pending but 1
      // bid.
      case kClear: queue.ClearRequestQueue(0); break;
    }
    DrainSemaphores();
    EXPECT_EQ(queue.GetPendingCount(), step.pending);
    EXPECT_EQ(queue.CountBidRequests(0, nullptr), step.bids);
    EXPECT_EQ(queue.CountBidRequests(1, nullptr), step.groupBids);

    // The counted bids as a walk of the pending and running lists finds them.
    int walked = 0;
    // Running requests count too; the step "running bid is no duplicate" expects 2 bids while one
    // of them is taken.
    for (int i = 0; i < queue.GetPendingCount(); ++i) walked += IsCountedBidRequest(Pending(queue, i)->Type);
    for (CObject* object : queue.Running())
      walked += IsCountedBidRequest(static_cast<CRequest*>(object)->Type);
    EXPECT_EQ(walked, step.bids);
    // Every pending request is its own duplicate: queueing it again at its
    // own priority changes nothing.
    const int pendingBefore = queue.GetPendingCount();
    for (int i = 0; i < pendingBefore; ++i) {
      CRequest* r = Pending(queue, i);
      SCOPED_TRACE(r->Type);
      // The same type, item, priority and worker must merge without raising anything, so
      // AddRequest returns nullptr and the pending count stays the same.
      EXPECT_EQ(queue.AddRequest(1, r->Type, r->Item, nullptr, r->Priority, r->ID, nullptr, 5, 0, 0, 1),
                nullptr);
    }
    EXPECT_EQ(queue.GetPendingCount(), pendingBefore);
    DrainSemaphores();
  }
}

TEST_F(RequestQueueTest, EngineModeFollowsBidClassWork) {
  Release();
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeQuiet);
  Add(712, nullptr, 30);  // sign-in counts as bid work
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeBidding);
  // Finishing the sign-in leaves nothing bid-class, but the mode does not drop at once.
  queue.RequestDone(0, queue.GetNextRequest(0, 0, 0), 0, 1);

  // Quiet again only at a queueing more than three whole minutes after the
  // last change.
  queue.now += CTimeSpan(239);
  // 239 s counts as three whole minutes, so the mode stays bidding. At 240 s, four minutes, the
  // next queueing turns it quiet and stamps the time.
  Add(702, &a, 60);
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeBidding);
  queue.now += CTimeSpan(1);
  Add(702, &b, 60);
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeQuiet);
  EXPECT_EQ(queue.GetEngineModeChanged(), queue.now);

  // A pending bid keeps it bidding whatever the time.
  Add(727, &a, 20);
  queue.now += CTimeSpan(600);
  Add(701, nullptr, 10);
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeBidding);

  queue.ClearRequestQueue(1);
  queue.now += CTimeSpan(600);
  // After a clear, forcing bidding returns 1 and stamps the time just as a change does.
  EXPECT_EQ(queue.SetEngineModeBidding(1), 1);
  EXPECT_EQ(queue.GetEngineModeChanged(), queue.now);
  Add(701, nullptr, 10);
  EXPECT_EQ(queue.GetEngineMode(), kEngineModeBidding);
}

TEST_F(RequestQueueTest, NetworkFailureFlagFollowsKnownResults) {
  Release();
  // Before any result has been seen, the flag reads 1.
  EXPECT_EQ(queue.GetNetworkFailure(), 1);
  // Results -1, 7000 and 7006 set the flag; 0, 263 and 6999 clear it.
  const std::pair<int, int> results[] = {{0, 0}, {7006, 1}, {-1, 1}, {263, 0}, {6999, 0}, {7000, 1}};
  for (const auto& [result, flag] : results) {
    SCOPED_TRACE(result);
    Add(701, nullptr, 10);
    queue.RequestDone(0, queue.GetNextRequest(0, 0, 0), result, 1);
    EXPECT_EQ(queue.GetNetworkFailure(), flag);
  }
}

TEST_F(RequestQueueTest, NothingProceedsWithoutTheLock) {
  Release();
  Add(702, &a, 10, kAnyWorker, new CountedRequest(707, &a, 70));
  b.bidTime = CTime(2024, 3, 1, 12, 0, 0);
  Add(713, &b, 15);
  CRequest* running = queue.GetNextRequest(0, 0, 0);
  ASSERT_NE(running, nullptr);
  DrainSemaphores();

  // From here on, every call finds the lock refused.
  queue.refuseLock = true;
  // A refused add returns nullptr and frees the follow-up it was given.
  EXPECT_EQ(Add(702, &b, 60, kAnyWorker, new CountedRequest(707, &b, 70)), nullptr);
  EXPECT_EQ(g_followUpsDeleted, 1);
  EXPECT_EQ(DrainSemaphore(0), 0);
  // Even a woken worker gets nothing.
  EXPECT_EQ(queue.GetNextRequest(0, 1, 0), nullptr);
  // Unknown, not "none": a caller must not take it as leave to bid again.
  EXPECT_EQ(queue.IsBidAlreadyQueued(&b, 713), CRequestQueue::kQueueUnknown);
  EXPECT_EQ(queue.CountBidRequests(0, nullptr), CRequestQueue::kQueueUnknown);
  CObjectList items, collected;
  items.Add(&a);
  // Failure shows as -1, or as 0 for SetEngineModeBidding.
  EXPECT_EQ(queue.CancelItemRequests(items, collected), -1);
  EXPECT_EQ(queue.ReleaseDeferredRequests(), -1);
  EXPECT_EQ(queue.SetEngineModeBidding(1), 0);
  // Neither finishing nor clearing acts without the lock, as the checks after it show.
  queue.RequestDone(0, running, 0, 1);
  queue.ClearRequestQueue(1);

  queue.refuseLock = false;
  EXPECT_EQ(queue.Running().GetSize(), 1);  // still there, with its follow-up
  EXPECT_NE(running->Next, nullptr);
  EXPECT_EQ(queue.GetPendingCount(), 1);
  EXPECT_EQ(queue.RecentBids().GetSize(), 1);
  EXPECT_EQ(collected.GetSize(), 0);
}

TEST_F(RequestQueueTest, ClearRequestQueueKeepsRecentBidsUnlessAsked) {
  // Release() below moves it into pending before the other adds.
  Add(703, &b, 60);  // held back
  Release();
  a.bidTime = CTime(2024, 3, 1, 12, 0, 0);
  Add(713, &a, 15);
  Add(702, &b, 60);
  // An argument of 0 empties the pending work but keeps the recent-bid list; 1 empties that too.
  queue.ClearRequestQueue(0);
  EXPECT_EQ(queue.GetPendingCount(), 0);
  EXPECT_EQ(queue.RecentBids().GetSize(), 1);
  EXPECT_EQ(queue.IsBidAlreadyQueued(&a, 713), 1);
  queue.ClearRequestQueue(1);
  EXPECT_EQ(queue.RecentBids().GetSize(), 0);
}

TEST_F(RequestQueueTest, ClearRequestQueueDropsHeldBackRefreshes) {
  Add(703, &a, 60);
  // Clearing drops the held-back 703 too, so a later release has nothing to queue.
  queue.ClearRequestQueue(0);
  EXPECT_EQ(queue.Deferred().GetSize(), 0);
  EXPECT_EQ(queue.ReleaseDeferredRequests(), 0);
  EXPECT_EQ(queue.GetPendingCount(), 0);
}

TEST_F(RequestQueueTest, TraceLineNamesTheAuctionOfAuctionRequestsAndSignIns) {
  Release();
  FakeSignIn signIn;
  signIn.itemNumber = "555";
  struct Case {
    int type;
    CObject* item;
    int withItem;
    const char* shown;
  };
  // Item numbers are shown for these auction types and, through SignInItemNumber, for a sign-in.
  // The 722 and the 717 show none, and no request shows one when withItem is 0.
  const Case cases[] = {{702, &a, 1, "1001"}, {703, &a, 1, "1001"}, {707, &a, 1, "1001"},
                        {713, &a, 1, "1001"}, {724, &a, 1, "1001"}, {725, &a, 1, "1001"},
                        {727, &a, 1, "1001"}, {731, &a, 1, "1001"}, {712, &signIn, 1, "555"},
                        {722, &a, 1, ""},     {717, &a, 1, ""},     {702, &a, 0, ""},
                        {712, &signIn, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CRequest* r = queue.AddRequest(4, c.type, c.item, nullptr, 20, kAnyWorker, nullptr, 5, 0, 0, 1);
    ASSERT_NE(r, nullptr);
    char text[256];
    CRequestQueue::FormatRequestTrace(r, text, sizeof(text), c.withItem);
    // Untaken requests show thread=-1, and GetIt prints the same text for every request queued
    // here.
    const std::string expected = "type=" + std::to_string(c.type) +
                                 " source=4 thread=-1 priority=20 item=" + c.shown +
                                 " next=0 GetIt=1972.06.21 15:00:00 ";
    EXPECT_EQ(text, expected);
    queue.ClearRequestQueue(1);
  }
}

TEST_F(RequestQueueTest, TraceLineOfATakenRequestIsCutToTheBuffer) {
  Release();
  Add(702, &a, 60, kAnyWorker, new CRequest(707, &a, nullptr, 70));
  CRequest* r = queue.GetNextRequest(3, 0, 0);
  char text[256];
  CRequestQueue::FormatRequestTrace(r, text, sizeof(text), 1);
  // Source 1 with the taken bit prints as the signed value -2147483647, and next=1 flags the
  // follow-up.
  EXPECT_EQ(std::string(text),
            "type=702 source=-2147483647 thread=3 priority=60 item=1001 next=1 "
            "GetIt=1972.06.21 15:00:00 ");
  char small[10];
  CRequestQueue::FormatRequestTrace(r, small, sizeof(small), 1);
  // The 10-byte buffer holds 9 characters and the terminator.
  EXPECT_STREQ(small, "type=702 ");
}

TEST(Request, DescribesItselfIntoADumpStream) {
  CRequest r(713, nullptr, nullptr, 15, 19);
  r.ID = 2;
  r.Source = 7;
  r.Next = new CRequest(725, nullptr, nullptr, 55);
  // The third field is not printed: {2024, 5, 1, 6, ...} shows as 2024.05.06.
  r.Begin = {2024, 5, 1, 6, 10, 20, 30, 0};
  r.End = {2024, 5, 1, 6, 10, 20, 31, 0};
  CDumpStream stream;
  EXPECT_EQ(r.Describe(&stream), 1);
  // Header fields are tab-separated, lines end in CR LF, and Next shows as 1 when there is a
  // follow-up.
  EXPECT_EQ(stream.header,
            "CRequest\r\ntype=713\tID=2\tSource=7\tPriority=15\tNext=1\tMessage=19\r\n"
            "BT=2024.05.06\t10:20:30\tET=2024.05.06\t10:20:31\r\n");
  // Describe writes only the header.
  EXPECT_TRUE(stream.content.empty());
}

TEST_F(RequestQueueTest, WorkersAndProducersShareTheQueueWithoutLosingWork) {
  Release();
  constexpr int kPerProducer = 200;
  std::vector<FakeAuction> auctions;
  auctions.reserve(2 * kPerProducer);
  // Every auction has a distinct item number, so no add merges with another.
  for (int i = 0; i < 2 * kPerProducer; ++i) auctions.emplace_back(std::to_string(i).c_str());
  std::atomic<int> done{0};
  auto producer = [&](int first) {
    for (int i = first; i < first + kPerProducer; ++i) {
      // Every third request is a 713 that the bid thread may take, and each carries a 707
      // follow-up.
      Add(i % 3 == 0 ? 713 : 702, &auctions[static_cast<size_t>(i)], 20, kAnyWorker,
          new CRequest(707, &auctions[static_cast<size_t>(i)], nullptr, 70));
    }
  };
  auto worker = [&](int index, int bidThread) {
    // The 400 requests and their 400 follow-ups make 800 completions, and the workers stop once
    // all of them are done.
    while (done.load() < 4 * kPerProducer) {
      CRequest* r = queue.GetNextRequest(index, 0, bidThread);
      if (!r) {
        std::this_thread::yield();
        continue;
      }
      // queueNext 1 puts each follow-up back in the queue for the workers.
      queue.RequestDone(index, r, 0, 1);
      done.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(producer, 0);
  threads.emplace_back(producer, kPerProducer);
  threads.emplace_back(worker, 0, 0);
  threads.emplace_back(worker, 1, 0);
  // Worker 2 runs as the bid thread and takes only bid-thread types.
  threads.emplace_back(worker, 2, 1);
  for (std::thread& t : threads) t.join();
  // Every request and every follow-up ran exactly once.
  EXPECT_EQ(done.load(), 4 * kPerProducer);
  EXPECT_EQ(queue.GetPendingCount(), 0);
  EXPECT_EQ(queue.Running().GetSize(), 0);
}
