/*
 * Resets a bid pass's record at the start of each pass and reads the ending-soon alert minutes,
 * which the pass then looks up by alert kind in the order of kAlertKinds.
 */
#include "auctions/CyclePass.h"

#include "auctions/AuctionListServices.h"

void CCyclePass::BeginPass() {
  ConditionCheckList.RemoveAll();
  RefreshList.RemoveAll();
  EndedList.RemoveAll();
  UnreadEndedList.RemoveAll();
  PreBidList.RemoveAll();
  BidList.RemoveAll();
  Stamps.clear();
  NextBidSeconds = kNoBidSeconds;
  Source = 0;
  SnipeCount = 0;
}

void CCyclePass::LookUpAlertKinds() {
  const AuctionListServices& services = GetAuctionListServices();
  // Without the alert engine's hook the minutes keep their last values, which start at 10 each.
  if (services.GetAlertMinutes == nullptr) return;
  for (int i = 0; i < 4; ++i) AlertMinutes[i] = services.GetAlertMinutes(kAlertKinds[i]);
}

int CCyclePass::AlertMinutesOf(int kind) const {
  for (int i = 0; i < 4; ++i)
    if (kAlertKinds[i] == kind) return AlertMinutes[i];
  return 0;
}
