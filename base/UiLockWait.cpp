#include "base/UiLockWait.h"

#include "base/EventLog.h"
#include "base/SyncObjects.h"

namespace {
// One slice of the wait: short enough that a window repaints at once.
constexpr DWORD kSliceMs = 30;
// At most this many messages a round, so that a flood cannot hold the wait.
constexpr int kMessagesPerRound = 64;
}  // namespace

void LetWindowsRun(UiWaitLets lets) {
  UINT kinds = PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
  if (lets == UiWaitLets::kPostedMessages) kinds |= PM_QS_POSTMESSAGE;
  MSG message;
  for (int i = 0; i < kMessagesPerRound && ::PeekMessageA(&message, nullptr, 0, 0, kinds); ++i) {
    if (message.message == WM_QUIT) {
      // The program's own loop ends on it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

int AcquireLockLettingWindowsRun(int n, DWORD boundMs, UiWaitLets lets) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (AcquireLockWithin(n, 0)) return 1;
    if (WaitForProgramExit(0)) return 0;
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
