// A minimal timing harness for the benchmark programs: runs a body a number
// of times and prints the best and mean wall-clock time of one run; and the
// set-ups several benchmarks share (the request queue on a simulated eBay
// clock, the lists of an auction file).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "auctions/AuctionAddResult.h"
#include "auctions/AuctionFileResult.h"
#include "auctions/AuctionFileStore.h"
#include "auctions/BidGroupListMembers.h"
#include "base/SyncObjects.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/RequestQueue.h"
#include "framework/Win.h"
#include "framework/Time.h"
#include "site/EbayClock.h"

inline double NowMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// A step a benchmark stands on (a save, a load, the emptying of the lists)
// that was not done would make its timings meaningless: it ends the program.
inline void RequireDone(const AuctionFileResult& result, const char* what) {
  // 1: a save with nothing to save, or a load that kept unreadable lines.
  if (result.Done() || result.Is(1)) return;
  std::fprintf(stderr, "%s was not done (%d): no timing is meaningful\n", what, result.Code());
  std::exit(1);
}
inline void RequireDone(const AuctionAddResult& result, const char* what) {
  if (result.Done()) return;
  std::fprintf(stderr, "%s was not done (%s): no timing is meaningful\n", what, result.Reason().c_str());
  std::exit(1);
}

// Prints "<name>: best X ms, mean Y ms over N runs" and returns the best time.
inline double RunBenchmark(const char* name, int runs, const std::function<void()>& body) {
  double best = 1e300, total = 0;
  for (int i = 0; i < runs; ++i) {
    double start = NowMs();
    body();
    double ms = NowMs() - start;
    total += ms;
    if (ms < best) best = ms;
  }
  std::printf("%s: best %.3f ms, mean %.3f ms over %d runs\n", name, best, total / runs, runs);
  std::fflush(stdout);
  return best;
}

// The sync objects under a name of this process's own, the auctions joined
// to the request queue (its held-back refreshes released), and the eBay
// clock reading now, in step with the computer's at start. now must outlive
// the benchmark. False when the sync objects could not be made.
inline bool StartBenchQueue(const CTime& start, const CTime& now) {
  const std::string scope = ".bench" + std::to_string(::GetCurrentProcessId());
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0) return false;
  LinkAuctionsWithRequestQueue();
  GetRequestQueue().ReleaseDeferredRequests();
  CEbayClock& clock = GetEbayClock();
  clock.SetNowSource([&now] { return now; });
  clock.SyncLocalTime = start;
  clock.SyncEbayTime = start;
  return true;
}

// An auction file's lists of the benchmark's own (the auctions owned) and
// the store that binds them, as the program binds the collection.
struct BenchAuctionLists {
  CObjectList main{true};
  CObjectList deleted{true};
  CBidGroupList groups;

  AuctionFileStore Store() {
    AuctionFileStore store;
    store.Auctions = &main;
    store.DeletedAuctions = &deleted;
    store.Groups = &BidGroupListMembers::Groups(groups);
    store.ClearAll = [this] {
      main.RemoveAll();
      deleted.RemoveAll();
      groups.RemoveAll();
      return 0;
    };
    store.AfterLoad = [this] { groups.OnOptionsLoaded(); };
    return store;
  }
};
