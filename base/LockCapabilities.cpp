#include "base/LockCapabilities.h"

#include "base/EventLog.h"
#include "base/LogEntry.h"

CLockRole g_settingsLock(kLockSettings);
CLockRole g_dataLock(kLockData);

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

bool LockSettingsOrLog(const char* what) NO_THREAD_SAFETY_ANALYSIS {
  while (!AcquireLock(kLockSettings)) {
    if (WaitForProgramExit(0)) return false;
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "The settings are busy; %s waits for them", what);
  }
  return true;
}
