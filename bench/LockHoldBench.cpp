// How long the user-interface thread can wait for lock #1 on a collection of
// 10,000 auctions while the other threads work: a prober thread stands in
// for the UI thread, takes and gives back lock #1 over and over and keeps
// its longest wait, during a bid pass with its refresh round, an import of
// 1,000 auctions and a save of the auction file. The target is under 50 ms
// for each.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFileStore.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "auctions/CyclePass.h"
#include "base/SyncObjects.h"
#include "bench/BenchHarness.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "site/EbayClock.h"

namespace {

constexpr int kAuctions = 10000;
constexpr int kImported = 1000;

CAuctionItem* MakeAuction(int k, const CTime& start) {
  auto* a = new CAuctionItem(0);
  std::snprintf(a->ItemNumber, sizeof(a->ItemNumber), "3%011d", k);
  std::snprintf(a->Title, sizeof(a->Title), "Vintage camera lens %d with case, 50mm f/1.8", k);
  std::snprintf(a->Seller, sizeof(a->Seller), "seller_%d", k % 97);
  a->State = kStateOpen;
  a->ListingKind = kListingAuction;
  a->EndTime = start + CTimeSpan(60 + (k * 7) % 36000);
  a->NextRefreshTime = start + CTimeSpan(900);
  a->CurrentPrice = 1000 + k;
  a->GroupId = k % 20;
  if (k % 10 == 0) {
    a->State = kStatePending;
    a->SnipeKind = kSnipeAtBidTime;
    a->LeadSeconds = 8;
    a->MaxBid = 5000;
  }
  return a;
}

// Takes and lets go of lock #1 until stopped; the longest wait it saw.
class LockProber {
public:
  void Start() {
    m_stop = false;
    m_longest = 0;
    m_takes = 0;
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        const double before = NowMs();
        if (AcquireLock(kLockData)) {
          const double waited = NowMs() - before;
          ReleaseLock(kLockData);
          if (waited > m_longest) m_longest = waited;
          ++m_takes;
        }
        ::Sleep(0);
      }
    });
  }
  void Stop(const char* phase, double phaseMs) {
    m_stop = true;
    m_thread.join();
    std::printf("%s: longest wait for lock #1 %.3f ms (%d takes), the phase %.3f ms%s\n", phase, m_longest,
                m_takes, phaseMs, m_longest < 50.0 ? "" : "  OVER 50 ms");
    std::fflush(stdout);
  }

private:
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  double m_longest = 0;
  int m_takes = 0;
};

void DrainQueue() {
  CRequestQueue& queue = GetRequestQueue();
  while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
}

}  // namespace

int main() {
  const CTime start(2026, 4, 10, 12, 0, 0);
  CTime now = start;
  if (!StartBenchQueue(start, now)) return 1;

  CAuctionList& list = GetAuctionList();
  list.InstallModelHooks();
  {
    CObjectList records(false);
    for (int k = 0; k < kAuctions; ++k) records.Add(MakeAuction(k, start));
    list.AddAuctions(0, nullptr, records, nullptr, 2048 | 4096);
  }
  if (LockData()) {
    for (int g = 0; g < 20; ++g) GetBidGroupList().AddGroup()->Name = "Group " + std::to_string(g);
    UnlockData();
  }

  char temp[MAX_PATH];
  ::GetTempPathA(sizeof(temp), temp);
  const std::string folder = std::string(temp) + "LockHoldBench" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(folder.c_str(), nullptr);
  CAuctionFile file(folder, folder, GetCollectionStore());
  file.SetFileName((folder + "\\Bench.tw3").c_str());
  std::printf("collection: %d auctions\n", list.GetCount());

  LockProber prober;
  // A bid pass a second over 60 s of eBay time.
  prober.Start();
  double begin = NowMs();
  CCyclePass pass;
  for (int second = 0; second < 60; ++second) {
    now = start + CTimeSpan(second);
    list.CheckAuctionsTick(pass);
    DrainQueue();
  }
  prober.Stop("bid pass (60 passes)", NowMs() - begin);

  // Forced refresh rounds of the whole collection, each queued at once.
  prober.Start();
  begin = NowMs();
  for (int round = 0; round < 6; ++round) {
    list.RefreshAll(256, nullptr, 1);
    DrainQueue();
  }
  prober.Stop("refresh rounds of 10000 auctions (6 rounds)", NowMs() - begin);

  // An import's merge: 1,000 new auctions added in one call, as an import
  // adds its page of results, with their first refresh queued.
  prober.Start();
  begin = NowMs();
  {
    CObjectList records(false);
    for (int k = 0; k < kImported; ++k) records.Add(MakeAuction(kAuctions + k, start));
    list.AddAuctions(0, nullptr, records, nullptr, 4096);
  }
  DrainQueue();
  prober.Stop("import of 1000 auctions", NowMs() - begin);

  prober.Start();
  begin = NowMs();
  for (int i = 0; i < 5; ++i) RequireDone(file.SaveFile(1), "the save");
  prober.Stop("save of the auction file (5 saves)", NowMs() - begin);

  ::DeleteFileA(file.GetFileName().c_str());
  ::RemoveDirectoryA(folder.c_str());
  RequireDone(list.ClearAll(1), "the emptying of the lists");
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
