#include "engine/workers/BidConnectionCheck.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::vector<BidConnectionCheck::Entry> g_entries;

// Tick differences stay right across the counter's wrap.
long Until(DWORD due, DWORD now) {
  return static_cast<long>(due - now);
}
}  // namespace

namespace BidConnectionCheck {

void Note(const std::string& itemNumber, const std::string& url, long long msUntilBid) {
  // Less than a second before the moment: too close to be worth a look.
  if (msUntilBid - kAheadMs < 1000) return;
  // Beyond a day the clock will have moved; the next pre-bid notes again.
  if (msUntilBid > 86400000LL) return;
  const DWORD due = ::GetTickCount() + static_cast<DWORD>(msUntilBid - kAheadMs);
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Entry& entry : g_entries)
    if (entry.itemNumber == itemNumber) {
      entry.url = url;
      entry.dueTick = due;
      return;
    }
  g_entries.push_back({itemNumber, url, due});
}

DWORD WaitLimit(DWORD limitMs) {
  const DWORD now = ::GetTickCount();
  std::lock_guard<std::mutex> lock(g_mutex);
  DWORD wait = limitMs;
  for (const Entry& entry : g_entries) {
    const long left = Until(entry.dueTick, now);
    const DWORD ms = left <= 0 ? 0 : static_cast<DWORD>(left);
    if (ms < wait) wait = ms;
  }
  return wait;
}

std::vector<Entry> TakeDue() {
  const DWORD now = ::GetTickCount();
  std::vector<Entry> due;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (size_t i = 0; i < g_entries.size();) {
    if (Until(g_entries[i].dueTick, now) <= 0) {
      due.push_back(g_entries[i]);
      g_entries.erase(g_entries.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return due;
}

void Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_entries.clear();
}

}  // namespace BidConnectionCheck
