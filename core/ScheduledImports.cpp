#include "core/ScheduledImports.h"

#include <memory>
#include <string>
#include <vector>

#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "base/LockCapabilities.h"
#include "core/AppCore.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "engine/imports/ImportRun.h"
#include "engine/workers/ThreadWaits.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"

namespace {

// Lock #5 held. Due now: "on start" at the program's start, or a period
// under the rule that has passed since the last scheduled start. A broken
// period is named once in the log.
bool IsDue(CImportTask& task, CTime now, bool atStart) {
  const bool periodMayRun = task.CheckPeriod();
  if (atStart && task.ImportOnStart) return true;
  const long long minutes = periodMayRun ? task.PeriodMinutes() : 0;
  return minutes > 0 && (now - task.LastScheduledStart).GetTotalSeconds() >= minutes * 60;
}

// Lock #5 held. The task of that serial; null when it is gone.
CImportTask* FindTask(unsigned long serial) {
  for (CObject* object : GetAppSettings().Scheduled) {
    auto* task = static_cast<CImportTask*>(object);
    if (task->Serial == serial) return task;
  }
  return nullptr;
}

// A run's failure text on one line, as shown ("%%" is "%").
std::string OneLine(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    if (c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

CScheduledImports::CScheduledImports() {
  m_sleep = [](DWORD ms) { return WaitForProgramExit(ms) != 0; };
}

CScheduledImports::~CScheduledImports() {
  Stop();
}

void CScheduledImports::SetClock(std::function<CTime()> now) {
  m_now = std::move(now);
}

void CScheduledImports::SetSleep(std::function<bool(DWORD)> sleep) {
  m_sleep = std::move(sleep);
}

void CScheduledImports::SetThreadMaker(std::function<HANDLE(LPTHREAD_START_ROUTINE, void*)> make) {
  m_makeThread = std::move(make);
}

CTime CScheduledImports::Now() const {
  return m_now ? m_now() : CTime::GetCurrentTime();
}

void CScheduledImports::StampStart(CTime now) {
  // At the program's start nothing else holds the settings for long; a
  // stamp that cannot be had leaves each task its time of making, which
  // is the same start give or take the load.
  if (!AcquireLock(kLockSettings)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled imports: the scheduled list was busy at the start; the periods count from the "
             "tasks' loading");
    return;
  }
  for (CObject* object : GetAppSettings().Scheduled)
    static_cast<CImportTask*>(object)->LastScheduledStart = now;
  ReleaseLock(kLockSettings);
}

int CScheduledImports::Start() {
  if (m_thread != nullptr) return 0;
  StampStart(Now());
  DWORD error = 0;
  for (int attempt = 0; attempt < kStartTries && m_thread == nullptr; ++attempt) {
    if (attempt > 0) ::Sleep(kStartRetryMs);
    m_thread = m_makeThread ? m_makeThread(&CScheduledImports::ThreadProc, this)
                            : ::CreateThread(nullptr, 0, &CScheduledImports::ThreadProc, this, 0, nullptr);
    if (m_thread == nullptr) error = ::GetLastError();
  }
  if (m_thread != nullptr) return 0;
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
           "Scheduled imports: their thread could not be started (error %lu); no scheduled task runs "
           "until the program starts again",
           static_cast<unsigned long>(error));
  return 211;
}

int CScheduledImports::Stop() {
  if (m_thread == nullptr) return 1;
  int ended = 1;
  if (!WaitLettingSentMessagesThrough(m_thread, kStopWaitMs)) {
    // The last resort, as for the housekeeping thread: a run that never
    // comes back must not keep the program from ending.
    ::TerminateThread(m_thread, 1);
    m_terminated.fetch_add(1);
    ended = 0;
  }
  ::CloseHandle(m_thread);
  m_thread = nullptr;
  return ended;
}

DWORD WINAPI CScheduledImports::ThreadProc(void* self) {
  auto* runner = static_cast<CScheduledImports*>(self);
  // The program's start is over only once a look has read the list: a busy
  // lock must not cost the "on start" tasks their run.
  bool atStart = true;
  while (!runner->m_sleep(kTickMs)) {
    if (runner->RunDue(runner->Now(), atStart) != kLookNotMade) atStart = false;
  }
  return 0;
}

bool CScheduledImports::StampRunStart(unsigned long serial, CTime start) {
  if (!LockSettingsOrLog(
          "Scheduled imports: the scheduled list is busy; the run's start is stamped once it is free"))
    return false;
  if (CImportTask* task = FindTask(serial)) {
    task->LastScheduledStart = start;
    task->LastRun = start;
  }
  UnlockSettings();
  NoteScheduledStamp();
  return true;
}

int CScheduledImports::RunDue(CTime now, bool atStart) {
  // The due tasks are copied and stamped at once, under the lock; the runs
  // work on the copies and know their tasks by serial.
  struct DueRun {
    unsigned long serial;
    std::unique_ptr<CImportTask> copy;
  };
  std::vector<DueRun> due;
  if (!AcquireLock(kLockSettings)) {
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled imports: the scheduled list is busy; the look at the schedule is made again");
    return kLookNotMade;
  }
  for (CObject* object : GetAppSettings().Scheduled) {
    auto* task = static_cast<CImportTask*>(object);
    if (!IsDue(*task, now, atStart)) continue;
    task->LastScheduledStart = now;
    auto run = std::make_unique<CImportTask>();
    run->CopyFrom(*task);
    due.push_back({task->Serial, std::move(run)});
  }
  ReleaseLock(kLockSettings);

  int ran = 0;
  for (DueRun& entry : due) {
    CImportTask* run = entry.copy.get();
    if (WaitForProgramExit(0)) break;
    if (!StampRunStart(entry.serial, Now())) break;
    run->Sheduled = 1;
    run->Message = 0;
    RunImport(*run);
    // A scheduled run has no Cancel of its own: one that a Cancel ended
    // while the program goes on was ended by another run's, and runs again
    // at once.
    for (int again = 0; again < kCancelledReruns && run->EndedCancelled && !WaitForProgramExit(0); ++again) {
      LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
               "Scheduled import \"%s\" was stopped by a Cancel not its own; it runs again",
               run->Name.c_str());
      RunImport(*run);
    }
    if (run->EndedCancelled && !WaitForProgramExit(0))
      LogEvent(
          kLogErrors, 0, nullptr, -1, 0, 0,
          "Scheduled import \"%s\" was stopped %d times by Cancels not its own; it waits for its next time",
          run->Name.c_str(), kCancelledReruns + 1);
    ++ran;
    // A scheduled run has no window to show its failure in; one that the
    // program's end cut short did not fail.
    if (!run->Failure.empty() && !WaitForProgramExit(0))
      LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "Scheduled import \"%s\" failed: %s", run->Name.c_str(),
               OneLine(run->Failure).c_str());
  }
  return ran;
}

namespace {
// The census reads the program's runner where the record is defined.
const HookRecordRegistration kHookCensus("CScheduledImports", [](CHookCensus& census) {
  const CScheduledImports& runner = GetAppCore().ScheduledImports;
  TW_HOOK_NAMED(census, "CScheduledImports", "m_now", runner.HasClock(), LinkSource::kDefault,
                "empty means the computer's clock; tests step a simulated one");
  TW_HOOK_NAMED(census, "CScheduledImports", "m_sleep", runner.HasSleep(), LinkSource::kOwner,
                "the runner itself: a wait on the program's exit event unless a test steps its time");
  TW_HOOK_NAMED(census, "CScheduledImports", "m_makeThread", runner.HasThreadMaker(), LinkSource::kDefault,
                "empty means CreateThread; tests make the start fail");
});
}  // namespace
