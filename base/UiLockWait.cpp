#include "base/UiLockWait.h"

#include "base/EventLog.h"
#include "base/SyncObjects.h"

namespace {
// One slice of the wait: short enough that a window repaints at once.
constexpr DWORD kSliceMs = 30;
// At most this many messages of each range a round, so that a window that
// keeps posting to itself cannot hold the wait.
constexpr int kMessagesPerRound = 64;
}  // namespace

namespace {
// What a wait lets through: everything but the user's input, commands, a
// close and the end of the thread's loop, which stay queued until the
// command that waits is done.
struct MessageRange {
  UINT First;
  UINT Last;
};
constexpr MessageRange kLetThrough[] = {
    {0, WM_CLOSE - 1},
    {WM_CLOSE + 1, WM_QUIT - 1},
    {WM_QUIT + 1, WM_NCMOUSEMOVE - 1},
    {WM_NCXBUTTONDBLCLK + 1, WM_KEYFIRST - 1},
    {WM_KEYLAST + 1, WM_COMMAND - 1},
    {WM_SYSCOMMAND + 1, WM_MOUSEFIRST - 1},
    {WM_MOUSELAST + 1, ~0u},
};
}  // namespace

bool QuitPosted() {
  MSG message;
  return ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void LetWindowsRun(UiWaitLets lets) {
  UINT kinds = PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
  if (lets == UiWaitLets::kPostedMessages) kinds |= PM_QS_POSTMESSAGE;
  MSG message;
  for (const MessageRange& range : kLetThrough) {
    for (int i = 0;
         i < kMessagesPerRound && ::PeekMessageA(&message, nullptr, range.First, range.Last, kinds); ++i)
      ::DispatchMessageA(&message);
  }
}

int AcquireLockLettingWindowsRun(int n, DWORD boundMs, UiWaitLets lets) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (AcquireLockWithin(n, 0)) return 1;
    if (WaitForProgramExit(0) || QuitPosted()) return 0;
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= boundMs) break;
    LetWindowsRun(lets);
    const DWORD left = boundMs - spent;
    if (AcquireLockWithin(n, left < kSliceMs ? left : kSliceMs)) return 1;
  }
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "Lock #%d was not had within %lu ms (the window kept running)",
           n, static_cast<unsigned long>(boundMs));
  return 0;
}
