// Bid-group win limits: the check just before a snipe's bid goes in, and the
// cancel of a group's other snipes once enough of its auctions were won.
#include <string>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotice.h"
#include "auctions/BidGroupList.h"
#include "auctions/RequestQueuePort.h"

namespace {
// WM_UI_MESSAGE to the list window: a group's snipes were cancelled. It
// names the last auction looked at by number (AuctionNotice).
constexpr int kUiGroupLimitReached = 27;
}  // namespace

int CAuctionList::CheckGroupLimit(const CObjectList& items, CAuctionItem* auction, uint32_t source) {
  const int groupId = auction->GroupId;
  const CBidGroup* group = groupId != 0 ? GetBidGroupList().FindGroup(groupId) : nullptr;
  if (group == nullptr || group->WinLimit == 0) return 0;
  const int limit = group->WinLimit;
  CObjectList one(auction, false);

  CObjectList alreadyDue(false);
  CollectAuctions(alreadyDue, kFilterEvery, groupId, 0, &items, nullptr, nullptr);
  const int queuedElsewhere = PortCountBidRequests(groupId, auction);
  // A count that could not be read may be too low: no bid on this pass.
  if (queuedElsewhere < 0) return kGroupLimitUnknown;
  const int queued = queuedElsewhere + alreadyDue.GetSize();
  if (queued >= limit) {
    if (!CancelPendingBids(source, one, 1, kCancelNotGuaranteed, 1, 0, nullptr)) return kGroupLimitUnknown;
    return kCancelNotGuaranteed;
  }

  const int onUnknown = GetAppSettings().OnUnknownStatus;
  int won = 0, highBidder = 0, unknown = 0;
  CAuctionItem* firstUnknown = nullptr;
  // Counted under one hold of lock #1: without it the limit cannot be known,
  // and no bid goes in on this pass (the snipe stays, and a later pass in
  // its window checks again) rather than one that may be over the user's
  // win limit.
  if (!Lock(kLockData)) return kGroupLimitUnknown;
  for (CObject* object : *this) {
    auto* other = static_cast<CAuctionItem*>(object);
    // The auction about to bid does not count toward its own limit.
    if (other == auction || other->GroupId != groupId) continue;
    const int state = PlainState(other->State);
    const int flags = other->ItemFlags;
    // Each auction counts once: a won or leading auction also carries the
    // own-high-bidder flag.
    if (state == kStateWon) {
      ++won;
    } else if (state == kStateHighBidder) {
      ++highBidder;
    } else if ((flags & (kItemHighBidderUnknown | kItemOwnHighBidder)) && onUnknown != 1) {
      ++unknown;
      if (firstUnknown == nullptr) firstUnknown = other;
    }
  }
  Unlock(kLockData);

  int result = kCancelGroupLimit;
  if (won + unknown < limit) result = limit - (won + unknown) > queued + highBidder ? 0 : kCancelOtherHighBid;
  if (result == 0) return 0;
  if (unknown > 0) result = kCancelUnknownInGroup;
  if (!CancelPendingBids(source, one, 1, result, 1, 0, firstUnknown)) return kGroupLimitUnknown;
  return result;
}

int CAuctionList::EnforceGroupLimit(int groupId, uint32_t source) {
  const CBidGroup* group = groupId != 0 ? GetBidGroupList().FindGroup(groupId) : nullptr;
  if (group == nullptr) return 0;
  if (group->WinLimit == 0) return 1;
  const int onUnknown = GetAppSettings().OnUnknownStatus;
  int counted = 0;
  CObjectList snipes(false);
  std::string last;
  CAuctionHold hold(*this);
  CObjectList auctions(false);
  if (!SnapshotAuctions(auctions)) return 1;
  for (CObject* object : auctions) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (auction->GroupId != groupId) continue;
    last = auction->ItemNumber;
    const int state = auction->GetState(1);
    if (PlainState(state) == kStateWon ||
        ((auction->GetItemFlags(1) & kItemHighBidderUnknown) && onUnknown == 0))
      ++counted;
    if (IsOpenState(state) && auction->SnipeKind == kSnipeAtBidTime) snipes.Add(auction);
  }
  if (counted < group->WinLimit || snipes.IsEmpty()) return 1;
  if (CancelPendingBids(source, snipes, 1, kCancelGroupLimit, 1, 1, nullptr))
    PostAuctionNotice(NoticeWindow, kUiGroupLimitReached, last.c_str());
  return 1;
}
