// AppSettingsMembers: the settings' account list as a container, for the
// tests that arrange accounts of their own. The accessor needs lock #5, and
// clang's thread-safety check holds each caller to it. Product code never
// includes this header: it goes through CAppSettings' account calls.
#pragma once
#include "settings/AppSettings.h"

struct AppSettingsMembers {
  static CObjectList& Accounts(CAppSettings& settings) REQUIRES(g_settingsLock) { return settings.Accounts; }
  static const CObjectList& Accounts(const CAppSettings& settings) REQUIRES(g_settingsLock) {
    return settings.Accounts;
  }
};
