// How long the user-interface thread can wait for lock #1 on a collection of
// 10,000 auctions while the other threads work: a prober thread stands in
// for the UI thread, takes and gives back lock #1 over and over and keeps
// its longest wait, during a bid pass with its refresh round, an import of
// 1,000 auctions and a save of the auction file. The target is under 50 ms
// for each. A second prober does the same with lock #2, standing in for a
// bid queued meanwhile: during a forced refresh of the whole collection its
// longest wait should stay within 2 ms of what it sees while nothing else
// runs (the idle phase), and the refresh should be queued in under 100 ms.
// The bid passes are timed one by one, also while every autosave write is
// refused: a pass in which the autosave's back-off tries nothing should
// take within 2 ms of a pass on a sound disk.
#include <algorithm>
#include <atomic>
#include <cstdint>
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
#include "core/AutosaveBackoff.h"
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

// Takes and lets go of one numbered lock until stopped; the longest wait it
// saw.
class LockProber {
public:
  explicit LockProber(int lock) : m_lock(lock) {}

  void Start() {
    m_stop = false;
    m_longest = 0;
    m_takes = 0;
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        const double before = NowMs();
        if (AcquireLock(m_lock)) {
          const double waited = NowMs() - before;
          ReleaseLock(m_lock);
          if (waited > m_longest) m_longest = waited;
          ++m_takes;
        }
        ::Sleep(0);
      }
    });
  }
  // The longest wait of the phase.
  double Stop(const char* phase, double phaseMs) {
    m_stop = true;
    m_thread.join();
    std::printf("%s: longest wait for lock #%d %.3f ms (%d takes), the phase %.3f ms%s\n", phase, m_lock,
                m_longest, m_takes, phaseMs, m_longest < 50.0 ? "" : "  OVER 50 ms");
    std::fflush(stdout);
    return m_longest;
  }

private:
  const int m_lock;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  double m_longest = 0;
  int m_takes = 0;
};

// The times of a phase's passes, in ms.
struct PassTimes {
  int Count = 0;
  double Total = 0;
  double Longest = 0;
  void Add(double ms) {
    ++Count;
    Total += ms;
    Longest = std::max(Longest, ms);
  }
  double Mean() const { return Count > 0 ? Total / Count : 0; }
  void Print(const char* what) const {
    std::printf("%s: %d passes, mean %.3f ms, longest %.3f ms\n", what, Count, Mean(), Longest);
    std::fflush(stdout);
  }
};

// The processor time this thread has used in user mode, in ms: the queue's
// own work, without the system calls and the waits for the system's objects
// that wall time also counts.
double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  (void)kernel;
  return ms(user);
}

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
    RequireDone(list.AddAuctions(0, nullptr, records, nullptr, 2048 | 4096), "the add");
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

  // A forced refresh of the whole collection queued with no other thread
  // about: the queue's own work, without the turns it gives waiting threads
  // between its holds.
  double quietBest = 1e300, quietWorst = 0, quietCpu = 0;
  for (int round = 0; round < 3; ++round) {
    const double queueing = NowMs();
    const double cpu = ThreadCpuMs();
    list.RefreshAll(256, nullptr, 1);
    quietCpu += ThreadCpuMs() - cpu;
    const double queuedMs = NowMs() - queueing;
    quietBest = std::min(quietBest, queuedMs);
    quietWorst = std::max(quietWorst, queuedMs);
    DrainQueue();
  }
  std::printf(
      "forced refresh of %d auctions queued, no other thread: best %.3f ms, worst %.3f ms (3 rounds)%s; "
      "user-mode time of the queueing thread %.1f ms a round\n",
      kAuctions, quietBest, quietWorst, quietBest < 100.0 ? "" : "  OVER 100 ms", quietCpu / 3);

  // What part of that is the wake-ups alone: one release of the request
  // semaphore per queued request, each a call into the system.
  {
    const double signalling = NowMs();
    for (int k = 0; k < kAuctions; ++k) SignalRequestQueued(0);
    std::printf("%d request wake-ups alone: %.3f ms\n", kAuctions, NowMs() - signalling);
    while (GetSyncObjects().WaitForRequest(0, 0) == kWaitSignalled) {}
    // The same wake-ups released a hold's worth at a time, as the refresh
    // round releases them.
    const double counted = NowMs();
    for (int k = 0; k < kAuctions; k += 50) SignalRequestQueued(0, 50);
    std::printf("%d request wake-ups in releases of 50: %.3f ms\n", kAuctions, NowMs() - counted);
    while (GetSyncObjects().WaitForRequest(0, 0) == kWaitSignalled) {}
  }

  LockProber prober(kLockData);
  LockProber queueProber(kLockRequestQueue);
  // Nothing else runs: the waits the probers see from each other and from
  // the system alone.
  prober.Start();
  queueProber.Start();
  double begin = NowMs();
  ::Sleep(1000);
  prober.Stop("idle (1 s)", NowMs() - begin);
  const double idleQueueWait = queueProber.Stop("idle (1 s)", NowMs() - begin);

  // A bid pass a second over 60 s of eBay time.
  prober.Start();
  begin = NowMs();
  CCyclePass pass;
  PassTimes sound;
  for (int second = 0; second < 60; ++second) {
    now = start + CTimeSpan(second);
    const double passBegin = NowMs();
    list.CheckAuctionsTick(pass);
    DrainQueue();
    sound.Add(NowMs() - passBegin);
  }
  prober.Stop("bid pass (60 passes)", NowMs() - begin);
  sound.Print("bid pass, each pass");

  // The same passes with the autosave due at every one and every write of
  // it refused: the back-off decides which pass tries (the next one, then
  // at doubling waits), as the housekeeping thread's pass does.
  file.SetChunkWriter([](HANDLE, const char*, DWORD) { return false; });
  CAutosaveBackoff backoff(180);
  PassTimes quiet, tries;
  prober.Start();
  begin = NowMs();
  for (int second = 60; second < 120; ++second) {
    now = start + CTimeSpan(second);
    const double passBegin = NowMs();
    list.CheckAuctionsTick(pass);
    DrainQueue();
    const bool tried = backoff.TryDue(now);
    if (tried && file.SaveFile(1, CAuctionFile::FailureLog::kCallerLogs).Code() != 0) backoff.Missed(now);
    (tried ? tries : quiet).Add(NowMs() - passBegin);
  }
  prober.Stop("bid pass, every autosave write refused (60 passes)", NowMs() - begin);
  file.SetChunkWriter(FileChunkWriter());
  quiet.Print("bid pass, every autosave write refused: the passes that did not try");
  tries.Print("bid pass, every autosave write refused: the passes that tried");
  std::printf("a pass that did not try: %.3f ms over a pass on a sound disk%s\n", quiet.Mean() - sound.Mean(),
              quiet.Mean() - sound.Mean() <= 2.0 ? "" : "  OVER 2 ms");
  std::fflush(stdout);

  // Forced refresh rounds of the whole collection, each queued at once. The
  // queueing alone is timed too: the refresh call, not the draining after.
  prober.Start();
  queueProber.Start();
  begin = NowMs();
  double queuedBest = 1e300, queuedWorst = 0;
  for (int round = 0; round < 6; ++round) {
    const double queueing = NowMs();
    list.RefreshAll(256, nullptr, 1);
    const double queuedMs = NowMs() - queueing;
    queuedBest = std::min(queuedBest, queuedMs);
    queuedWorst = std::max(queuedWorst, queuedMs);
    DrainQueue();
  }
  const double phaseMs = NowMs() - begin;
  prober.Stop("refresh rounds of 10000 auctions (6 rounds)", phaseMs);
  const double refreshQueueWait = queueProber.Stop("refresh rounds of 10000 auctions (6 rounds)", phaseMs);
  std::printf(
      "forced refresh of %d auctions queued while both probers wait: best %.3f ms, worst %.3f ms per round\n",
      kAuctions, queuedBest, queuedWorst);
  std::printf("longest wait for lock #2 while refreshing: %.3f ms over the idle phase%s\n",
              refreshQueueWait - idleQueueWait, refreshQueueWait - idleQueueWait <= 2.0 ? "" : "  OVER 2 ms");
  std::fflush(stdout);

  // The same rounds with the lock #2 prober running only while the refresh
  // is queued, not while the queue is drained after it: the waits the
  // queueing itself causes, apart from those of the stand-in workers, which
  // take and hand back ten thousand requests back to back.
  double queueingOnlyWait = 0;
  for (int round = 0; round < 6; ++round) {
    queueProber.Start();
    const double queueing = NowMs();
    list.RefreshAll(256, nullptr, 1);
    char phase[96];
    std::snprintf(phase, sizeof(phase), "refresh round %d queued, drain apart", round + 1);
    queueingOnlyWait = std::max(queueingOnlyWait, queueProber.Stop(phase, NowMs() - queueing));
    DrainQueue();
  }
  std::printf("longest wait for lock #2 while a refresh round is queued: %.3f ms over the idle phase%s\n",
              queueingOnlyWait - idleQueueWait, queueingOnlyWait - idleQueueWait <= 2.0 ? "" : "  OVER 2 ms");
  std::fflush(stdout);

  // An import's merge: 1,000 new auctions added in one call, as an import
  // adds its page of results, with their first refresh queued.
  prober.Start();
  begin = NowMs();
  {
    CObjectList records(false);
    for (int k = 0; k < kImported; ++k) records.Add(MakeAuction(kAuctions + k, start));
    RequireDone(list.AddAuctions(0, nullptr, records, nullptr, 4096), "the add");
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
