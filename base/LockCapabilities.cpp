#include "base/LockCapabilities.h"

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
