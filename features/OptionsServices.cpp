/*
 * Holds the process's one set of options hooks. OptionsMessage shows its box through the
 * ShowMessage hook when one is set, and otherwise through MessageBoxA.
 */
#include "features/OptionsServices.h"

#include <commdlg.h>

OptionsServices& GetOptionsServices() {
  static OptionsServices services;
  return services;
}

int OptionsMessage(HWND owner, const char* text, UINT type) {
  OptionsServices& services = GetOptionsServices();
  if (services.ShowMessage) return services.ShowMessage(owner, text, "Tarnwick", type);
  return ::MessageBoxA(owner, text, "Tarnwick", type);
}
