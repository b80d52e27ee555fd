// Bid-group win limits: the check just before a snipe's bid goes in, and the
// cancel of a group's other snipes once enough of its auctions were won.
#include <string>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotice.h"
#include "auctions/BidGroupList.h"
#include "auctions/RequestQueuePort.h"
#include "base/EventLog.h"

namespace {
// WM_UI_MESSAGE to the list window: a group's snipes were cancelled. It
// names the last auction looked at by number (AuctionNotice).
constexpr int kUiGroupLimitReached = 27;
}  // namespace

int CAuctionList::ReadGroupLimit(int groupId, int* limit) const {
  *limit = 0;
  if (groupId == 0) return kGroupFound;
  ListLock lock(*this);
  if (!lock.Held()) return kGroupBusy;
  const CBidGroup* group = GetBidGroupList().FindGroup(groupId);
  if (group == nullptr) return kGroupGone;
  *limit = group->WinLimit;
  return kGroupFound;
}

void CAuctionList::LogGroupGone(int groupId, const char* what) {
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Bid group %d is no longer there: %s", groupId, what);
}

int CAuctionList::CheckGroupLimit(const CObjectList& items, CAuctionItem* auction, uint32_t source) {
  const int groupId = auction->GroupId;
  int limit = 0;
  const int found = ReadGroupLimit(groupId, &limit);
  if (found == kGroupBusy) return kGroupLimitUnknown;
  if (found == kGroupGone) LogGroupGone(groupId, "its win limit was not checked before the bid");
  if (limit == 0) return 0;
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
  if (!LockList()) return kGroupLimitUnknown;
  for (CObject* object : m_items) {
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
  UnlockList();

  int result = kCancelGroupLimit;
  if (won + unknown < limit) result = limit - (won + unknown) > queued + highBidder ? 0 : kCancelOtherHighBid;
  if (result == 0) return 0;
  if (unknown > 0) result = kCancelUnknownInGroup;
  if (!CancelPendingBids(source, one, 1, result, 1, 0, firstUnknown)) return kGroupLimitUnknown;
  return result;
}

int CAuctionList::EnforceGroupLimit(int groupId, uint32_t source) {
  if (groupId == 0) return 0;
  int limit = 0;
  const int found = ReadGroupLimit(groupId, &limit);
  if (found == kGroupBusy) {
    // The bid-time check counts the group again before each of its bids.
    LogEvent(kLogSystem, 0, nullptr, -1, 0, static_cast<int>(source),
             "Bid group %d is busy: its win limit is checked again before each bid", groupId);
    return 1;
  }
  if (found == kGroupGone) {
    LogGroupGone(groupId, "its win limit was not checked");
    return 0;
  }
  if (limit == 0) return 1;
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
  if (counted < limit || snipes.IsEmpty()) return 1;
  if (CancelPendingBids(source, snipes, 1, kCancelGroupLimit, 1, 1, nullptr))
    PostAuctionNotice(NoticeWindow, kUiGroupLimitReached, last.c_str());
  return 1;
}
