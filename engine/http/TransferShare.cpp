#include "engine/http/TransferShare.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>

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

struct Share {
  // One lock per kind of data libcurl asks for; the share holds only
  // connections, TLS sessions and DNS answers.
  std::mutex dataLocks[CURL_LOCK_DATA_LAST];
  WaitCounters waits[CURL_LOCK_DATA_LAST];
  CURLSH* handle = nullptr;    // under g_shareMutex
  bool failureLogged = false;  // under g_shareMutex
};

Share g_shares[2];
const char* const kFailureLines[2] = {
    "Connections are not kept between transfers: the shared connection cache could not be made",
    "Connections are not kept between bid transfers: the bids' connection cache could not be made",
};

// Guards the shares' making and closing (not libcurl's use of them).
std::mutex g_shareMutex;
bool g_simulateFailure = false;

thread_local long long t_waitUs = 0;

int IndexOf(TransferShare::Owner owner) {
  return owner == TransferShare::Owner::Bids ? 1 : 0;
}

Share& ShareOf(TransferShare::Owner owner) {
  return g_shares[IndexOf(owner)];
}

void CountWait(WaitCounters& counters, long long us) {
  counters.count.fetch_add(1);
  counters.totalUs.fetch_add(us);
  long long seen = counters.maxUs.load();
  while (us > seen && !counters.maxUs.compare_exchange_weak(seen, us)) {}
  t_waitUs += us;
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  if (data < 0 || data >= CURL_LOCK_DATA_LAST) return;
  Share* share = static_cast<Share*>(user);
  if (share->dataLocks[data].try_lock()) return;
  const long long from = TransferMarks::NowUs();
  share->dataLocks[data].lock();
  CountWait(share->waits[data], TransferMarks::NowUs() - from);
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
  if (data >= 0 && data < CURL_LOCK_DATA_LAST) static_cast<Share*>(user)->dataLocks[data].unlock();
}

CURLSH* MakeShare(Share* owner) {
  CURLSH* share = curl_share_init();
  if (!share) return nullptr;
  bool ok = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_USERDATA, owner) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK &&
            curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK;
  if (ok) return share;
  curl_share_cleanup(share);
  return nullptr;
}

// The connection cache first: libcurl takes the DNS and TLS-session locks
// while it holds that one (closing a connection lets go of its DNS entry),
// never the other way round.
const curl_lock_data kHeldData[] = {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS};
}  // namespace

namespace TransferShare {

bool Attach(CURL* handle, Owner owner) {
  Share& share = ShareOf(owner);
  CURLSH* made = nullptr;
  bool logFailure = false;
  {
    std::lock_guard<std::mutex> lock(g_shareMutex);
    if (!share.handle && !g_simulateFailure) share.handle = MakeShare(&share);
    made = g_simulateFailure ? nullptr : share.handle;
    if (!made && !share.failureLogged) logFailure = share.failureLogged = true;
  }
  if (logFailure) LogEventText(kLogSystem, 0, nullptr, -1, 0, 0, kFailureLines[IndexOf(owner)]);
  return made && curl_easy_setopt(handle, CURLOPT_SHARE, made) == CURLE_OK;
}

void Close() {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  for (Share& share : g_shares)
    if (share.handle && curl_share_cleanup(share.handle) == CURLSHE_OK) share.handle = nullptr;
}

void SimulateFailure(bool fail) {
  std::lock_guard<std::mutex> lock(g_shareMutex);
  g_simulateFailure = fail;
  for (Share& share : g_shares) share.failureLogged = false;
}

void HoldLocks(Owner owner) {
  Share& share = ShareOf(owner);
  for (curl_lock_data data : kHeldData) share.dataLocks[data].lock();
}

void ReleaseLocks(Owner owner) {
  Share& share = ShareOf(owner);
  for (curl_lock_data data : kHeldData) share.dataLocks[data].unlock();
}

LockWaits Waits(Owner owner, int data) {
  LockWaits waits;
  if (data < 0 || data >= CURL_LOCK_DATA_LAST) return waits;
  const WaitCounters& counters = ShareOf(owner).waits[data];
  waits.count = counters.count.load();
  waits.totalUs = counters.totalUs.load();
  waits.maxUs = counters.maxUs.load();
  return waits;
}

long long ThreadWaitUs() {
  return t_waitUs;
}

}  // namespace TransferShare
