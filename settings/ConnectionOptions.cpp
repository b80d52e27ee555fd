/*
 * Copies the proxy fields and the HTTP time-out from the settings object into a ConnectionOptions
 * record, and sets them back, each time as a whole under the settings lock. Both copy calls share
 * one helper and differ only in how they take the lock: one waits and logs, the other gives up at
 * once.
 */
#include "settings/ConnectionOptions.h"

#include "base/LockCapabilities.h"
#include "base/SafeText.h"
#include "settings/AppSettings.h"

namespace {
// Runs only while the caller holds the settings lock, as both copy calls arrange.
void Copy(const CAppSettings& settings, ConnectionOptions* out) REQUIRES(g_settingsLock) {
  out->UseProxy = settings.UseProxy;
  out->ProxyName = settings.ProxyName;
  out->ProxyPort = settings.ProxyPort;
  out->ProxyType = settings.ProxyType;
  out->HTTPTimeOut = settings.HTTPTimeOut;
}
}  // namespace

bool CopyConnectionOptions(const CAppSettings& settings, ConnectionOptions* out) {
  if (!LockSettingsOrLog("The settings are busy; a copy of the connection options waits for them"))
    return false;
  Copy(settings, out);
  UnlockSettings();
  return true;
}

bool TryCopyConnectionOptions(const CAppSettings& settings, ConnectionOptions* out) {
  if (!TryLockSettingsNow()) return false;
  Copy(settings, out);
  UnlockSettings();
  return true;
}

bool SetConnectionOptions(CAppSettings& settings, const ConnectionOptions& options) {
  if (!LockSettingsOrLog("The settings are busy; a change of the connection options waits for them"))
    return false;
  settings.UseProxy = options.UseProxy;
  SafeFormat(settings.ProxyName, sizeof(settings.ProxyName), "%s", options.ProxyName.c_str());
  settings.ProxyPort = options.ProxyPort;
  settings.ProxyType = options.ProxyType;
  settings.HTTPTimeOut = options.HTTPTimeOut;
  UnlockSettings();
  return true;
}
