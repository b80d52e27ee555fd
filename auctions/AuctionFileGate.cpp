#include "auctions/AuctionFileGate.h"

#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "base/LockOrder.h"
#include "base/SyncObjects.h"
#include "base/UiLockWait.h"
#include "base/UiThread.h"

#include <algorithm>
#include <atomic>
#include <optional>

namespace {
// How long one sleep of a waiter lasts at most: a waiter is woken when the
// gate is handed to it; the slices let it look at its bound, the end of the
// program and its windows meanwhile.
constexpr DWORD kSliceMs = 20;

std::atomic<DWORD> g_uiWaitMs{CAuctionFileGate::kUiWaitMs};

// Whether a wait that has waited so long has reached its bound (INFINITE:
// none).
bool BoundReached(DWORD waited, DWORD timeoutMs) {
  return timeoutMs != INFINITE && waited >= timeoutMs;
}

// The next sleep of a wait that has waited so long: a slice, or what is
// left of its bound when that is less.
DWORD NextSlice(DWORD waited, DWORD timeoutMs) {
  return timeoutMs != INFINITE && timeoutMs - waited < kSliceMs ? timeoutMs - waited : kSliceMs;
}

// How many waits for the gate this thread is inside (a sent message's
// handler runs inside the wait that lets it through).
thread_local int t_gateWaits = 0;

// Whether this thread may wait for the gate at all: not from inside a wait
// of its own, which would then wait for itself (its own place in the queue
// is ahead) or nest one bounded wait inside another.
bool MayWait() {
  return t_gateWaits == 0 && !(IsRegisteredUiThread() && IsInsideUiWait());
}
}  // namespace

// One thread waiting its turn; lives on the waiting thread's stack.
struct CAuctionFileGate::Waiter {
  DWORD Thread = 0;
  std::string Who;
  bool IsSwitch = false;
  bool Granted = false;  // set by the leave that handed it the gate
  HANDLE Wake = nullptr;
};

DWORD CAuctionFileGate::UiWaitMs() {
  return g_uiWaitMs.load();
}

void CAuctionFileGate::SetUiWaitMs(DWORD ms) {
  g_uiWaitMs.store(ms);
}

CAuctionFileGateRole g_auctionFileGate;

CAuctionFileGate::CAuctionFileGate() = default;

CAuctionFileGate::~CAuctionFileGate() = default;

void CAuctionFileGate::Tell(Step step, const std::string& who) const {
  if (m_order) m_order(step, who.c_str());
}

void CAuctionFileGate::Grant(DWORD thread, const std::string& who) {
  m_owner = thread;
  m_depth = 1;
  m_holder = who;
  Tell(Step::kEntered, who);
}

bool CAuctionFileGate::Enter(const char* who, DWORD timeoutMs) {
  return Wait(who, false, timeoutMs, nullptr);
}

bool CAuctionFileGate::Close(const char* who, DWORD timeoutMs) {
  return Wait(who, true, timeoutMs, nullptr);
}

bool CAuctionFileGate::Wait(const char* who, bool isSwitch, DWORD timeoutMs,
                            const std::function<bool()>& stillWaiting) {
  return Take(who, isSwitch, false, timeoutMs, stillWaiting);
}

bool CAuctionFileGate::CloseAtSessionEnd(const char* who, DWORD timeoutMs) {
  return Take(who, true, true, timeoutMs, nullptr);
}

bool CAuctionFileGate::Take(const char* who, bool isSwitch, bool atSessionEnd, DWORD timeoutMs,
                            const std::function<bool()>& stillWaiting) {
  const DWORD self = ::GetCurrentThreadId();
  const std::string name = who != nullptr ? who : "";
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner == self) {
      ++m_depth;
      return true;
    }
  }
  CheckGateWait(who);
  // The thread's own wait holds a place ahead of it: that place is used.
  if (atSessionEnd && t_gateWaits > 0) return TakeWithOwnWaiter(name, timeoutMs);
  const bool mayWait = atSessionEnd || MayWait();
  Waiter waiter;
  bool refused = false;
  std::string holder;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner == 0 && m_queue.empty()) {
      Tell(Step::kAsked, name);
      Grant(self, name);
    } else if (timeoutMs == 0 || !mayWait) {
      refused = timeoutMs != 0;
      holder = m_holder;
      if (!refused) return false;
    } else {
      waiter.Thread = self;
      waiter.Who = name;
      waiter.IsSwitch = isSwitch;
      waiter.Wake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
      m_queue.push_back(&waiter);
      if (isSwitch) ++m_switches;
      Tell(Step::kAsked, name);
    }
  }
  if (refused) {
    LogEvent(
        kLogErrors, 0, nullptr, -1, 0, 0,
        "%s asked for the auction file inside a wait of its thread (%s): not done, as it would wait inside "
        "that wait",
        name.c_str(), holder.empty() ? "others wait for it" : ("held by " + holder).c_str());
    return false;
  }
  if (waiter.Thread != 0) {
    ++t_gateWaits;
    const bool had = WaitInTurn(waiter, timeoutMs, stillWaiting);
    --t_gateWaits;
    if (waiter.Wake != nullptr) ::CloseHandle(waiter.Wake);
    if (!had) return false;
  }
  if (m_entered) m_entered(name.c_str());
  return true;
}

bool CAuctionFileGate::WaitInTurn(Waiter& waiter, DWORD timeoutMs,
                                  const std::function<bool()>& stillWaiting) {
  // The windows' thread paints meanwhile and answers what is sent to it,
  // nothing else.
  std::optional<CUiThreadWait> windows;
  if (IsRegisteredUiThread()) windows.emplace("the auction file");
  const DWORD start = ::GetTickCount();
  DWORD nextLook = kWaitMs;
  bool giveUp = false;
  for (;;) {
    DWORD waited = 0;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // Handed over while it was giving up: it holds the gate now.
      if (waiter.Granted) return true;
      waited = ::GetTickCount() - start;
      if (giveUp || BoundReached(waited, timeoutMs)) {
        m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &waiter));
        if (waiter.IsSwitch) --m_switches;
        Tell(Step::kGaveUp, waiter.Who);
        return false;
      }
    }
    if (stillWaiting && waited >= nextLook) {
      nextLook += kWaitMs;
      if (!stillWaiting()) {
        giveUp = true;
        continue;
      }
    }
    // A quit posted to the windows' thread ends its wait.
    if (!WaitPumping(waiter.Wake, NextSlice(waited, timeoutMs))) giveUp = true;
  }
}

bool CAuctionFileGate::TakeWithOwnWaiter(const std::string& who, DWORD timeoutMs) {
  const DWORD self = ::GetCurrentThreadId();
  // The waiter lives on the stack of the wait this runs inside: it stays
  // until this returns.
  Waiter* own = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner == self) {
      ++m_depth;
      return true;
    }
    for (Waiter* waiter : m_queue)
      if (waiter->Thread == self) own = waiter;
    if (own != nullptr) Tell(Step::kAsked, who);
  }
  if (own == nullptr) return false;
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
           "%s waits for the auction file inside the wait of %s, in its place in the queue", who.c_str(),
           own->Who.c_str());
  const DWORD start = ::GetTickCount();
  for (;;) {
    DWORD waited = 0;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // Handed to the wait this runs inside: held with it, which finds the
      // gate had once this is done.
      if (own->Granted) {
        ++m_depth;
        return true;
      }
      waited = ::GetTickCount() - start;
      if (BoundReached(waited, timeoutMs)) {
        Tell(Step::kGaveUp, who);
        return false;
      }
    }
    // A quit posted meanwhile does not end this wait: the process ends right
    // after it anyway, and only the save keeps what changed.
    const DWORD slice = NextSlice(waited, timeoutMs);
    if (!WaitPumping(own->Wake, slice)) ::WaitForSingleObject(own->Wake, slice);
  }
}

void CAuctionFileGate::Leave() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_owner != ::GetCurrentThreadId()) return;
  if (--m_depth > 0) return;
  m_owner = 0;
  m_holder.clear();
  if (m_queue.empty()) return;
  // Handed on here, so that the one leaving cannot take it back first.
  Waiter* next = m_queue.front();
  m_queue.pop_front();
  if (next->IsSwitch) --m_switches;
  next->Granted = true;
  Grant(next->Thread, next->Who);
  ::SetEvent(next->Wake);
}

bool CAuctionFileGate::IsHeldByThisThread() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_owner == ::GetCurrentThreadId();
}

std::string CAuctionFileGate::Holder() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_holder;
}

int CAuctionFileGate::WaitingSwitches() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_switches;
}

CAuctionFileGate& GetAuctionFileGate() {
  static CAuctionFileGate gate;
  return gate;
}

namespace {
void LogStillWaiting(const char* who, const char* what) {
  const std::string holder = GetAuctionFileGate().Holder();
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s has waited %lu ms for the auction file (%s); %s", who,
           static_cast<unsigned long>(CAuctionFileGate::kWaitMs),
           holder.empty() ? "it was busy" : ("held by " + holder).c_str(), what);
}
}  // namespace

namespace {
// Waits for the gate as a pass (isSwitch false) or a switch: on the UI
// thread up to UiWaitMs, or with kUntilFree until it is had, the program
// ends or its loop is told to quit; elsewhere a pass until the program
// ends, a switch for attempts x kWaitMs, each kWaitMs logged. busyWith gets
// who held the gate when it was not had.
bool WaitForGate(const char* who, bool isSwitch, int attempts, GateWait wait, std::string& busyWith) {
  CAuctionFileGate& gate = GetAuctionFileGate();
  const bool ui = IsRegisteredUiThread();
  if (ui && wait != GateWait::kUntilFree) {
    const bool atSessionEnd = wait == GateWait::kAtSessionEnd;
    const bool mayWait = atSessionEnd || MayWait();
    if (atSessionEnd ? gate.CloseAtSessionEnd(who, CAuctionFileGate::UiWaitMs())
                     : gate.Wait(who, isSwitch, CAuctionFileGate::UiWaitMs(), nullptr))
      return true;
    busyWith = gate.Holder();
    // One inside a wait already said why it did not wait.
    if (mayWait)
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "%s waited %lu ms for the auction file (%s); it was not done", who,
               static_cast<unsigned long>(CAuctionFileGate::UiWaitMs()),
               busyWith.empty() ? "it was busy" : ("held by " + busyWith).c_str());
    return false;
  }
  const bool untilFree = ui || !isSwitch;
  const DWORD bound = untilFree ? INFINITE : static_cast<DWORD>(attempts) * CAuctionFileGate::kWaitMs;
  int steps = 0;
  bool ended = false;
  const bool had = gate.Wait(who, isSwitch, bound, [&] {
    if (WaitForProgramExit(0) || (ui && QuitPosted())) {
      ended = true;
      return false;
    }
    // The last step is told below, as it gives up.
    if (untilFree || ++steps < attempts) LogStillWaiting(who, "waiting again");
    return true;
  });
  if (had) return true;
  busyWith = gate.Holder();
  if (ended)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "%s did not get the auction file before the program ended: its change was not made", who);
  else if (MayWait())
    LogStillWaiting(who, "giving up");
  return false;
}
}  // namespace

CAuctionFilePass::CAuctionFilePass(const char* who, GateWait wait) {
  m_held = WaitForGate(who, false, 0, wait, m_busyWith);
}

CAuctionFilePass::~CAuctionFilePass() {
  if (m_held) GetAuctionFileGate().Leave();
}

CAuctionFileSwitch::CAuctionFileSwitch(const char* who, int attempts, GateWait wait) {
  m_held = WaitForGate(who, true, attempts, wait, m_busyWith);
}

CAuctionFileSwitch::~CAuctionFileSwitch() {
  if (m_held) GetAuctionFileGate().Leave();
}

std::string DescribeGateBusy(const std::string& holder) {
  return holder.empty() ? "the auction file is busy" : "the auction file is in use by " + holder;
}

CAuctionFileTry::CAuctionFileTry() : m_held(GetAuctionFileGate().Enter("the housekeeping thread", 0)) {}

CAuctionFileTry::~CAuctionFileTry() {
  if (m_held) GetAuctionFileGate().Leave();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CAuctionFileGate", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "CAuctionFileGate", "m_entered", GetAuctionFileGate().EnteredSeam(),
                LinkSource::kDefault, "a test seam that sees each pass enter; empty in the program");
  TW_HOOK_NAMED(census, "CAuctionFileGate", "m_order", GetAuctionFileGate().OrderSeam(), LinkSource::kDefault,
                "a test seam that sees the order of the asks and entries; empty in the program");
});
}  // namespace
