/*
 * One program-wide OptionsServices record, built on first use, backs the options windows;
 * OptionsMessage falls back to MessageBoxA when ShowMessage is null, and the registration below
 * lists the record's four members for the hook census.
 */
#include "features/options/OptionsServices.h"

#include "base/HookCensus.h"
#include <commdlg.h>

OptionsServices& GetOptionsServices() {
  static OptionsServices services;
  return services;
}

int OptionsMessage(HWND owner, const char* text, UINT type) {
  OptionsServices& services = GetOptionsServices();
  // Both paths show the same fixed caption.
  if (services.ShowMessage) return services.ShowMessage(owner, text, "Tarnwick", type);
  return ::MessageBoxA(owner, text, "Tarnwick", type);
}

void TellOptionsNotSaved(HWND owner, const std::string& text) {
  OptionsMessage(owner, text.c_str(), MB_OK | MB_ICONWARNING);
}

// The member is named as written in the header, before the common dialogs'
// ChooseFont macro.
#pragma push_macro("ChooseFont")
#undef ChooseFont
namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("OptionsServices", [](CHookCensus& census) {
  // Each row names a member and its link source; the ChooseFont row notes that an empty member
  // means ChooseFontA.
  const OptionsServices& options = GetOptionsServices();
  TW_HOOK_ROW(census, "OptionsServices", options, ShowMessage, LinkSource::kDefault, kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "OptionsServices", options, AuctionGridWindow, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "OptionsServices", options, RunGridColumnDialog, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "OptionsServices", options, ChooseFont, LinkSource::kDefault,
              "a test seam; empty means ChooseFontA");
});
}  // namespace
#pragma pop_macro("ChooseFont")
