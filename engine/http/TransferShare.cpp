#include "engine/http/TransferShare.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "engine/http/TransferMarks.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
// One lock per kind of data libcurl asks for; the share holds only
// connections, TLS sessions and DNS answers.
std::mutex g_dataLocks[CURL_LOCK_DATA_LAST];

// Guards the share's making and closing (not libcurl's use of it).
std::mutex g_shareMutex;
CURLSH* g_share = nullptr;
bool g_simulateFailure = false;
bool g_failureLogged = false;

// What the waits cost, per kind of data and per thread. A lock taken at
// once costs one try; only a wait reads the clock.
struct WaitCounters {
  std::atomic<long long> count{0};
  std::atomic<long long> totalUs{0};
  std::atomic<long long> maxUs{0};
};
WaitCounters g_waits[CURL_LOCK_DATA_LAST];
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
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
  if (ok) return share;
  curl_share_cleanup(share);
  return nullptr;
}
}  // namespace

namespace TransferShare {

bool Attach(CURL* handle) {
  CURLSH* share = nullptr;
  bool logFailure = false;
  {
    std::lock_guard<std::mutex> lock(g_shareMutex);
    if (!g_share && !g_simulateFailure) g_share = MakeShare();
    share = g_simulateFailure ? nullptr : g_share;
    if (!share && !g_failureLogged) logFailure = g_failureLogged = true;
  }
  if (logFailure)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "Connections are not kept between transfers: the shared connection cache could not be made");
  return share && curl_easy_setopt(handle, CURLOPT_SHARE, share) == CURLE_OK;
}

void Close() {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  if (g_share && curl_share_cleanup(g_share) == CURLSHE_OK) g_share = nullptr;
}

void SimulateFailure(bool fail) {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  g_simulateFailure = fail;
  g_failureLogged = false;
}

LockWaits Waits(int data) {
  LockWaits waits;
  if (data < 0 || data >= CURL_LOCK_DATA_LAST) return waits;
  waits.count = g_waits[data].count.load();
  waits.totalUs = g_waits[data].totalUs.load();
  waits.maxUs = g_waits[data].maxUs.load();
  return waits;
}

long long ThreadWaitUs() {
  return t_waitUs;
}

}  // namespace TransferShare
