#include "system/ServiceOptions.h"

#include "base/HookCensus.h"

ServiceOptions& GetServiceOptions() {
  static ServiceOptions options;
  return options;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ServiceOptions", [](CHookCensus& census) {
  // The record also holds option values; only its links are listed.
  const ServiceOptions& options = GetServiceOptions();
  TW_HOOK_ROW_MIXED(census, "ServiceOptions", options, ShowInOwnBrowser, LinkSource::kOwner,
                    "the main window as it makes its panes; without a main window the hook answers no");
  TW_HOOK_ROW_MIXED(census, "ServiceOptions", options, OpenInSystemBrowser, LinkSource::kDefault,
                    "a test seam; empty means the shell");
});
}  // namespace
