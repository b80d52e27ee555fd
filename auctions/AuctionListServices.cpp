/*
 * Keeps the program's one AuctionListServices record, sends questions to the user through its
 * AskUser or a plain message box, and registers a census record naming each of its nine pointers
 * with a link source and, where given, what an empty one means.
 */
#include "auctions/AuctionListServices.h"

#include "base/HookCensus.h"

AuctionListServices& GetAuctionListServices() {
  // Built once, on first call, from the member defaults: until start-up sets them,
  // HasWebSnipeCredentials points at HasWebSnipeLogin and the rest are null.
  static AuctionListServices services;
  return services;
}

int AskAuctionListUser(HWND parent, const char* text, const char* caption, UINT type) {
  const AuctionListServices& services = GetAuctionListServices();
  if (services.AskUser != nullptr) return services.AskUser(parent, text, caption, type);
  // Reached with a null AskUser: the same arguments go to the system message box, so callers get
  // the same answer codes either way.
  return ::MessageBoxA(parent, text, caption, type);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AuctionListServices", [](CHookCensus& census) {
  const AuctionListServices& model = GetAuctionListServices();
  TW_HOOK_ROW(census, "AuctionListServices", model, AskUser, LinkSource::kDefault, kMessageBoxSeamReason);
  TW_HOOK_ROW(census, "AuctionListServices", model, RunGroupPropertiesDialog, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionListServices", model, HasWebSnipeCredentials, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionListServices", model, GetAlertSetting, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionListServices", model, GetAlertMinutes, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionListServices", model, FormatAlertText, LinkSource::kRoot, nullptr);
  TW_HOOK_ROW(census, "AuctionListServices", model, PostNotice, LinkSource::kDefault,
              "a test seam; empty means PostMessageA");
  TW_HOOK_ROW(census, "AuctionListServices", model, BetweenQueueHolds, LinkSource::kDefault,
              "a test seam; empty means nothing runs between two holds of a queueing");
  TW_HOOK_ROW(census, "AuctionListServices", model, BeforeDelete, LinkSource::kDefault,
              "a test seam; empty means nothing runs before a delete takes lock #1");
});
}  // namespace
