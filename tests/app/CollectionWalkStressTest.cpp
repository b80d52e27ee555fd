// Every walk of the collection meets no change of its membership: while a
// scheduled import adds 1,000 auctions through the core in small batches,
// the UI thread switches the grid's views, searches and recounts the views
// and the groups, the housekeeping thread auto-deletes and purges (and frees
// what nothing holds), and the bid pass walks the collection. Freed records
// are poisoned by the record pool and every other freed block (the
// collection's own arrays when they grow) by this program's allocator, so a
// walk that meets an add reads poison. The import stops inside each of its
// adds (as it comes through the auction file's gate) until the UI thread has
// made a round of its walks, so every round runs between two adds of one
// import and meets the membership the last add changed: each round sees one
// batch more than the round before. Every entry any walk hands out must be a
// record the test made and that was not freed.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/grid/ViewTable.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "auctions/CyclePass.h"
#include "core/AppCore.h"
#include "tests/app/RecordLifetimeFixture.h"
#include "tests/support/AuctionListAccess.h"

namespace {
// Whether freed blocks are overwritten with the pool's poison byte.
std::atomic<bool> g_poisonFreed{false};
}  // namespace

// This program's allocator: plain malloc and free, with freed blocks
// poisoned while a test asks for it.
void* operator new(std::size_t size) {
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
namespace {
void PoisonAndFree(void* block) {
  if (block != nullptr && g_poisonFreed.load(std::memory_order_relaxed))
    std::memset(block, AuctionItemPool::kPoisonByte, _msize(block));
  std::free(block);
}
}  // namespace
void operator delete(void* block) noexcept {
  PoisonAndFree(block);
}
void operator delete(void* block, std::size_t) noexcept {
  PoisonAndFree(block);
}

namespace {

constexpr int kImported = 1000;
constexpr int kBatch = 10;
constexpr int kClosed = 400;
constexpr DWORD kTimeLimitMs = 120000;

class PoisonFreedBlocks {
public:
  PoisonFreedBlocks() { g_poisonFreed = true; }
  ~PoisonFreedBlocks() { g_poisonFreed = false; }
};

std::string Number(int prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "%d%08d", prefix, i);
  return text;
}

class CollectionWalkStressTest : public RecordLifetimeFixture {
protected:
  // Whether the entry is a record this test made and it is whole.
  bool IsLiveRecord(const CObject* object) {
    std::lock_guard<std::mutex> guard(m_madeMutex);
    if (m_made.count(object) == 0) return false;
    const auto* auction = static_cast<const CAuctionItem*>(object);
    return static_cast<unsigned char>(auction->ItemNumber[0]) != AuctionItemPool::kPoisonByte &&
           (auction->ItemNumber[0] == '5' || auction->ItemNumber[0] == '6');
  }
  CAuctionItem* Made(CAuctionItem* auction) {
    std::lock_guard<std::mutex> guard(m_madeMutex);
    m_made.insert(auction);
    return auction;
  }
  // Counts the entries of a walk that are no live record.
  void Check(const CObjectList& walked) {
    for (CObject* object : walked)
      if (!IsLiveRecord(object)) ++m_strangers;
  }

  std::mutex m_madeMutex;
  std::unordered_set<const CObject*> m_made;
  std::atomic<int> m_strangers{0};
};

TEST_F(CollectionWalkStressTest, ImportHousekeepingAndBidPassNeverMeetAWalk) {
  lifetime_test::CleanupDays days(1, 1);
  CAuctionList& list = GetAuctionList();
  // Closed auctions that the auto-delete takes and, once deleted, the purge.
  for (int i = 0; i < kClosed; ++i) {
    CAuctionItem* closed = Made(MakeAuction(Number(6, i).c_str(), "Brass compass", kStateWon));
    closed->EndTime = CurrentTime() - CTimeSpan(30 * 86400);
    CObjectList one(closed, false);
    EXPECT_TRUE(list.AddAuctions(0, nullptr, one, nullptr, 2048 | 4096).Done());
  }
  // The records of the import, made before the threads start.
  std::vector<CAuctionItem*> imported;
  for (int i = 0; i < kImported; ++i) {
    CAuctionItem* auction = Made(MakeAuction(Number(5, i).c_str(), "Camera lens"));
    auction->GroupId = 1 + i % 3;
    auction->NextRefreshTime = CurrentTime() + CTimeSpan(86400);
    imported.push_back(auction);
  }
  if (LockData()) {
    for (int g = 0; g < 3; ++g) GetBidGroupList().AddGroup()->Name = "Group " + std::to_string(g);
    UnlockData();
  }

  PoisonFreedBlocks poison;
  const DWORD began = ::GetTickCount();
  std::atomic<bool> stop{false};
  std::atomic<int> batchesAdded{0};
  // The add the import stands in (1 for its first), and the rounds of walks
  // the UI thread has finished.
  std::atomic<int> stoppedIn{0};
  std::atomic<int> roundsDone{0};
  std::atomic<DWORD> importerThread{0};
  GetAuctionFileGate().SetEnteredSeam([&](const char*) {
    if (::GetCurrentThreadId() != importerThread.load()) return;
    const int add = stoppedIn.load() + 1;
    stoppedIn = add;
    while (roundsDone.load() < add && !stop.load()) ::Sleep(1);
  });

  // The scheduled import: each batch goes in through the core, and each add
  // waits inside (at the gate) for a round of the UI thread's walks.
  std::thread importer([&] {
    importerThread = ::GetCurrentThreadId();
    for (int first = 0; first < kImported && !stop.load(); first += kBatch) {
      CObjectList batch(false);
      for (int i = first; i < first + kBatch; ++i) batch.Add(imported[static_cast<size_t>(i)]);
      CObjectList added(false);
      EXPECT_TRUE(GetAppCore().AddAuctions(0, batch, &added, 2048 | 4096).Done());
      Check(added);
      ++batchesAdded;
    }
  });
  // The housekeeping thread's clean-ups.
  std::thread housekeeping([&] {
    while (!stop.load()) {
      list.AutoDeleteClosed(0);
      list.PurgeDeletedItems();
      list.SweepRemovedItems();
      ::Sleep(1);
    }
  });
  // The bid pass.
  std::thread bidPass([&] {
    CCyclePass pass;
    while (!stop.load()) {
      list.CheckAuctionsTick(pass);
      ::Sleep(1);
    }
  });

  const int views[] = {kViewAll, kViewDeleted, kFilterOpen, kFilterClosed, kFilterRecentlyAdded};
  int round = 0;
  int roundsInsideAdds = 0;
  int roundsMissingTheLastAdd = 0;
  while (batchesAdded.load() < kImported / kBatch && ::GetTickCount() - began < kTimeLimitMs) {
    // Until the import stands in its next add (the messages of the last
    // one, sent to the grid, are handled meanwhile).
    if (!PumpUntil([&] { return stoppedIn.load() > round || batchesAdded.load() == kImported / kBatch; },
                   1000) ||
        stoppedIn.load() <= round)
      continue;
    ShowView(views[round % 5]);
    Check(grid.ShownRows());
    grid.SearchAuctions(round % 2 == 0 ? "lens" : "compass");
    Check(grid.ShownRows());
    grid.SearchAuctions("");
    CObjectList counted(false);
    list.CollectAuctions(counted, kFilterEvery, 0, 0, nullptr, nullptr, nullptr);
    Check(counted);
    // The walk met what the adds before this one put in: a batch more than
    // the round before.
    int importedNow = 0;
    for (CObject* object : counted)
      if (static_cast<CAuctionItem*>(object)->ItemNumber[0] == '5') ++importedNow;
    ++roundsInsideAdds;
    if (importedNow != round * kBatch) ++roundsMissingTheLastAdd;
    GetBidGroupList().UpdateAuctionCounts();
    CObjectList deleted(false);
    list.CollectAuctions(deleted, kFilterDeleted, 0, 0, nullptr, nullptr, nullptr);
    Check(deleted);
    // The deleted auctions aged past their keeping time, so that the purge
    // takes them (a walk of the test's own, under lock #1).
    if (LockData()) {
      const CTime old = CurrentTime() - CTimeSpan(3600);
      for (CObject* object : DeletedOf(list)) static_cast<CAuctionItem*>(object)->DeletedTime = old;
      UnlockData();
    }
    // The grid lets go of what left, as the program's message loop does.
    PumpUntil([] { return false; }, 2);
    ++round;
    roundsDone = round;
  }
  stop = true;
  importer.join();
  housekeeping.join();
  bidPass.join();
  GetAuctionFileGate().SetEnteredSeam(nullptr);

  EXPECT_EQ(batchesAdded.load(), kImported / kBatch) << "the import did not finish in time";
  EXPECT_EQ(m_strangers.load(), 0) << "walks handed out entries that are no live record";
  EXPECT_EQ(roundsInsideAdds, kImported / kBatch) << "a round of walks did not run inside an add";
  EXPECT_EQ(roundsMissingTheLastAdd, 0) << "a round of walks did not meet the last add's auctions";
  // Every imported auction is listed once; every closed one left.
  CObjectList all(false);
  list.CollectAuctions(all, kFilterEvery, 0, 0, nullptr, nullptr, nullptr);
  int importedListed = 0;
  for (CObject* object : all)
    if (static_cast<CAuctionItem*>(object)->ItemNumber[0] == '5') ++importedListed;
  EXPECT_EQ(importedListed, kImported);
  EXPECT_GT(round, 0);
  PumpUntil([] { return false; }, 20);
  EXPECT_TRUE(RowsAreLive());
}

}  // namespace
