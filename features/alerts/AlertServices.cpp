#include "features/alerts/AlertServices.h"

#include "base/HookCensus.h"
#include "framework/Win.h"

#include <mmsystem.h>

AlertServices& GetAlertServices() {
  static AlertServices services;
  return services;
}

void PlayAlertSound(const char* path) {
  if (path == nullptr || *path == '\0') return;
  if (GetAlertServices().PlaySoundFile != nullptr) {
    GetAlertServices().PlaySoundFile(path);
    return;
  }
  // Without a sound device PlaySound fails; an alert without its sound is
  // still an alert.
  ::PlaySoundA(path, nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AlertServices", [](CHookCensus& census) {
  const AlertServices& alerts = GetAlertServices();
  TW_HOOK_ROW(census, "AlertServices", alerts, PlaySoundFile, LinkSource::kDefault,
              "a test seam; empty means PlaySound (silent without a sound device, as under a bare Wine)");
  TW_HOOK_ROW(census, "AlertServices", alerts, ShowBalloon, LinkSource::kDefault,
              "a test seam; empty means the main window's notice 710 on the UI thread");
});
}  // namespace
