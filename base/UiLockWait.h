// The waits of the user-interface thread for what another thread holds (a
// numbered lock, the auction file's gate, the housekeeping thread's pause)
// and its own long steps (a load, a save, a sort of many rows): bounded or
// made in short slices, and between them the thread paints its windows and
// answers the messages other threads send it (a worker that tells a window
// of its result waits for that answer), so that the windows stay alive.
// Nothing else runs inside: posted messages, timers, the user's input and
// commands stay queued for the thread's own loop and run after the command
// that waits, and the sent messages' handlers leave their work for then
// (framework/UiWaitGuard.h). UI thread.
#pragma once
#include <optional>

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

// A long step of the UI thread (a file's load or save, a sort of many
// rows): LetWindowsRunWhenDue lets the windows run (LetWindowsRun) once
// kLongWorkSliceMs have passed since they last did, so that they answer
// what other threads send them at least that often; from the first time
// they run to the step's end it is a wait of the thread (CUiThreadWait).
// The caller calls it only where it holds no numbered lock (a handler it
// lets run may take any): under one it does nothing, and the lock-order
// checker is told (base/LockOrder.h). On any other thread it does nothing.
class CUiLongWork {
public:
  static constexpr DWORD kLongWorkSliceMs = 50;

  explicit CUiLongWork(const char* what);
  CUiLongWork(const CUiLongWork&) = delete;
  CUiLongWork& operator=(const CUiLongWork&) = delete;

  void LetWindowsRunWhenDue();
  // The same at once: between two chunks of a step, where a look costs
  // little against the chunk.
  void LetWindowsRunNow();
  // Whether the windows ran at least once: what they handled may have
  // changed what the step works on.
  bool WindowsRan() const { return m_ran; }

private:
  const char* m_what;
  bool m_uiThread;
  DWORD m_last;
  std::optional<CUiThreadWait> m_wait;
  bool m_ran = false;
};

// 1 when lock n was taken within boundMs (the caller gives it back with
// ReleaseLock); 0 when the bound passed, or when the program's end (the
// exit event, a posted quit) comes while it waits. A take asked once the
// end has begun is part of that end (the exit's second save) and waits its
// bound. A bound that passes is one line of the event log. AcquireLock on
// the registered UI thread is this wait with the locks' own bound, so every
// take of a numbered lock there (records, lists, the lock switch) waits so.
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
