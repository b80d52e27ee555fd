#include "auctions/AuctionFileGate.h"

#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "base/LockOrder.h"
#include "base/SyncObjects.h"

namespace {
// How long one sleep of a waiter lasts at most: a leave wakes one waiter,
// the others look again after this.
constexpr DWORD kSliceMs = 20;

// Sleeps up to ms on handle, handling the messages other threads send to
// this one meanwhile.
void WaitLettingSentThrough(HANDLE handle, DWORD ms) {
  const DWORD result = ::MsgWaitForMultipleObjects(1, &handle, FALSE, ms, QS_SENDMESSAGE);
  if (result == WAIT_OBJECT_0 + 1) {
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}
}  // namespace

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
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // A pass waits while a switch waits; a switch only for the holder.
      if (m_owner == 0 && (isSwitch || m_switches == 0)) {
        m_owner = self;
        m_depth = 1;
        m_holder = who != nullptr ? who : "";
        if (counted) --m_switches;
        break;
      }
      const DWORD waited = ::GetTickCount() - start;
      if (waited >= timeoutMs) {
        if (counted) --m_switches;
        // A pass held back by this switch may go now.
        if (counted && m_switches == 0 && m_left != nullptr) ::SetEvent(m_left);
        return false;
      }
      if (isSwitch && !counted) {
        ++m_switches;
        counted = true;
      }
    }
    const DWORD left = timeoutMs - (::GetTickCount() - start);
    WaitLettingSentThrough(m_left, left < kSliceMs ? left : kSliceMs);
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

CAuctionFilePass::CAuctionFilePass(const char* who) {
  CAuctionFileGate& gate = GetAuctionFileGate();
  while (!(m_held = gate.Enter(who, CAuctionFileGate::kWaitMs))) {
    if (WaitForProgramExit(0)) {
      LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
               "%s did not get the auction file before the program ended: its change was not made", who);
      return;
    }
    LogStillWaiting(who, "waiting again");
  }
}

CAuctionFilePass::~CAuctionFilePass() {
  if (m_held) GetAuctionFileGate().Leave();
}

CAuctionFileSwitch::CAuctionFileSwitch(const char* who, int attempts) {
  CAuctionFileGate& gate = GetAuctionFileGate();
  for (int i = 0; i < attempts; ++i) {
    if ((m_held = gate.Close(who, CAuctionFileGate::kWaitMs))) return;
    LogStillWaiting(who, i + 1 < attempts ? "waiting again" : "giving up");
  }
}

CAuctionFileSwitch::~CAuctionFileSwitch() {
  if (m_held) GetAuctionFileGate().Leave();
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
