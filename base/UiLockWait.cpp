#include "base/UiLockWait.h"

#include "base/EventLog.h"
#include "base/SyncObjects.h"
#include "base/UiThread.h"

namespace {
// One slice of the wait: short enough that a window repaints at once.
constexpr DWORD kSliceMs = 30;
// At most this many paint messages a round, so that a window that does not
// take its update region cannot hold the wait.
constexpr int kMessagesPerRound = 64;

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

CUiThreadWait::CUiThreadWait(const char* what) : m_what(what), m_opened(ModalsOpenedInsideWaits()) {}

CUiThreadWait::~CUiThreadWait() {
  const int opened = ModalsOpenedInsideWaits() - m_opened;
  if (opened > 0)
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "%d window(s) opened inside the wait for %s, the last %s: nothing may open there", opened,
             m_what != nullptr ? m_what : "a lock", LastModalOpenedInsideWait().c_str());
}

bool QuitPosted() {
  MSG message;
  return ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void LetWindowsRun() {
  // The peek handles the sent messages itself; only paint messages come out
  // of it: what is posted (commands, timers, input, notices) stays queued.
  MSG message;
  for (int i = 0; i < kMessagesPerRound && ::PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT,
                                                          PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE);
       ++i)
    ::DispatchMessageA(&message);
}

bool WaitPumping(HANDLE handle, DWORD ms) {
  if (!IsRegisteredUiThread()) {
    WaitLettingSentThrough(handle, ms);
    return true;
  }
  if (QuitPosted()) return false;
  const DWORD count = handle != nullptr ? 1 : 0;
  const DWORD result = ::MsgWaitForMultipleObjects(count, &handle, FALSE, ms, QS_SENDMESSAGE | QS_PAINT);
  if (result == WAIT_OBJECT_0 + count) LetWindowsRun();
  return !QuitPosted();
}

int AcquireLockLettingWindowsRun(int n, DWORD boundMs) {
  if (AcquireLockWithin(n, 0)) return 1;
  const CUiThreadWait wait("a numbered lock");
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (WaitForProgramExit(0) || QuitPosted()) return 0;
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= boundMs) break;
    LetWindowsRun();
    const DWORD left = boundMs - spent;
    if (AcquireLockWithin(n, left < kSliceMs ? left : kSliceMs)) return 1;
  }
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "Lock #%d was not had within %lu ms (the window kept running)",
           n, static_cast<unsigned long>(boundMs));
  return 0;
}
