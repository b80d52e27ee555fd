#include "auctions/AuctionFileGate.h"

#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "base/LockOrder.h"
#include "base/SyncObjects.h"
#include "base/UiLockWait.h"
#include "base/UiThread.h"

#include <atomic>

namespace {
// How long one sleep of a waiter lasts at most: a leave wakes one waiter,
// the others look again after this.
constexpr DWORD kSliceMs = 20;

std::atomic<DWORD> g_uiWaitMs{CAuctionFileGate::kUiWaitMs};

// The switches of this thread that wait to close the gate. A pass of the
// same thread (a posted message handled while the switch waits) goes ahead
// of them: it would otherwise wait for a switch that waits for it.
thread_local int t_switchesWaiting = 0;

// Sleeps up to ms on handle, handling the messages other threads send to
// this one meanwhile.
void WaitLettingSentThrough(HANDLE handle, DWORD ms) {
  const DWORD count = handle != nullptr ? 1 : 0;
  const DWORD result = ::MsgWaitForMultipleObjects(count, &handle, FALSE, ms, QS_SENDMESSAGE);
  if (result == WAIT_OBJECT_0 + count) {
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
}  // namespace

bool WaitPumping(HANDLE handle, DWORD ms) {
  if (!IsRegisteredUiThread()) {
    WaitLettingSentThrough(handle, ms);
    return true;
  }
  if (QuitPosted()) return false;
  const DWORD count = handle != nullptr ? 1 : 0;
  const DWORD result = ::MsgWaitForMultipleObjects(count, &handle, FALSE, ms,
                                                   QS_SENDMESSAGE | QS_POSTMESSAGE | QS_PAINT | QS_TIMER);
  if (result == WAIT_OBJECT_0 + count) LetWindowsRun(UiWaitLets::kPostedMessages);
  return !QuitPosted();
}

DWORD CAuctionFileGate::UiWaitMs() {
  return g_uiWaitMs.load();
}

void CAuctionFileGate::SetUiWaitMs(DWORD ms) {
  g_uiWaitMs.store(ms);
}

CAuctionFileGateRole g_auctionFileGate;

CAuctionFileGate::CAuctionFileGate() : m_left(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CAuctionFileGate::~CAuctionFileGate() {
  if (m_left != nullptr) ::CloseHandle(m_left);
}

bool CAuctionFileGate::Take(const char* who, DWORD timeoutMs, bool isSwitch) {
  const DWORD self = ::GetCurrentThreadId();
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_owner == self) {
      ++m_depth;
      return true;
    }
  }
  CheckGateWait(who);
  const DWORD start = ::GetTickCount();
  bool counted = false;
  bool quit = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // A pass waits while a switch waits; a switch only for the holder.
      if (m_owner == 0 && (isSwitch || m_switches <= t_switchesWaiting)) {
        m_owner = self;
        m_depth = 1;
        m_holder = who != nullptr ? who : "";
        if (counted) {
          --m_switches;
          --t_switchesWaiting;
        }
        break;
      }
      const DWORD waited = ::GetTickCount() - start;
      if (waited >= timeoutMs || quit) {
        if (counted) {
          --m_switches;
          --t_switchesWaiting;
        }
        // A pass held back by this switch may go now.
        if (counted && m_switches == 0 && m_left != nullptr) ::SetEvent(m_left);
        return false;
      }
      if (isSwitch && !counted) {
        ++m_switches;
        ++t_switchesWaiting;
        counted = true;
      }
    }
    const DWORD waited = ::GetTickCount() - start;
    const DWORD left = waited < timeoutMs ? timeoutMs - waited : 0;
    // The UI thread keeps its windows alive; a posted quit ends the wait.
    quit = !WaitPumping(m_left, left < kSliceMs ? left : kSliceMs);
  }
  if (m_entered) m_entered(who != nullptr ? who : "");
  return true;
}

bool CAuctionFileGate::Enter(const char* who, DWORD timeoutMs) {
  return Take(who, timeoutMs, false);
}

bool CAuctionFileGate::Close(const char* who, DWORD timeoutMs) {
  return Take(who, timeoutMs, true);
}

void CAuctionFileGate::Leave() {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_owner != ::GetCurrentThreadId()) return;
  if (--m_depth > 0) return;
  m_owner = 0;
  m_holder.clear();
  if (m_left != nullptr) ::SetEvent(m_left);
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
// ends or its loop is told to quit; elsewhere in steps of kWaitMs, a pass
// until the program ends, a switch for attempts steps. Each step is logged.
// busyWith gets who held the gate when it was not had.
bool WaitForGate(const char* who, bool isSwitch, int attempts, GateWait wait, std::string& busyWith) {
  CAuctionFileGate& gate = GetAuctionFileGate();
  const auto take = [&](DWORD ms) { return isSwitch ? gate.Close(who, ms) : gate.Enter(who, ms); };
  const bool ui = IsRegisteredUiThread();
  if (ui && wait == GateWait::kBounded) {
    if (take(CAuctionFileGate::UiWaitMs())) return true;
    busyWith = gate.Holder();
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s waited %lu ms for the auction file (%s); it was not done",
             who, static_cast<unsigned long>(CAuctionFileGate::UiWaitMs()),
             busyWith.empty() ? "it was busy" : ("held by " + busyWith).c_str());
    return false;
  }
  const bool untilFree = ui || !isSwitch;
  for (int i = 0; untilFree || i < attempts; ++i) {
    if (take(CAuctionFileGate::kWaitMs)) return true;
    busyWith = gate.Holder();
    if (WaitForProgramExit(0) || (ui && QuitPosted())) {
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "%s did not get the auction file before the program ended: its change was not made", who);
      return false;
    }
    LogStillWaiting(who, untilFree || i + 1 < attempts ? "waiting again" : "giving up");
  }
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
});
}  // namespace
