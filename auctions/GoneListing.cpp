#include "auctions/GoneListing.h"

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/RequestQueuePort.h"
#include "auctions/ResultCodes.h"
#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "site/EbayClock.h"

namespace {

constexpr int kBidRequests[] = {kRequestPreBid, kRequestBid, kRequestReBid, kRequestBuyItNow};

// Whether the last answers about the listing say "not found": the
// refresh's own result counts as well as the kept one (another refresh of
// the same auction may have stored its own result since), but only while
// the not-found count stands: a page read since set it back to 0.
bool SaysGone(const CAuctionItem& auction, int result) {
  return (result == kResultItemNotFound || auction.LastResult == kResultItemNotFound) &&
         auction.NotFoundCount != 0;
}

// An open auction whose end the clock knows to be past (or whose end page
// was already asked for in vain): the bid pass reads how it went, asking
// again while the page cannot be read, and settles it saying so. Its bid
// may have been placed.
bool EndIsPast(const CAuctionItem& auction) {
  if (auction.EndOutcomeUnread != 0) return true;
  long long left = 0;
  return IsOpenState(auction.State) && IsTimeSet(auction.EndTime) &&
         GetEbayClock().GetTimeLeftSeconds(auction.EndTime, &left) != 0 && left < 0;
}

bool HoldsSnipeOrPurchase(const CAuctionItem& auction) {
  return (auction.SnipeKind == kSnipeAtBidTime && auction.MaxBid > 0) || auction.SnipeKind == kSnipeBuyItNow;
}

// A bid request for the auction waits in the queue or runs; an unreadable
// queue counts as one.
bool BidQueued(CAuctionItem* auction) {
  for (int type : kBidRequests)
    if (PortIsBidAlreadyQueued(auction, type) != 0) return true;
  return false;
}

}  // namespace

bool HasBidGoneOut(const CAuctionItem& auction) {
  const int state = PlainState(auction.State);
  return auction.BidSubmitted != 0 || state == kStateBidPlaced || state == kStateHighBidder ||
         (auction.ItemFlags & kItemOwnHighBidder) != 0 || auction.IsBinCommitted();
}

bool HoldsUserOutcome(const CAuctionItem& auction) {
  return IsClosedState(auction.State) || IsDeletedState(auction.State) || HasBidGoneOut(auction) ||
         auction.Activity == kActivityBidding;
}

GoneListingAnswer TakeGoneListingAnswer(CAuctionItem* auction, int result) {
  GoneListingAnswer answer;
  if (auction == nullptr) return answer;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held() || !SaysGone(*auction, result)) return answer;
  }
  // Read before lock #1 is taken again: the queue takes lock #2 first.
  const bool bidQueued = BidQueued(auction);
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return answer;
  answer.Gone = SaysGone(*auction, result);
  if (!answer.Gone) return answer;
  const bool endPast = EndIsPast(*auction);
  const bool open = IsOpenState(auction->State) && !IsDeletedState(auction->State);
  const int state = PlainState(auction->State);
  const bool ownListing = state == kStateSellingOpen;
  answer.MayLeave = !HoldsUserOutcome(*auction) && !bidQueued && !endPast;
  answer.Tell = auction->GoneTold == 0 && open && !ownListing && !endPast && HoldsSnipeOrPurchase(*auction);
  if (answer.Tell) auction->GoneTold = 1;
  return answer;
}
