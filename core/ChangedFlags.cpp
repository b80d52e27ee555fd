/*
 * Holds the two changed flags as file-local ints that are written and read under the settings
 * lock; a write stores any non-zero value as 1.
 */
#include "core/ChangedFlags.h"

#include "base/SyncObjects.h"

namespace {
int g_importsChanged = 0;
int g_columnsChanged = 0;

int WriteFlag(int* flag, int on, int lock) {
  // With lock 0 the caller already holds the settings lock, so it is neither taken nor released
  // here.
  if (lock != 0 && !AcquireLock(kLockSettings)) return 0;
  *flag = on != 0 ? 1 : 0;
  if (lock != 0) ReleaseLock(kLockSettings);
  return 1;
}

int ReadFlag(const int* flag) {
  if (!AcquireLock(kLockSettings)) return 0;
  int value = *flag;
  ReleaseLock(kLockSettings);
  return value;
}
}  // namespace

int SetImportsChanged(int on, int lock) {
  return WriteFlag(&g_importsChanged, on, lock);
}
int SetColumnsChanged(int on, int lock) {
  return WriteFlag(&g_columnsChanged, on, lock);
}
int IsImportsChanged() {
  return ReadFlag(&g_importsChanged);
}
int IsColumnsChanged() {
  return ReadFlag(&g_columnsChanged);
}
