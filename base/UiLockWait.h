// A numbered lock wanted by the user-interface thread: the wait is bounded
// and made in short slices, and between them the thread's windows paint and
// handle the messages sent or posted to them (timers included), so that a
// lock held long by another thread never freezes the program's windows.
// Keyboard and mouse input stays queued until the wait is over: the user
// cannot start a second command inside the first. UI thread.
#pragma once
#include "framework/Win.h"

enum class UiWaitLets : int {
  kPaintAndSent,    // only painting and sent messages (a caller inside a file pass)
  kPostedMessages,  // these and every posted message and timer
};

// 1 when lock n was taken within boundMs (the caller gives it back with
// ReleaseLock), 0 when the bound passed or the program is ending; a bound
// that passes is one line of the event log.
int AcquireLockLettingWindowsRun(int n, DWORD boundMs, UiWaitLets lets = UiWaitLets::kPostedMessages);
// One round of what the wait lets through (tests and other waits).
void LetWindowsRun(UiWaitLets lets);
// Whether the thread's loop has been asked to end (WM_QUIT is waiting):
// a wait then gives up at once.
bool QuitPosted();
