// CScheduledImports: runs the scheduled import tasks by themselves. Each
// task runs once at the program's start when "Import on program start" is
// set, and again whenever its period (TimeHour:TimeMinute; 0:00 is none) has
// passed since its last scheduled start: the program's start for a task
// loaded from the profile (or the time it was made), then each run's start.
// The runs go one after another on the runner's own thread, neither the UI
// thread nor the housekeeping thread, so a task never runs twice at once;
// each is a scheduled run (no dialog, no page dump, source 0x4000000)
// through RunImport. A run that fails writes a line to the event log.
//
// The tasks belong to the settings' scheduled list (lock #5). The runner
// keeps none past one look: it copies the due tasks under the lock, runs the
// copies, and finds each task again by its name, under the lock, to stamp
// its last run. Start and Stop run on the UI thread (the core's start and
// shutdown); Stop relies on the exit event, which cancels the transfers.
#pragma once
#include <atomic>
#include <functional>

#include "framework/Time.h"
#include "framework/Win.h"

class CScheduledImports {
public:
  static constexpr DWORD kTickMs = 1000;
  // How long Stop waits for a run to end before it terminates the thread.
  static constexpr DWORD kStopWaitMs = 5000;

  CScheduledImports();
  ~CScheduledImports();
  CScheduledImports(const CScheduledImports&) = delete;
  CScheduledImports& operator=(const CScheduledImports&) = delete;

  // The clock the schedule follows (tests step a simulated one); the
  // computer's when null. Set before Start.
  void SetClock(std::function<CTime()> now);
  // How the thread waits between looks: true when it must stop. Tests
  // replace it; the program waits on the exit event.
  void SetSleep(std::function<bool(DWORD)> sleep);

  // Stamps every task with the program's start and starts the thread: 0, or
  // 211 when it cannot be made.
  int Start();
  // Waits (letting sent messages through) for the thread, which the exit
  // event ends within a look, or a run within its transfer; terminates it
  // after kStopWaitMs. 1 when it ended by itself (or never ran).
  int Stop();
  int GetTerminatedCount() const { return m_terminated.load(); }
  // Whether a test clock or a sleep is set in place of the program's.
  bool HasClock() const { return static_cast<bool>(m_now); }
  bool HasSleep() const { return static_cast<bool>(m_sleep); }

  // One look at the schedule: runs every task that is due now, one after
  // another on the calling thread (atStart: the tasks that import on the
  // program's start too). The number of runs made.
  int RunDue(CTime now, bool atStart);
  // Stamps every task's last scheduled start with now: the program's start.
  void StampStart(CTime now);

private:
  static DWORD WINAPI ThreadProc(void* self);
  CTime Now() const;

  std::function<CTime()> m_now;
  std::function<bool(DWORD)> m_sleep;
  HANDLE m_thread = nullptr;
  std::atomic<int> m_terminated{0};
};
