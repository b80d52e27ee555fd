/*
 * Keeps the single CoreServices record and wraps each of its function pointers, so callers need
 * not check them: an unset pointer gives 0, null or nothing. A census registration lists the five
 * hooks.
 */
#include "core/CoreServices.h"

#include "base/HookCensus.h"

CoreServices& GetCoreServices() {
  // A function-local static, built on the first call, so every caller shares one record.
  static CoreServices services;
  return services;
}

void CoreInitializeAlerts(CWinApp* app, HWND mainWindow) {
  if (GetCoreServices().InitializeAlerts != nullptr) GetCoreServices().InitializeAlerts(app, mainWindow);
}

int CoreStartAlertThread() {
  return GetCoreServices().StartAlertThread != nullptr ? GetCoreServices().StartAlertThread() : 0;
}

int CoreStopAlertThread() {
  return GetCoreServices().StopAlertThread != nullptr ? GetCoreServices().StopAlertThread() : 0;
}

const AlertKindRecord* CoreFindAlertKind(int kind) {
  return GetCoreServices().FindAlertKind != nullptr ? GetCoreServices().FindAlertKind(kind) : nullptr;
}

int CoreShowNotInViewPopup(int x, int y, HWND mainWindow, const char* itemNumber, int source,
                           int secondForm) {
  // Unset, this answers 0, not the -1 that marks a popup wanting its second form.
  if (GetCoreServices().ShowNotInViewPopup == nullptr) return 0;
  return GetCoreServices().ShowNotInViewPopup(x, y, mainWindow, itemNumber, source, secondForm);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CoreServices", [](CHookCensus& census) {
  // Each row records one of the five hooks with LinkSource::kRoot and no note.
  const CoreServices& core = GetCoreServices();
  TW_HOOK_ROW(census, "CoreServices", core, InitializeAlerts, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "CoreServices", core, StartAlertThread, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "CoreServices", core, StopAlertThread, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "CoreServices", core, FindAlertKind, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "CoreServices", core, ShowNotInViewPopup, LinkSource::kRoot, nullptr);
});
}  // namespace
