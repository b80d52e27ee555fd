#include "engine/http/TransferShare.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/http/TransferMarks.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
// What the waits cost, per kind of data. A lock taken at once costs one
// try; only a wait reads the clock.
struct WaitCounters {
  std::atomic<long long> count{0};
  std::atomic<long long> totalUs{0};
  std::atomic<long long> maxUs{0};
};

// One lock per kind of data libcurl asks for. They outlive every share
// (a retired share's handles may still use them).
std::mutex g_dataLocks[CURL_LOCK_DATA_LAST];
WaitCounters g_waits[CURL_LOCK_DATA_LAST];

// Guards the share's making, retiring and cleaning (not libcurl's use of
// it).
std::mutex g_shareMutex;
CURLSH* g_share = nullptr;
std::vector<CURLSH*> g_retired;  // still used by a handle when retired
std::atomic<unsigned> g_generation{1};
bool g_failureLogged = false;
bool g_simulateFailure = false;

thread_local long long t_waitUs = 0;

void CountWait(WaitCounters& counters, long long us) {
  counters.count.fetch_add(1);
  counters.totalUs.fetch_add(us);
  long long seen = counters.maxUs.load();
  while (us > seen && !counters.maxUs.compare_exchange_weak(seen, us)) {}
  t_waitUs += us;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
  if (data < 0 || data >= CURL_LOCK_DATA_LAST) return;
  if (g_dataLocks[data].try_lock()) return;
  const long long from = TransferMarks::NowUs();
  g_dataLocks[data].lock();
  CountWait(g_waits[data], TransferMarks::NowUs() - from);
}

void UnlockShare(CURL*, curl_lock_data data, void*) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) g_dataLocks[data].unlock();
}

CURLSH* MakeShare() {
  CURLSH* share = curl_share_init();
  if (!share) return nullptr;
  bool ok = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
  if (ok) return share;
  curl_share_cleanup(share);
  return nullptr;
}

// Cleans up the retired shares that no handle uses any more; under
// g_shareMutex.
void CleanRetired() {
  for (size_t i = 0; i < g_retired.size();) {
    if (curl_share_cleanup(g_retired[i]) == CURLSHE_OK)
      g_retired.erase(g_retired.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

const curl_lock_data kHeldData[] = {CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS};
}  // namespace

namespace TransferShare {

bool Attach(CURL* handle) {
  CURLSH* made = nullptr;
  bool logFailure = false;
  {
    std::lock_guard<std::mutex> lock(g_shareMutex);
    if (!g_share && !g_simulateFailure) g_share = MakeShare();
    made = g_simulateFailure ? nullptr : g_share;
    if (!made && !g_failureLogged) logFailure = g_failureLogged = true;
  }
  if (logFailure)
    LogEventText(kLogSystem, 0, nullptr, -1, 0, 0,
                 "TLS sessions are not shared between transfers: the shared session cache could not be made");
  return made && curl_easy_setopt(handle, CURLOPT_SHARE, made) == CURLE_OK;
}

unsigned Generation() {
  return g_generation.load();
}

void Close() {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  g_generation.fetch_add(1);
  if (g_share) g_retired.push_back(g_share);
  g_share = nullptr;
  CleanRetired();
}

void SimulateFailure(bool fail) {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  g_simulateFailure = fail;
  g_failureLogged = false;
}

void HoldLocks() {
  for (curl_lock_data data : kHeldData) g_dataLocks[data].lock();
}

void ReleaseLocks() {
  for (curl_lock_data data : kHeldData) g_dataLocks[data].unlock();
}

LockWaits Waits(int data) {
  LockWaits waits;
  if (data < 0 || data >= CURL_LOCK_DATA_LAST) return waits;
  const WaitCounters& counters = g_waits[data];
  waits.count = counters.count.load();
  waits.totalUs = counters.totalUs.load();
  waits.maxUs = counters.maxUs.load();
  return waits;
}

long long ThreadWaitUs() {
  return t_waitUs;
}

}  // namespace TransferShare
