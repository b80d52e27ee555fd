/*
 * Decides an auction's state from its page data, its snipe, the eBay clock, eBay's bid result and
 * the user's own accounts. ReadOwnAccounts copies the account names first, since lock #5 must come
 * before lock #1. DeriveItemState then takes lock #1 through CLockSwitch, and DecideItemState
 * computes and stores the state. After the lock is released, the group win-limit and
 * conditional-bid follow-ups run. While those follow-ups run, a thread-local pointer lends them
 * the same accounts so that they never wait for lock #5.
 */
#include "auctions/ItemState.h"

#include <cstring>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/LogEntry.h"
#include "base/PlaceholderTimes.h"
#include "auctions/ResultCodes.h"

namespace {

// The longest user id that stands in for the high bidder after a win.
constexpr size_t kOwnBidderLength = 63;

}  // namespace

namespace {
// The accounts a decision on this thread holds while its follow-ups run
// (a won auction fills its group, an outcome decides a condition): those
// decide other auctions with them, perhaps under the caller's lock #1.
thread_local const OwnAccounts* t_inHand = nullptr;
}  // namespace

OwnAccounts ReadOwnAccounts() {
  // Inside a decision's follow-ups the lent copy is returned, and settings are not read.
  if (t_inHand != nullptr) return *t_inHand;
  OwnAccounts own;
  std::vector<CEbayAccount> accounts;
  // Any answer other than kAccountFound returns read false, no names, and the preset default name.
  if (GetAppSettings().CopyAccounts(&accounts) != CAppSettings::kAccountFound) return own;
  own.read = true;
  const CEbayAccount* byDefault = nullptr;
  for (const CEbayAccount& account : accounts) {
    own.names.push_back(account.UserName);
    if (byDefault == nullptr && account.IsDefault) byDefault = &account;
  }
  // Without an account marked default the first one is taken: for accounts A and B, neither
  // marked, the default name is A's.
  if (byDefault == nullptr && !accounts.empty()) byDefault = &accounts.front();
  if (byDefault != nullptr) own.defaultName = byDefault->UserName;
  return own;
}

namespace {

bool IsOwn(const CAuctionItem* auction, const char* userId, const OwnAccounts& own) {
  if (userId == nullptr || userId[0] == '\0') return false;
  if (strcmp(userId, auction->BidUserId) == 0) return true;
  for (const std::string& name : own.names)
    if (name == userId) return true;
  return false;
}

// An equal maximum counts as short only once a bid exists: MaxBid 1000 against price 1000 is short
// with BidCount 2, but not with BidCount 0.
bool MaxBidFallsShort(CAuctionItem* auction) {
  return (auction->MaxBid == auction->CurrentPrice && auction->BidCount != 0) ||
         auction->MaxBid < auction->CurrentPrice;
}

int OpenState(CAuctionItem* auction, const OwnAccounts& own) {
  if (IsOwn(auction, auction->HighBidder, own)) {
    auction->ItemFlags |= kItemOwnHighBidder;
    // The user bid on eBay's page himself: count it as a bid placed at once.
    if (auction->SnipeKind == kSnipeNone) auction->SnipeKind = kSnipeBidNow;
    return kStateHighBidder;
  }
  if (auction->SnipeKind == kSnipeNone || auction->SnipeKind == kSnipeBuyItNow)
    return (auction->ItemFlags & kItemOwnHighBidder) ? kStateOutbid : kStateOpen;
  if (MaxBidFallsShort(auction) || !auction->MaxBidReachesMinimum()) return kStateOutbid;
  if (auction->SnipeKind == kSnipeAtBidTime) {
    long long left = 0;
    // A bid-time snipe whose bid time has passed on eBay's clock, without the lead, is outbid; if
    // the clock cannot answer, the snipe stays pending.
    if (GetEbayClock().GetTimeLeftSeconds(auction->GetBidTime(), &left) && left <= 0) return kStateOutbid;
    return kStatePending;
  }
  return auction->SnipeKind == kSnipeBidNow ? kStatePending : kStateOutbid;
}

int ApplyBidResult(CAuctionItem* auction, int state) {
  switch (auction->BidResultBits) {
    case kBidResultBought:
    case kBidResultLeading:
    // For example, a leading result makes an open auction high bidder and a closed one won.
    case kBidResultHighBidder: state = IsOpenState(state) ? kStateHighBidder : kStateWon; break;
    case kBidResultWon: state = kStateWon; break;
    case kBidResultOutbid:
      // An ended page can still carry the outbid banner: it never reopens a
      // closed auction, which the user has lost.
      if (IsClosedState(state)) {
        state = kStateLost;
      } else if ((auction->SnipeKind & kSnipeAtBidTime) && !MaxBidFallsShort(auction) &&
                 auction->MaxBidReachesMinimum()) {
        // A bid-time snipe still above the price stays pending, e.g. MaxBid 1500 against 1200; an
        // equal maximum with no bids keeps the state unchanged.
        if (auction->MaxBid > auction->CurrentPrice) state = kStatePending;
      } else {
        state = kStateOutbid;
      }
      break;
    case kBidResultSoldToOther: state = kStateLost; break;
    // "You didn't win" (the reserve-not-met banner among it) on an ended
    // page: lost, even for the last high bidder.
    case kBidResultNotWon:
      if (IsClosedState(state)) state = kStateLost;
      break;
    case kBidResultOfferDeclined: state = IsOpenState(state) ? kStateOutbid : kStateLost; break;
    default: break;
  }
  auction->BidResultBits = 0;
  return state;
}

void SettleBidder(CAuctionItem* auction, int state, const OwnAccounts& accounts) {
  // When the user no longer leads, an empty or own bidder name is replaced by "****", so the
  // bidding account is not shown as leading.
  if ((state == kStateLost || state == kStateOutbid || state == kStatePending) && auction->BidCount != 0 &&
      (auction->HighBidder[0] == '\0' || _stricmp(auction->HighBidder, auction->BidUserId) == 0))
    auction->SetHighBidderEx("****", 0);
  if (state == kStateLost || state == kStateOutbid) auction->BoughtCount = 0;
  if (state == kStateHighBidder || state == kStateWon) {
    std::string own = auction->BidUserId;
    if (own.empty()) own = accounts.defaultName;
    // Accounts that could not be read name no one: the bidder stays as read.
    if (!auction->BidUserId[0] && !accounts.read) own = auction->HighBidder;
    if (_stricmp(auction->HighBidder, own.c_str()) != 0) {
      // At most 63 characters are copied, followed by the terminator.
      size_t length = strnlen(own.c_str(), kOwnBidderLength);
      memcpy(auction->HighBidder, own.c_str(), length);
      auction->HighBidder[length] = '\0';
    }
    // A lead or win implies at least one unit and one bought, and a maximum no lower than the
    // price when none was set.
    if (auction->BidQuantity == 0) auction->BidQuantity = 1;
    if (auction->MaxBid == 0) auction->MaxBid = auction->CurrentPrice;
    if (auction->BoughtCount == 0) auction->BoughtCount = 1;
  }
}

}  // namespace

bool IsOwnUserId(const CAuctionItem* auction, const char* userId, int anyAccount) {
  if (userId == nullptr || userId[0] == '\0') return false;
  if (strcmp(userId, auction->BidUserId) == 0) return true;
  // With anyAccount the accounts are read, and that takes lock #5 unless a decision has lent them.
  return anyAccount && IsOwn(auction, userId, ReadOwnAccounts());
}

namespace {
// The decision itself, under the caller's lock: the new state (without the
// deleted bits) is stored and returned.
int DecideItemState(CAuctionItem* auction, const OwnAccounts& own, int alerts, int stateHint,
                    int applyBidResult) {
  const int oldState = auction->State;
  int state = 0;
  {
    // A deleted auction keeps its deleted bits whatever eBay says.
    const int deletedBits = oldState & kStateDeletedBits;
    // A hint overrides the stored state; SettleUnreadEnd, for example, passes kStateClosed.
    int base = PlainState(stateHint != 0 ? stateHint : oldState);
    state = base;

    if (IsOpenState(base)) state = OpenState(auction, own);

    long long left = 0;
    // An end more than 10 seconds past closes the auction: left -11 closes it, left -10 does not.
    // An unset end time or a clock that cannot answer skips this check.
    if (IsTimeSet(auction->EndTime) && GetEbayClock().GetTimeLeftSeconds(auction->EndTime, &left) &&
        left < -kEndedGraceSeconds)
      base = state = kStateClosed;
    if (applyBidResult == kBidResultEnded) base = state = kStateClosed;

    // A closed auction is won when the user is the high bidder. It is lost when the user once led
    // or had a snipe, except at a fixed price. Otherwise it stays plain closed.
    if (IsClosedState(base)) {
      if (IsOwn(auction, auction->HighBidder, own))
        state = kStateWon;
      else if (((auction->ItemFlags & kItemOwnHighBidder) || auction->SnipeKind != kSnipeNone) &&
               !auction->IsFixedPrice())
        state = kStateLost;
    }

    // eBay's own bid result comes after the page's evidence and may override it.
    if (applyBidResult) state = ApplyBidResult(auction, state);

    // Being the seller overrides any buyer outcome decided above.
    if (IsOwn(auction, auction->Seller, own))
      state = IsClosedState(state) ? kStateSellingClosed : kStateSellingOpen;

    auction->SetState(state | deletedBits, 0, alerts);

    const AuctionModelHooks& hooks = GetAuctionModelHooks();
    // The notice is marked once per auction, and only for grouped or condition-target auctions; it
    // is raised only when a snipe is set.
    if ((auction->ItemFlags & kItemHighBidderUnknown) && !(auction->ItemFlags & kItemUnknownBidderNoticed) &&
        (auction->GroupId != 0 || (hooks.IsConditionTarget != nullptr && hooks.IsConditionTarget(auction)))) {
      auction->ItemFlags |= kItemUnknownBidderNoticed;
      if (auction->SnipeKind != kSnipeNone) auction->SetNotice(kResultUnknownHighBidder, 3, 0);
    }

    // Runs after SetState: the bidder name and counts change, but the stored state does not.
    SettleBidder(auction, state, own);
  }
  return state;
}
}  // namespace

int DeriveItemState(CAuctionItem* auction, int lock, int alerts, int stateHint, int source,
                    int applyBidResult) {
  // Copied before lock #1 is taken: lock #5 is never waited for under it.
  return DeriveItemState(auction, ReadOwnAccounts(), lock, alerts, stateHint, source, applyBidResult);
}

int DeriveItemState(CAuctionItem* auction, const OwnAccounts& own, int lock, int alerts, int stateHint,
                    int source, int applyBidResult) {
  int oldState = 0;
  int state = 0;
  int groupId = 0;
  {
    CLockSwitch guard(auction, lock);
    // Without the lock nothing is decided, and 0 is returned.
    if (!guard.Held()) return 0;
    oldState = auction->State;
    state = DecideItemState(auction, own, alerts, stateHint, applyBidResult);
    // Read under the lock because the follow-ups below run without it.
    groupId = auction->GroupId;
  }

  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  // The previous pointer is restored afterwards, so a nested decision made by a follow-up lends
  // its own accounts only while it runs.
  const OwnAccounts* previous = t_inHand;
  t_inHand = &own;
  if (state == kStateWon && groupId != 0 && hooks.CheckGroupWinLimit != nullptr)
    hooks.CheckGroupWinLimit(groupId, source);
  // Conditional bids fire only when won or lost is new: a repeat refresh of an already won auction
  // triggers nothing.
  if ((state == kStateWon || state == kStateLost) && state != PlainState(oldState) &&
      hooks.TriggerConditionalBids != nullptr)
    hooks.TriggerConditionalBids(auction, source);
  t_inHand = previous;
  return state;
}

long long EndReaskAfterSeconds(int asksMade) {
  static const long long kAfter[kEndReaskCount] = {60, 600, 3600};
  // asksMade 0 gives 60, 1 gives 600, 2 or more give 3600, and a negative count gives 60.
  if (asksMade < 0) return kAfter[0];
  return asksMade < kEndReaskCount ? kAfter[asksMade] : kAfter[kEndReaskCount - 1];
}

int SettleUnreadEnd(CAuctionItem* auction, int source) {
  // Takes lock #1 with alerts and the closed hint; no bid result is applied, so the verdict rests
  // on the stored page data.
  const int state = DeriveItemState(auction, 1, 1, kStateClosed, source, 0);
  LogEvent(kLogBidChanges, 0, auction, -1, 0, 0, "Auction %s - %s",
           state == kStateWon    ? "won"
           : state == kStateLost ? "lost"
                                 : "ended",
           kUnreadOutcomeNote);
  return state;
}

int DeriveDetachedItemState(CAuctionItem* auction) {
  // No lock, no alerts and no follow-ups, though reading the accounts may still take lock #5.
  return DecideItemState(auction, ReadOwnAccounts(), 0, 0, 0);
}
