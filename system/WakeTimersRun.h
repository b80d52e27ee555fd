// CWakeTimersRun: EnableWakeTimers on a thread of its own, for the main
// window's start. Nothing waits for the powercfg commands' result, and their
// three child processes take a good part of a second, so they need not hold
// the window's thread. Owned by the main window; Start and Finish are called
// on its thread, the commands run on the run's own thread.
#pragma once
#include <functional>
#include <memory>

#include "framework/Win.h"

class CWakeTimersRun {
public:
  // The longest the end of the program waits for commands still running.
  static constexpr DWORD kExitWaitMs = 10000;

  CWakeTimersRun() = default;
  ~CWakeTimersRun();
  CWakeTimersRun(const CWakeTimersRun&) = delete;
  CWakeTimersRun& operator=(const CWakeTimersRun&) = delete;

  // Starts the work (by default EnableWakeTimers) on a new thread; when no
  // thread can be made it runs here and now. Once per run: a second call
  // does nothing and returns false.
  bool Start(std::function<int()> work = {});
  // Waits at most waitMs for the work. Returns its result (the number of
  // commands that started), or -1 while it is still running: the thread is
  // then left to end by itself (it touches nothing of this object) and
  // later calls do not wait again.
  int Finish(DWORD waitMs);
  bool IsRunning() const;

private:
  struct State;
  static DWORD WINAPI Run(void* state);
  std::shared_ptr<State> m_state;
  HANDLE m_thread = nullptr;
};
