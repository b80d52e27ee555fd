// The settings' account list as a container, for the tests that put
// accounts in place or read them back directly. Product code changes the
// list through CAppSettings' account calls under lock #5 instead.
#pragma once
#include "settings/AppSettingsMembers.h"

inline CObjectList& AccountsOf(CAppSettings& settings) {
  return AppSettingsMembers::Accounts(settings);
}
inline const CObjectList& AccountsOf(const CAppSettings& settings) {
  return AppSettingsMembers::Accounts(settings);
}
