// The waits of the user-interface thread for what another thread holds (a
// numbered lock, the auction file's gate, the housekeeping thread's pause):
// bounded, made in short slices, and between them the thread paints its
// windows and answers the messages other threads send it (a worker that
// tells a window of its result waits for that answer), so that the windows
// stay alive. Nothing else runs inside: posted messages, timers, the user's
// input and commands stay queued for the thread's own loop and run after
// the command that waits, and the sent messages' handlers leave their work
// for then (framework/UiWaitGuard.h). UI thread.
#pragma once
#include "framework/UiWaitGuard.h"
#include "framework/Win.h"

// One wait of the UI thread, for its length: marks the thread as inside a
// wait and, at its end, logs each dialog, box or menu that opened inside it
// all the same (what names the wait).
class CUiThreadWait {
public:
  explicit CUiThreadWait(const char* what);
  ~CUiThreadWait();
  CUiThreadWait(const CUiThreadWait&) = delete;
  CUiThreadWait& operator=(const CUiThreadWait&) = delete;

private:
  CUiWaitMark m_mark;
  const char* m_what;
  int m_opened;
};

// 1 when lock n was taken within boundMs (the caller gives it back with
// ReleaseLock), 0 when the bound passed or the program is ending; a bound
// that passes is one line of the event log.
int AcquireLockLettingWindowsRun(int n, DWORD boundMs);
// One round of what a wait lets through: the painting of the thread's
// windows and the messages sent to it.
void LetWindowsRun();
// Sleeps up to ms on handle (nullptr: only for messages), letting through
// meanwhile what LetWindowsRun does on the registered UI thread and the
// sent messages on any other. False once WM_QUIT was posted to this thread
// (it stays queued): the wait should end.
bool WaitPumping(HANDLE handle, DWORD ms);
// Whether the thread's loop has been asked to end (WM_QUIT is waiting):
// a wait then gives up at once.
bool QuitPosted();
