#include "core/ScheduledImports.h"

#include <memory>
#include <string>
#include <vector>

#include "base/EventLog.h"
#include "base/HookCensus.h"
#include "core/AppCore.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "engine/imports/ImportRun.h"
#include "engine/workers/ThreadWaits.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"

namespace {

// A task's period in seconds: 0 for none (0 hours and 0 minutes).
long long PeriodSeconds(const CImportTask& task) {
  const long long minutes = static_cast<long long>(task.TimeHour) * 60 + task.TimeMin;
  return minutes > 0 ? minutes * 60 : 0;
}

bool IsDue(const CImportTask& task, CTime now, bool atStart) {
  if (atStart && task.ImportOnStart) return true;
  const long long period = PeriodSeconds(task);
  return period > 0 && (now - task.LastScheduledStart).GetTotalSeconds() >= period;
}

// Lock #5 held. The first task of that name; null when it is gone.
CImportTask* FindTask(const std::string& name) {
  for (CObject* object : GetAppSettings().Scheduled) {
    auto* task = static_cast<CImportTask*>(object);
    if (task->Name == name) return task;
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

CTime CScheduledImports::Now() const {
  return m_now ? m_now() : CTime::GetCurrentTime();
}

void CScheduledImports::StampStart(CTime now) {
  if (!AcquireLock(kLockSettings)) return;
  for (CObject* object : GetAppSettings().Scheduled)
    static_cast<CImportTask*>(object)->LastScheduledStart = now;
  ReleaseLock(kLockSettings);
}

int CScheduledImports::Start() {
  if (m_thread != nullptr) return 0;
  StampStart(Now());
  m_thread = ::CreateThread(nullptr, 0, &CScheduledImports::ThreadProc, this, 0, nullptr);
  return m_thread != nullptr ? 0 : 211;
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
  bool atStart = true;
  while (!runner->m_sleep(kTickMs)) {
    runner->RunDue(runner->Now(), atStart);
    atStart = false;
  }
  return 0;
}

int CScheduledImports::RunDue(CTime now, bool atStart) {
  // The due tasks are copied and stamped at once, under the lock; the runs
  // work on the copies.
  std::vector<std::unique_ptr<CImportTask>> due;
  if (!AcquireLock(kLockSettings)) return 0;
  for (CObject* object : GetAppSettings().Scheduled) {
    auto* task = static_cast<CImportTask*>(object);
    if (!IsDue(*task, now, atStart)) continue;
    task->LastScheduledStart = now;
    auto run = std::make_unique<CImportTask>();
    run->CopyFrom(*task);
    due.push_back(std::move(run));
  }
  ReleaseLock(kLockSettings);

  int ran = 0;
  for (const std::unique_ptr<CImportTask>& run : due) {
    if (WaitForProgramExit(0)) break;
    run->Sheduled = 1;
    run->Message = 0;
    RunImport(*run);
    ++ran;
    // A scheduled run has no window to show its failure in; one that the
    // program's end cut short did not fail.
    if (!run->Failure.empty() && !WaitForProgramExit(0))
      LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "Scheduled import \"%s\" failed: %s", run->Name.c_str(),
               OneLine(run->Failure).c_str());
    if (AcquireLock(kLockSettings)) {
      if (CImportTask* task = FindTask(run->Name)) task->LastRun = Now();
      ReleaseLock(kLockSettings);
    }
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
});
}  // namespace
