#include "features/AlertServices.h"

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
