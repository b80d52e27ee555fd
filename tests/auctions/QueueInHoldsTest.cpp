// A long list of refreshes (a forced refresh round of the whole collection)
// is queued a chunk at a time: between two holds lock #1 and lock #2 are
// free for the other threads, an auction that left for good meanwhile is
// not queued (nor freed while the queueing still holds its list), every
// other auction is queued once and the re-sort comes behind the last one.
#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "auctions/RequestQueuePort.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {

constexpr int kAuctions = 1000;

// What the seam between two holds saw.
struct GapRecord {
  int gaps = 0;
  int dataFree = 0;   // another thread took lock #1 in the gap
  int queueFree = 0;  // and lock #2
  int lastDone = 0;
  bool doneRises = true;
  CAuctionList* list = nullptr;
  CAuctionItem* leaving = nullptr;  // removed for good in the first gap
  int removedAfterSweep = -1;
};
GapRecord g_gap;

// 1 when a thread other than the caller gets lock n at once.
int TakenByAnotherThread(int n) {
  int taken = 0;
  std::thread other([n, &taken] {
    taken = AcquireLock(n);
    if (taken) ReleaseLock(n);
  });
  other.join();
  return taken;
}

void InTheGap(int done) {
  ++g_gap.gaps;
  if (done <= g_gap.lastDone) g_gap.doneRises = false;
  g_gap.lastDone = done;
  g_gap.dataFree += TakenByAnotherThread(kLockData);
  g_gap.queueFree += TakenByAnotherThread(kLockRequestQueue);
  if (g_gap.gaps == 1 && g_gap.leaving != nullptr) {
    CObjectList one(false);
    one.Add(g_gap.leaving);
    g_gap.list->RemoveForGood(one, 1);
    // Nothing names it and its leaving is acknowledged: only the queueing's
    // own hold keeps it.
    g_gap.list->SweepRemovedItems();
    g_gap.removedAfterSweep = g_gap.list->GetRemovedCount();
  }
}

class QueueInHoldsTest : public AuctionListFixture {};

TEST_F(QueueInHoldsTest, ALongRoundLetsTheLocksGoBetweenHoldsAndQueuesWhatIsStillListedOnce) {
  CObjectList items(false);
  for (int k = 0; k < kAuctions; ++k) {
    char number[16];
    std::snprintf(number, sizeof(number), "2100%08d", k);
    items.Add(AddAuction(number));
  }
  // Near the end of the list, so that it is queued in a later hold.
  CAuctionItem* leaving = static_cast<CAuctionItem*>(items.GetAt(kAuctions - 3));
  const std::string leavingNumber = leaving->ItemNumber;
  g_gap = GapRecord();
  g_gap.list = m_list.get();
  g_gap.leaving = leaving;
  GetAuctionListServices().BetweenQueueHolds = InTheGap;

  const int queued = m_list->QueueItemRequests(128, nullptr, items, 0, 1, 1, 0, 60);
  GetAuctionListServices().BetweenQueueHolds = nullptr;

  EXPECT_GT(g_gap.gaps, 0);
  EXPECT_EQ(g_gap.dataFree, g_gap.gaps);
  EXPECT_EQ(g_gap.queueFree, g_gap.gaps);
  EXPECT_TRUE(g_gap.doneRises);
  EXPECT_LT(g_gap.lastDone, kAuctions);
  EXPECT_EQ(g_gap.removedAfterSweep, 1);
  EXPECT_EQ(queued, kAuctions - 1);

  std::vector<TakenRequest> taken = TakeQueued();
  std::map<std::string, int> times;
  int resorts = 0;
  for (const TakenRequest& request : taken) {
    EXPECT_EQ(request.type, 703);
    EXPECT_EQ(request.message, 77);
    ++times[request.item];
    if (request.nextType == 742) ++resorts;
  }
  EXPECT_EQ(times.size(), static_cast<size_t>(kAuctions - 1));
  EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](const auto& each) { return each.second == 1; }));
  EXPECT_EQ(times.count(leavingNumber), 0u);
  // The re-sort follows the last auction's request, and only it.
  EXPECT_EQ(resorts, 1);
  ASSERT_FALSE(taken.empty());
  EXPECT_EQ(taken.back().item, static_cast<CAuctionItem*>(items.GetAt(kAuctions - 1))->ItemNumber);
  EXPECT_EQ(taken.back().nextType, 742);
  // Once the queueing is over nothing keeps the record that left.
  m_list->SweepRemovedItems();
  EXPECT_EQ(m_list->GetRemovedCount(), 0);
}

// The workers' wake-ups of a long round: none while the round holds lock
// #2 (a woken worker would only wait for it), all of a hold's requests
// released before the next gap, one per request queued, none lost.
struct WakeRecord {
  int queued = 0;       // requests the queue took so far
  int wokenInHold = 0;  // wake-ups seen while the round held lock #2
  int wokenInGaps = 0;  // wake-ups seen in the gaps
  int gapsShort = 0;    // gaps that found fewer wake-ups than requests queued
  CRequest* (*add)(uint32_t, int, CObject*, HWND, int, int, CRequest*, int, uint32_t, uint32_t, int, uint32_t,
                   QueueWakeups*) = nullptr;
};
WakeRecord g_wake;

int DrainRequestWakeups() {
  int n = 0;
  while (GetSyncObjects().WaitForRequest(0, 0) == kWaitSignalled) ++n;
  return n;
}

CRequest* AddAndCountWakeups(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                             CRequest* next, int message, uint32_t param, uint32_t tag, int lock,
                             uint32_t extra, QueueWakeups* owed) {
  CRequest* result =
      g_wake.add(source, type, item, window, priority, id, next, message, param, tag, lock, extra, owed);
  if (result != nullptr) ++g_wake.queued;
  g_wake.wokenInHold += DrainRequestWakeups();
  return result;
}

void CountWakeupsInTheGap(int) {
  g_wake.wokenInGaps += DrainRequestWakeups();
  if (g_wake.wokenInHold + g_wake.wokenInGaps < g_wake.queued) ++g_wake.gapsShort;
}

TEST_F(QueueInHoldsTest, EveryRequestOfAHoldWakesAWorkerOnceTheHoldEnds) {
  constexpr int kLong = 175;  // four holds
  CObjectList items(false);
  for (int k = 0; k < kLong; ++k) {
    char number[16];
    std::snprintf(number, sizeof(number), "2200%08d", k);
    items.Add(AddAuction(number));
  }
  DrainRequestWakeups();
  g_wake = WakeRecord();
  RequestQueuePort& port = GetRequestQueuePort();
  g_wake.add = port.AddRequest;
  port.AddRequest = AddAndCountWakeups;
  GetAuctionListServices().BetweenQueueHolds = CountWakeupsInTheGap;
  const int queued = m_list->QueueItemRequests(128, nullptr, items, 0, 1, 0, 0, 60);
  GetAuctionListServices().BetweenQueueHolds = nullptr;
  port.AddRequest = g_wake.add;
  const int wokenAfter = DrainRequestWakeups();

  EXPECT_EQ(queued, kLong);
  EXPECT_EQ(g_wake.queued, kLong);
  EXPECT_EQ(g_wake.wokenInHold, 0);
  EXPECT_EQ(g_wake.gapsShort, 0);
  EXPECT_EQ(g_wake.wokenInGaps, 150);  // the three holds before the last gap
  EXPECT_EQ(g_wake.wokenInGaps + wokenAfter, kLong);
  EXPECT_EQ(GetSyncObjects().WaitForRequest(1, 0), kWaitTimedOut);  // refreshes are not the bid thread's
  EXPECT_EQ(TakeQueued().size(), static_cast<size_t>(kLong));
}

TEST_F(QueueInHoldsTest, AShortListIsQueuedInOneHold) {
  CObjectList items(false);
  items.Add(AddAuction("210100000001"));
  items.Add(AddAuction("210100000002"));
  g_gap = GapRecord();
  GetAuctionListServices().BetweenQueueHolds = InTheGap;
  EXPECT_EQ(m_list->QueueItemRequests(128, nullptr, items, 0, 1, 0, 0, 60), 2);
  GetAuctionListServices().BetweenQueueHolds = nullptr;
  EXPECT_EQ(g_gap.gaps, 0);
  EXPECT_EQ(TakeQueued().size(), 2u);
}

}  // namespace
