#include "base/UiLockWait.h"

#include "base/EventLog.h"
#include "base/LockOrder.h"
#include "base/SafeText.h"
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

CUiLongWork::CUiLongWork(const char* what)
    : m_what(what != nullptr ? what : "a long step"),
      m_uiThread(IsRegisteredUiThread()),
      m_last(::GetTickCount()) {}

void CUiLongWork::LetWindowsRunWhenDue() {
  if (m_uiThread && ::GetTickCount() - m_last >= kLongWorkSliceMs) LetWindowsRunNow();
}

void CUiLongWork::LetWindowsRunNow() {
  if (!m_uiThread) return;
  // A handler let run under a numbered lock could wait for a lock before
  // it in the order: the windows wait for the step's next place.
  for (int n = kLockData; n <= kLockSettings; ++n) {
    if (HeldLockCount(n) == 0) continue;
    if (LockOrderHandler handler = GetLockOrderHandler()) {
      char text[160];
      SafeFormat(text, sizeof(text), "the windows were to run inside %s while lock #%d is held", m_what, n);
      handler(text);
    }
    return;
  }
  // Marked from the first time the windows run: a step that never lets
  // them is no wait.
  if (!m_wait) m_wait.emplace(m_what);
  LetWindowsRun();
  m_ran = true;
  m_last = ::GetTickCount();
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

namespace {
// One try of lock n within ms, counted for the lock order as AcquireLock
// counts it. timedOut false on an answer of 0: the lock is closed, or its
// owner ended holding it, and no wait can change that.
int TakeWithin(int n, DWORD ms, bool* timedOut) {
  const int taken = GetSyncObjects().LockMutex(n, timedOut, ms);
  if (taken == 1) NoteLockTaken(n);
  return taken;
}
}  // namespace

int AcquireLockLettingWindowsRun(int n, DWORD boundMs) {
  CheckLockOrder(n);
  bool timedOut = false;
  if (TakeWithin(n, 0, &timedOut)) return 1;
  if (!timedOut) return 0;
  const CUiThreadWait wait("a numbered lock");
  // A wait that the program's end overtakes ends at once: the threads stop
  // and nothing is kept for them. A take asked once the end has begun (the
  // exit's second save) is part of that end and waits its bound.
  const bool endingBefore = WaitForProgramExit(0) != 0;
  const bool quitBefore = QuitPosted();
  const DWORD start = ::GetTickCount();
  for (;;) {
    if ((!endingBefore && WaitForProgramExit(0)) || (!quitBefore && QuitPosted())) return 0;
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= boundMs) break;
    LetWindowsRun();
    const DWORD left = boundMs - spent;
    if (TakeWithin(n, left < kSliceMs ? left : kSliceMs, &timedOut)) return 1;
    if (!timedOut) return 0;
  }
  LogLockNotHad(n, boundMs, " (the window kept running)");
  return 0;
}
