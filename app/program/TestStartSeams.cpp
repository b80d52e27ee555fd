#include "app/program/TestStartSeams.h"

#include <memory>
#include <string>
#include <thread>

#include "base/EventLog.h"
#include "base/SyncObjects.h"
#include "settings/TestRouting.h"

namespace {
const UINT g_holdLockMessage = ::RegisterWindowMessageA("Tarnwick.Test.HoldDataLock");
const UINT g_holdEndMessage = ::RegisterWindowMessageA("Tarnwick.Test.HoldEnd");
constexpr DWORD kLongestHoldMs = 60000;
// How long the sender waits for the holder to have the lock (which it asks
// for with the usual bound).
constexpr DWORD kTakeWaitMs = CSyncObjects::kLockWaitMs * 2;
DWORD g_endHoldMs = 0;

DWORD Bounded(WPARAM ms) {
  return static_cast<DWORD>(ms < kLongestHoldMs ? ms : kLongestHoldMs);
}

struct Hold {
  ~Hold() {
    if (taken != nullptr) ::CloseHandle(taken);
  }
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool held = false;
};
}  // namespace

std::string HoldLetGoEventName(DWORD processId) {
  return "Tarnwick.Test.HoldDataLock.LetGo." +
         std::to_string(processId != 0 ? processId : ::GetCurrentProcessId());
}

UINT GetHoldDataLockMessage() {
  return g_holdLockMessage;
}

LRESULT HoldDataLockForTest(WPARAM holdMs) {
  if (!TestRoutingAllowed()) return 0;
  const DWORD ms = Bounded(holdMs);
  auto hold = std::make_shared<Hold>();
  if (hold->taken == nullptr) return 0;
  // Set just before the holder lets go, while it still holds the lock: a
  // test that finds it clear after an answer knows the answer came first.
  static const HANDLE letGo = ::CreateEventA(nullptr, TRUE, FALSE, HoldLetGoEventName().c_str());
  if (letGo != nullptr) ::ResetEvent(letGo);
  std::thread([hold, ms] {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Test start: lock #1 to be held for %lu ms",
             static_cast<unsigned long>(ms));
    hold->held = AcquireLock(kLockData) != 0;
    ::SetEvent(hold->taken);
    if (!hold->held) return;
    ::Sleep(ms);
    if (letGo != nullptr) ::SetEvent(letGo);
    ReleaseLock(kLockData);
  }).detach();
  return ::WaitForSingleObject(hold->taken, kTakeWaitMs) == WAIT_OBJECT_0 && hold->held ? 1 : 0;
}

UINT GetHoldEndMessage() {
  return g_holdEndMessage;
}

LRESULT SetEndHoldForTest(WPARAM holdMs) {
  if (!TestRoutingAllowed()) return 0;
  g_endHoldMs = Bounded(holdMs);
  return 1;
}

void HoldEndForTest() {
  if (g_endHoldMs == 0) return;
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Test start: the end held for %lu ms",
           static_cast<unsigned long>(g_endHoldMs));
  ::Sleep(g_endHoldMs);
}
