// CScheduledImports: runs the scheduled import tasks by themselves. Each
// task runs once at the program's start when "Import on program start" is
// set, and again whenever its period (TimeHour:TimeMinute; 0:00 is none) has
// passed since its last scheduled start: the program's start for a task
// loaded from the profile (or the time it was made), then each run's start.
// A task whose stored period breaks the period rule (ImportDefinition.h) is
// kept but never runs by its period; one log line names it.
// The runs go one after another on the runner's own thread, neither the UI
// thread nor the housekeeping thread, so a task never runs twice at once;
// each is a scheduled run (no dialog, no page dump, source 0x4000000)
// through RunImport. A run that fails writes a line to the event log and
// waits for its next time; one that a Cancel ended (never its own: it has
// no window) runs again at once.
//
// The tasks belong to the settings' scheduled list (lock #5). The runner
// keeps none past one look: it copies the due tasks under the lock, runs the
// copies, and at each run's start finds its task again by the task's
// Serial, under the lock, to stamp its last run. A look or a stamp that
// cannot have the lock in time is logged and made again, never skipped.
// Start and Stop run on the UI thread (the core's start and shutdown); Stop
// relies on the exit event, which cancels the transfers.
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
  // How often a start tries to make the thread, and how long it waits
  // between tries.
  static constexpr int kStartTries = 3;
  static constexpr DWORD kStartRetryMs = 200;
  // How many times in a row a run that a Cancel ended runs again at once.
  static constexpr int kCancelledReruns = 3;
  // RunDue's answer when the scheduled list could not be read.
  static constexpr int kLookNotMade = -1;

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
  // How Start makes the thread (tests make it fail); CreateThread when
  // null. Set before Start.
  void SetThreadMaker(std::function<HANDLE(LPTHREAD_START_ROUTINE, void*)> make);

  // Stamps every task with the program's start and starts the thread: 0, or
  // 211 when it could not be made in kStartTries tries (the log says so).
  int Start();
  // Waits (letting sent messages through) for the thread, which the exit
  // event ends within a look, or a run within its transfer; terminates it
  // after kStopWaitMs. 1 when it ended by itself (or never ran).
  int Stop();
  int GetTerminatedCount() const { return m_terminated.load(); }
  // Whether a test clock or a sleep is set in place of the program's.
  bool HasClock() const { return static_cast<bool>(m_now); }
  bool HasSleep() const { return static_cast<bool>(m_sleep); }
  bool HasThreadMaker() const { return static_cast<bool>(m_makeThread); }

  // One look at the schedule: runs every task that is due now, one after
  // another on the calling thread (atStart: the tasks that import on the
  // program's start too). The number of tasks run, or kLookNotMade when
  // lock #5 could not be had (logged; the thread makes the same look again,
  // "on start" tasks included).
  int RunDue(CTime now, bool atStart);
  // Stamps every task's last scheduled start with now: the program's start.
  void StampStart(CTime now);

private:
  static DWORD WINAPI ThreadProc(void* self);
  CTime Now() const;
  // Stamps the task of that serial (when it is still in the list) with the
  // start of its run, taking lock #5 again until it is had; false when the
  // program ends first.
  bool StampRunStart(unsigned long serial, CTime start);

  std::function<CTime()> m_now;
  std::function<bool(DWORD)> m_sleep;
  std::function<HANDLE(LPTHREAD_START_ROUTINE, void*)> m_makeThread;
  HANDLE m_thread = nullptr;
  std::atomic<int> m_terminated{0};
};
