// Cancelling snipes, with the reason logged and shown in the grid.
#include <cstring>
#include <string>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroupList.h"
#include "auctions/ConditionText.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "auctions/PendingAction.h"
#include "base/SafeText.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"

namespace {

constexpr int kCancelIcon = 68;

// Closed auctions (won, lost, ended) are never reopened by a cancel.
bool IsCancellable(const CAuctionItem* auction, int onlyActive) {
  if (IsClosedState(auction->State)) return false;
  return !onlyActive || auction->SnipeKind != kSnipeNone;
}

void FormatCancelText(char* text, size_t size, const CAuctionItem* auction, int reason,
                      const CAuctionItem* conditionAuction) {
  // The name copied under lock #1: the user may rename or delete the group
  // meanwhile.
  std::string name;
  {
    CDataLockHold lock;
    const CBidGroup* group =
        lock.Held() && auction->GroupId != 0 ? GetBidGroupList().FindGroup(auction->GroupId) : nullptr;
    if (group != nullptr) name = group->Name;
  }
  const char* groupName = name.c_str();
  const char* conditionNumber = conditionAuction != nullptr ? conditionAuction->ItemNumber : "";
  char part[256] = "";
  switch (reason) {
    case kCancelOtherHighBid:
      SafeFormat(text, size, "Cancelling pending bid: another high-bid in group (%s)", groupName);
      break;
    case kCancelGroupLimit:
      SafeFormat(text, size, "Cancelling pending bid: Bid group winning limit already reached.(%s)",
                 groupName);
      break;
    case kCancelCondition:
      SafeFormat(part, sizeof(part), " (condition when %s %s)", auction->ConditionItem,
                 GetConditionText(auction->ConditionType));
      SafeFormat(text, size, "%s %s", "Conditional bid cancelled - condition not met", part);
      break;
    case kCancelNotGuaranteed:
      SafeFormat(text, size,
                 "Warning: cancelled pedning bid in group (%s) because of another high bid - "
                 "winning not guaranteed.",
                 groupName);
      break;
    case kCancelUnknownInGroup:
      SafeFormat(text, size,
                 "Cancelling pending bid: Unknown high bidder on %s, conditional bid logic issues (%s)",
                 conditionNumber, groupName);
      SafeFormat(part, sizeof(part), ". Please set the status of %s manually.", conditionNumber);
      SafeAppend(text, part, size);
      break;
    case kCancelConditionUnknown:
      SafeFormat(text, size, "Conditional bid cancelled - unknown high bidder on auction %s",
                 conditionNumber);
      SafeFormat(part, sizeof(part), ". Please set the status of %s manually.", conditionNumber);
      SafeAppend(text, part, size);
      break;
    default: SafeFormat(text, size, "%s", "Cancel peding bid"); break;
  }
}

}  // namespace

void CAuctionList::LogCancel(uint32_t source, CAuctionItem* auction, int reason,
                             CAuctionItem* conditionAuction) {
  char text[512];
  FormatCancelText(text, sizeof(text), auction, reason, conditionAuction);
  CLogEntry* entry =
      LogEventText(kLogBidChanges, 0, auction, -1, kCancelIcon, static_cast<int>(source), text);
  // Posted, not sent: a cancel may run while its caller holds lock #1 (a
  // state derived under the caller's lock that wins a group or decides a
  // condition), and the grid's thread may be waiting for that lock. The log
  // keeps its entries until exit, so the pointer stays good.
  if (entry != nullptr && reason != 0 && NoticeWindow != nullptr)
    PostUiMessageTo(NoticeWindow, kUiSnipeCancelled, entry, 0);
}

int CAuctionList::CancelPendingBids(uint32_t source, const CObjectList& items, int lock, int reason,
                                    int notifyGrid, int onlyActive, CAuctionItem* conditionAuction) {
  CObjectList cancelled(false);
  // Without the lock nothing is cancelled: the caller must not tell anyone
  // that the snipe is gone, because it would still fire.
  if (lock && !Lock(kLockData)) return 0;
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (!IsCancellable(auction, onlyActive)) continue;
    QueuePendingAction(kActionWithdraw, auction, 0);
    auction->LeadSeconds = 0;
    auction->SnipeKind = kSnipeNone;
    auction->MaxBid = 0;
    auction->SetState((auction->State & kStateDeletedBits) | kStateOpen, 0, 0);
    auction->ItemFlags &= ~kItemWebSnipePending;
    if (reason != 0) auction->SetLastResult(0, reason, 0, 0);
    cancelled.Add(auction);
  }
  if (lock) Unlock(kLockData);

  TriggerConditionalBids(items, 0, source);
  for (CObject* object : cancelled)
    LogCancel(source, static_cast<CAuctionItem*>(object), reason, conditionAuction);
  // Posted for the same reason; the list is the caller's and cannot travel
  // with a posted message, so the grid redraws every row.
  if (notifyGrid && NoticeWindow != nullptr && !cancelled.IsEmpty())
    ::PostMessageA(NoticeWindow, WM_AUCTION_NOTIFY, kNotifyRedrawRows, 0);
  return 1;
}
