// Conditional bids: a snipe that goes in only when another auction was won
// or lost, or only while its own auction has no bids.
#include <cstring>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/ItemState.h"
#include "base/LockSwitch.h"

namespace {

// The values stored in ConditionType: 1 lets the snipe stand only if the condition auction ends
// won, 2 only if it ends lost, and 3 only while the snipe's own auction has no bids.
enum ConditionType : int {
  kConditionWon = 1,
  kConditionLost = 2,
  kConditionNoBids = 3,
};

// Whether auction waits on the outcome of the auction numbered itemNumber.
bool DependsOn(const CAuctionItem* auction, const char* itemNumber) {
  // Closed or unsniped auctions never count as dependents, and the item number must match exactly,
  // byte for byte.
  return !IsClosedState(auction->State) && auction->SnipeKind != kSnipeNone && auction->ConditionType != 0 &&
         strcmp(auction->ConditionItem, itemNumber) == 0;
}

}  // namespace

// Copies the type and bid count under the auction's own lock and lets go before reading the other
// auction. Returns 0 when that lock is not taken, nothing is to be checked, or the condition still
// holds. Returns 1 after the cancel and the re-derived state. Returns kConditionCancelFailed when
// CancelPendingBids could not lock.
int CAuctionList::EvaluateCondition(CAuctionItem* auction, CAuctionItem* conditionAuction, uint32_t source) {
  int type = 0;
  int bidCount = 0;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return 0;
    if (IsClosedState(auction->State) || auction->SnipeKind == kSnipeNone || auction->ConditionType == 0)
      return 0;
    type = auction->ConditionType;
    bidCount = auction->BidCount;
  }
  int c = 0;
  int conditionFlags = 0;
  if (conditionAuction != nullptr) {
    c = PlainState(conditionAuction->GetState(1));
    conditionFlags = conditionAuction->GetItemFlags(1);
  }

  bool cancel = false;
  int reason = kCancelCondition;
  // An unknown high bidder outranks the state. With OnUnknownStatus -1, every type is cancelled.
  // With 0, a won condition is kept and a lost one is cancelled; 1 does the reverse. A no-bids
  // condition is never cancelled on this branch.
  if (conditionAuction != nullptr && (conditionFlags & kItemHighBidderUnknown)) {
    const int u = GetAppSettings().OnUnknownStatus;
    reason = kCancelConditionUnknown;
    if (u == -1)
      cancel = true;
    else if (type == kConditionWon)
      cancel = u != 0;
    else if (type == kConditionLost)
      cancel = u != 1;
  } else if (type == kConditionWon) {
    cancel = c != kStateWon;
  } else if (type == kConditionLost) {
    cancel = c != kStateLost;
  } else if (type == kConditionNoBids) {
    // The count comes from the copy taken under the lock, not from a fresh read.
    cancel = bidCount != 0;
  }
  if (!cancel) return 0;

  // Lock #1 is taken inside CancelPendingBids and the grid is told. onlyActive is 0 because the
  // snipe was already checked above.
  CObjectList one(auction, false);
  if (!CancelPendingBids(source, one, 1, reason, 1, 0, conditionAuction)) return kConditionCancelFailed;
  DeriveItemState(auction, 1, 0, 0, static_cast<int>(source), 0);
  return 1;
}

// The condition item is copied under the lock so that the lookup works on a stable number. A
// cancel (1) is reported as kCancelCondition; 0 and the failure code pass through unchanged.
int CAuctionList::CheckConditionAtBid(const CObjectList& items, CAuctionItem* auction, uint32_t source) {
  (void)items;
  char conditionItem[sizeof(auction->ConditionItem)] = "";
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held() || auction->ConditionType == 0) return 0;
    memcpy(conditionItem, auction->ConditionItem, sizeof(conditionItem));
  }
  CAuctionItem* conditionAuction = LookupAuction(conditionItem);
  const int cancelled = EvaluateCondition(auction, conditionAuction, source);
  return cancelled > 0 ? kCancelCondition : cancelled;
}

// The hold keeps every snapshotted record from being freed while the loop runs. LookupAuction may
// return null, which EvaluateCondition accepts.
void CAuctionList::EvaluateConditionalBids(uint32_t source) {
  CAuctionHold hold(*this);
  CObjectList auctions(false);
  if (!SnapshotAuctions(auctions)) return;
  for (CObject* object : auctions) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (IsClosedState(auction->GetState(1)) || auction->ConditionType == 0) continue;
    EvaluateCondition(auction, LookupAuction(auction->ConditionItem), source);
  }
}

// Walks the items in order and stops the whole walk, rather than skipping, at the first one whose
// reserve is not met or whose high bidder is unknown. With stopAtOpen it also stops at the first
// open one. Each dependent that is cancelled gets kCancelConditionNotMet as its last result.
void CAuctionList::TriggerConditionalBids(const CObjectList& items, int stopAtOpen, uint32_t source) {
  CAuctionHold hold(*this);
  CObjectList auctions(false);
  if (!SnapshotAuctions(auctions)) return;
  for (CObject* walkedObject : items) {
    auto* walked = static_cast<CAuctionItem*>(walkedObject);
    const int state = walked->GetState(1);
    if ((stopAtOpen && IsOpenState(state)) ||
        (walked->GetItemFlags(1) & (kItemReserveNotMet | kItemHighBidderUnknown)))
      break;
    for (CObject* object : auctions) {
      auto* dependent = static_cast<CAuctionItem*>(object);
      if (dependent == walked || !DependsOn(dependent, walked->ItemNumber)) continue;
      if (EvaluateCondition(dependent, walked, source) > 0)
        dependent->SetLastResult(0, kCancelConditionNotMet, 1, 0);
    }
  }
}

// Returns 0 also when lock #1 cannot be taken.
int CAuctionList::HasConditionalDependents(const CAuctionItem* auction) const {
  ListLock lock(*this);
  if (!lock.Held()) return 0;
  for (CObject* object : m_items) {
    auto* other = static_cast<CAuctionItem*>(object);
    if (other != auction && DependsOn(other, auction->ItemNumber)) return 1;
  }
  return 0;
}

// Asks at most once, about the first open auction that has dependents. Returns 0 only on a No
// answer and 1 otherwise; *asked says whether the question was put.
int CAuctionList::ConfirmConditionalBidCancel(const CObjectList& items, HWND window, int* asked) {
  if (asked != nullptr) *asked = 0;
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (IsClosedState(auction->State) || !HasConditionalDependents(auction)) continue;
    if (asked != nullptr) *asked = 1;
    return AskAuctionListUser(window,
                              "This auction is set to triger conditional bid(s) that will be "
                              "cancelled.\nDo you want to continue ?",
                              "Warning", MB_YESNO | MB_ICONWARNING) == IDNO
               ? 0
               : 1;
  }
  return 1;
}
