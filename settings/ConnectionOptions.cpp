#include "settings/ConnectionOptions.h"

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"

namespace {
// Lock #5, asked for again after each time-out; false when the program ends
// first.
bool TakeSettingsLock(const char* what) {
  while (!AcquireLock(kLockSettings)) {
    if (WaitForProgramExit(0)) return false;
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "The settings are busy; the connection options are %s once free", what);
  }
  return true;
}

void Copy(const CAppSettings& settings, ConnectionOptions* out) {
  out->UseProxy = settings.UseProxy;
  out->ProxyName = settings.ProxyName;
  out->ProxyPort = settings.ProxyPort;
  out->ProxyType = settings.ProxyType;
  out->HTTPTimeOut = settings.HTTPTimeOut;
}
}  // namespace

bool CopyConnectionOptions(const CAppSettings& settings, ConnectionOptions* out) {
  const bool locked = TakeSettingsLock("read");
  Copy(settings, out);
  if (locked) ReleaseLock(kLockSettings);
  return locked;
}

bool SetConnectionOptions(CAppSettings& settings, const ConnectionOptions& options) {
  const bool locked = TakeSettingsLock("changed");
  settings.UseProxy = options.UseProxy;
  SafeFormat(settings.ProxyName, sizeof(settings.ProxyName), "%s", options.ProxyName.c_str());
  settings.ProxyPort = options.ProxyPort;
  settings.ProxyType = options.ProxyType;
  settings.HTTPTimeOut = options.HTTPTimeOut;
  if (locked) ReleaseLock(kLockSettings);
  return locked;
}
