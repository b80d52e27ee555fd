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

namespace {
bool LockOrLog(int n, const char* busyLine) {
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
