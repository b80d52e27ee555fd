/*
 * Keeps the program's one AuctionModelHooks record and registers a census record listing its five
 * pointers, each marked as linked by its owner with one shared reason.
 */
#include "auctions/AuctionModelHooks.h"

#include "base/HookCensus.h"

AuctionModelHooks& GetAuctionModelHooks() {
  // Built on first use with every pointer null.
  static AuctionModelHooks hooks;
  return hooks;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("AuctionModelHooks", [](CHookCensus& census) {
  static constexpr char kWhy[] = "the auction collection at its Init, taken back when it is destroyed";
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  TW_HOOK_ROW(census, "AuctionModelHooks", hooks, VisitAuctions, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "AuctionModelHooks", hooks, GetRefreshInterval, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "AuctionModelHooks", hooks, IsConditionTarget, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "AuctionModelHooks", hooks, CheckGroupWinLimit, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "AuctionModelHooks", hooks, TriggerConditionalBids, LinkSource::kOwner, kWhy);
});
}  // namespace
