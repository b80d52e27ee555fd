/*
 * Records the UI thread's id in one atomic, so any thread can compare itself with it without a
 * lock. The check for UI-only reads formats a report naming the reading thread and the UI thread.
 * It hands the report to the lock-order handler when one is set; otherwise it logs the report once
 * per what, keeping the names already logged in a mutex-guarded set.
 */
#include "base/UiThread.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "framework/Win.h"
#include "base/EventLog.h"
#include "base/LockOrder.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"

namespace {
// 0 until a thread registers: Windows never gives a thread the id 0.
std::atomic<DWORD> g_uiThread{0};

// The whats already logged (the program's path only).
std::mutex g_loggedMutex;
std::set<std::string> g_logged;

// insert's second is true only when the name was not yet in the set, so each what is logged once
// however often it is breached.
bool FirstLogOf(const char* what) {
  std::lock_guard<std::mutex> hold(g_loggedMutex);
  return g_logged.insert(what).second;
}
}  // namespace

void RegisterUiThread() {
  g_uiThread.store(::GetCurrentThreadId());
}

bool IsUiThread() {
  const DWORD ui = g_uiThread.load();
  // A stored 0 means no thread has registered, and then every caller counts as the UI thread.
  return ui == 0 || ui == ::GetCurrentThreadId();
}

bool IsRegisteredUiThread() {
  const DWORD ui = g_uiThread.load();
  return ui != 0 && ui == ::GetCurrentThreadId();
}

bool CheckUiThreadRead(const char* what) {
  if (IsUiThread()) return true;
  // A null what is treated as the empty name, so it shares one log entry with "" and still
  // formats.
  if (what == nullptr) what = "";
  char text[256];
  SafeFormat(text, sizeof(text), "%s is read on thread %lu, not on the UI thread (%lu)", what,
             static_cast<unsigned long>(::GetCurrentThreadId()),
             static_cast<unsigned long>(g_uiThread.load()));
  if (LockOrderHandler handler = GetLockOrderHandler())
    handler(text);
  else if (FirstLogOf(what))
    LogEventText(kLogSystem, 0, nullptr, -1, 0, 0, text);
  return false;
}
