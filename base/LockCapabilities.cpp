/*
 * Defines the two capability objects and the typed calls, which pass straight to numbered locks #1
 * and #5; LockOrLog adds a wait that logs each time it gives up.
 */
#include "base/LockCapabilities.h"

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/UiLockWait.h"
#include "base/UiThread.h"

CLockRole g_settingsLock(kLockSettings);
CLockRole g_dataLock(kLockData);

// The bodies call AcquireLock, which the analysis cannot see, so the header's annotations stand in
// for them.
int LockData() NO_THREAD_SAFETY_ANALYSIS {
  return AcquireLock(kLockData);
}

void UnlockData() NO_THREAD_SAFETY_ANALYSIS {
  ReleaseLock(kLockData);
}

int LockSettings() NO_THREAD_SAFETY_ANALYSIS {
  return AcquireLock(kLockSettings);
}

void UnlockSettings() NO_THREAD_SAFETY_ANALYSIS {
  ReleaseLock(kLockSettings);
}

bool TryLockSettingsNow() NO_THREAD_SAFETY_ANALYSIS {
  return AcquireLockWithin(kLockSettings, 0) != 0;
}

bool TryLockDataNow() NO_THREAD_SAFETY_ANALYSIS {
  return AcquireLockWithin(kLockData, 0) != 0;
}

namespace {
bool LockOrLog(int n, const char* busyLine) {
  // The windows' thread never waits without a bound: past it the caller
  // does its step later or says that it was not done.
  if (IsRegisteredUiThread()) {
    if (AcquireLockLettingWindowsRun(n, kUiLockBoundMs)) return true;
    LogEventText(kLogErrors, 0, nullptr, -1, 0, 0, busyLine);
    return false;
  }
  // Off the UI thread, AcquireLock's bounded wait is repeated until it succeeds; each failed wait
  // logs busyLine, and the loop stops once WaitForProgramExit(0) reports the end.
  while (!AcquireLock(n)) {
    if (WaitForProgramExit(0)) return false;
    LogEventText(kLogErrors, 0, nullptr, -1, 0, 0, busyLine);
  }
  return true;
}
}  // namespace

bool LockSettingsOrLog(const char* busyLine) NO_THREAD_SAFETY_ANALYSIS {
  return LockOrLog(kLockSettings, busyLine);
}

bool LockDataOrLog(const char* busyLine) NO_THREAD_SAFETY_ANALYSIS {
  return LockOrLog(kLockData, busyLine);
}
