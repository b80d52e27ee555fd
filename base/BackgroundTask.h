// CBackgroundTask: runs one blocking piece of work (a network call that may
// take the whole transfer time-out) on a thread of its own, so that the
// window that asked for it keeps answering, and posts a message to that
// window when the work has ended. The thread never touches the window
// object: the work keeps its input and result in state it shares (by
// shared_ptr) with the window, and the message goes to the window handle
// only while it is still a window. A window closed while the work runs
// simply never hears of it; the task object may go at any time.
//
// Every work thread is also known process-wide, so that the program's end
// can wait for them (StopAll) before it cleans up what they use (the
// transfer library): a work must end soon once the program's exit event is
// set, as the transport's transfers do.
#pragma once
#include <functional>
#include <memory>

#include "framework/Win.h"

class CBackgroundTask {
public:
  CBackgroundTask();
  // Leaves a running work to finish on its own.
  ~CBackgroundTask();
  CBackgroundTask(const CBackgroundTask&) = delete;
  CBackgroundTask& operator=(const CBackgroundTask&) = delete;

  // Runs work on a new thread and, once it returned (and let go of what it
  // holds), posts message (wParam, lParam) to window. False (nothing
  // started) while an earlier work runs, after StopAll, or when no thread
  // could be made.
  bool Start(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> work);
  bool IsRunning() const;
  // Waits up to timeoutMs for the work under way; true when none runs.
  bool Wait(DWORD timeoutMs = INFINITE) const;

  // The program's end: no work starts from now on, and this waits up to
  // timeoutMs for every work thread of the process to have ended, through
  // wait (the caller's, which on the user-interface thread lets the
  // messages a work sends it through; null: a plain wait). Returns how many
  // still run.
  using ThreadWait = bool (*)(HANDLE thread, DWORD ms);
  static int StopAll(DWORD timeoutMs, ThreadWait wait = nullptr);
  // Lets works start again (the core's start; tests that start it anew).
  static void AllowNewWork();
  // Work threads of the process not yet known to have ended.
  static int RunningCount();

private:
  struct Shared;
  struct Run;
  static DWORD WINAPI RunWork(void* run);
  std::shared_ptr<Shared> m_shared;
};
