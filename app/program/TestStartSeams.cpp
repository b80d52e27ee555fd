#include "app/program/TestStartSeams.h"

#include <memory>
#include <thread>

#include "auctions/AuctionFileGate.h"
#include "base/EventLog.h"
#include "base/SyncObjects.h"
#include "settings/TestRouting.h"

namespace {
const UINT g_holdLockMessage = ::RegisterWindowMessageA("Tarnwick.Test.HoldDataLock");
const UINT g_holdEndMessage = ::RegisterWindowMessageA("Tarnwick.Test.HoldEnd");
const UINT g_holdFileMessage = ::RegisterWindowMessageA("Tarnwick.Test.HoldAuctionFile");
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

UINT GetHoldDataLockMessage() {
  return g_holdLockMessage;
}

LRESULT HoldDataLockForTest(WPARAM holdMs) {
  if (!TestRoutingAllowed()) return 0;
  const DWORD ms = Bounded(holdMs);
  auto hold = std::make_shared<Hold>();
  if (hold->taken == nullptr) return 0;
  std::thread([hold, ms] {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Test start: lock #1 to be held for %lu ms",
             static_cast<unsigned long>(ms));
    hold->held = AcquireLock(kLockData) != 0;
    ::SetEvent(hold->taken);
    if (!hold->held) return;
    ::Sleep(ms);
    ReleaseLock(kLockData);
  }).detach();
  return ::WaitForSingleObject(hold->taken, kTakeWaitMs) == WAIT_OBJECT_0 && hold->held ? 1 : 0;
}

UINT GetHoldAuctionFileMessage() {
  return g_holdFileMessage;
}

LRESULT HoldAuctionFileForTest(WPARAM holdMs) {
  if (!TestRoutingAllowed()) return 0;
  const DWORD ms = Bounded(holdMs);
  auto hold = std::make_shared<Hold>();
  if (hold->taken == nullptr) return 0;
  std::thread([hold, ms] {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Test start: the auction file to be held for %lu ms",
             static_cast<unsigned long>(ms));
    CAuctionFileGate& gate = GetAuctionFileGate();
    hold->held = gate.Enter("the test start's hold", CAuctionFileGate::kWaitMs);
    ::SetEvent(hold->taken);
    if (!hold->held) return;
    ::Sleep(ms);
    gate.Leave();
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
