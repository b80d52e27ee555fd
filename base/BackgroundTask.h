// CBackgroundTask: runs one blocking piece of work (a network call that may
// take the whole transfer time-out) on a thread of its own, so that the
// window that asked for it keeps answering, and posts a message to that
// window when the work has ended. The thread never touches the window
// object: the work keeps its input and result in state it shares (by
// shared_ptr) with the window, and the message goes to the window handle
// only while it is still a window. A window closed while the work runs
// simply never hears of it; the task object may go at any time.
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

  // Runs work on a new thread and, once it returned, posts message (wParam,
  // lParam) to window. False (nothing started) while an earlier work runs
  // or when no thread could be made.
  bool Start(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> work);
  bool IsRunning() const;
  // Waits up to timeoutMs for the work under way; true when none runs.
  bool Wait(DWORD timeoutMs = INFINITE) const;

private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
