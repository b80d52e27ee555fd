#include "app/program/TestStartSeams.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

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

// Another thread takes what take takes, keeps it holdMs (bounded) and lets
// it go: 1 once it holds it, 0 when this is no test start or it was not had.
LRESULT HoldOnAnotherThread(WPARAM holdMs, const char* what, std::function<bool()> take,
                            std::function<void()> letGo) {
  if (!TestRoutingAllowed()) return 0;
  const DWORD ms = Bounded(holdMs);
  auto hold = std::make_shared<Hold>();
  if (hold->taken == nullptr) return 0;
  std::thread([hold, ms, what, take = std::move(take), letGo = std::move(letGo)] {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Test start: %s to be held for %lu ms", what,
             static_cast<unsigned long>(ms));
    hold->held = take();
    ::SetEvent(hold->taken);
    if (!hold->held) return;
    ::Sleep(ms);
    letGo();
  }).detach();
  return ::WaitForSingleObject(hold->taken, kTakeWaitMs) == WAIT_OBJECT_0 && hold->held ? 1 : 0;
}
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
  // Set just before the holder lets go, while it still holds the lock: a
  // test that finds it clear after an answer knows the answer came first.
  static const HANDLE letGo = ::CreateEventA(nullptr, TRUE, FALSE, HoldLetGoEventName().c_str());
  if (letGo != nullptr) ::ResetEvent(letGo);
  return HoldOnAnotherThread(
      holdMs, "lock #1", [] { return AcquireLock(kLockData) != 0; },
      [] {
        if (letGo != nullptr) ::SetEvent(letGo);
        ReleaseLock(kLockData);
      });
}

UINT GetHoldAuctionFileMessage() {
  return g_holdFileMessage;
}

LRESULT HoldAuctionFileForTest(WPARAM holdMs) {
  return HoldOnAnotherThread(
      holdMs, "the auction file",
      [] { return GetAuctionFileGate().Enter("the test start's hold", CAuctionFileGate::kWaitMs); },
      [] { GetAuctionFileGate().Leave(); });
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
