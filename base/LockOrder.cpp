#include "base/LockOrder.h"

#include <atomic>

#include "base/HookCensus.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"

namespace {
std::atomic<LockOrderHandler> g_handler{nullptr};
std::atomic<bool> g_fileWrites{false};

// This thread's takes per lock number (index 1..5), counted for the locks
// of one generation: new lock objects start every count at 0.
std::atomic<unsigned> g_generation{1};
thread_local int t_held[6] = {};
thread_local unsigned t_generation = 0;

int* Held() {
  const unsigned generation = g_generation.load();
  if (t_generation != generation) {
    for (int& count : t_held) count = 0;
    t_generation = generation;
  }
  return t_held;
}

int Index(int n) {
  return n >= kLockData && n <= kLockSettings ? n : kLockData;
}

// The place of each lock in the order: a thread may wait for a lock only
// while it holds none of a higher place.
int Place(int n) {
  switch (Index(n)) {
    case kLockSettings: return 0;
    case kLockRequestQueue: return 1;
    case kLockData: return 2;
    case kLockAlerts: return 3;
    default: return 4;  // the event log
  }
}

void Report(const char* text) {
  if (LockOrderHandler handler = g_handler.load()) handler(text);
}
}  // namespace

void SetLockOrderHandler(LockOrderHandler handler, bool fileWrites) {
  g_fileWrites.store(handler != nullptr && fileWrites);
  g_handler.store(handler);
}

LockOrderHandler GetLockOrderHandler() {
  return g_handler.load();
}

bool GetLockOrderFileWrites() {
  return g_fileWrites.load();
}

void ForgetHeldLocks() {
  g_generation.fetch_add(1);
}

void CheckLockOrder(int n) {
  if (g_handler.load() == nullptr) return;
  const int* counts = Held();
  const int wanted = Index(n);
  // Taking a lock again that this thread holds never waits.
  if (counts[wanted] > 0) return;
  for (int held = kLockData; held <= kLockSettings; ++held) {
    if (counts[held] == 0 || Place(held) <= Place(wanted)) continue;
    char text[160];
    SafeFormat(text, sizeof(text), "lock #%d is waited for while lock #%d is held (the order forbids it)",
               wanted, held);
    Report(text);
  }
}

void NoteLockTaken(int n) {
  ++Held()[Index(n)];
}

void NoteLockGiven(int n) {
  int& count = Held()[Index(n)];
  if (count > 0) --count;
}

void CheckGateWait(const char* who) {
  if (g_handler.load() == nullptr) return;
  const int* counts = Held();
  for (int held = kLockData; held <= kLockSettings; ++held) {
    if (counts[held] == 0) continue;
    char text[200];
    SafeFormat(text, sizeof(text), "the auction file's gate is waited for (%s) while lock #%d is held",
               who != nullptr ? who : "", held);
    Report(text);
  }
}

void CheckFileWrite(const char* path) {
  if (!g_fileWrites.load() || g_handler.load() == nullptr) return;
  const int* counts = Held();
  for (int held = kLockData; held <= kLockSettings; ++held) {
    if (counts[held] == 0) continue;
    char text[MAX_PATH + 96];
    SafeFormat(text, sizeof(text), "%s is written while lock #%d is held", path != nullptr ? path : "", held);
    Report(text);
  }
}

int HeldLockCount(int n) {
  return Held()[Index(n)];
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("LockOrder", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "LockOrder", "g_handler", g_handler.load(), LinkSource::kDefault,
                "the test build's report of a lock taken out of order; empty in the program");
});
}  // namespace
