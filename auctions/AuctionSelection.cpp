/*
 * Recounts a selection from zero: each auction adds to Selected and to every counter its state
 * matches, and the marks are then set from the final counts.
 */
#include "auctions/AuctionSelection.h"

#include "auctions/AuctionItem.h"

void CAuctionSelection::CountStates() {
  ResetCounts();
  for (CObject* object : *this) {
    const CAuctionItem* auction = static_cast<const CAuctionItem*>(object);
    const int state = auction->State;
    ++Selected;
    // Each test stands alone, so one auction may add to several counters; bid-placed and pending
    // both count as Pending.
    if (IsDeletedState(state)) ++Deleted;
    if (IsOpenState(state)) ++Open;
    switch (PlainState(state)) {
      case kStateBidPlaced:
      case kStatePending: ++Pending; break;
      case kStateOutbid: ++Outbid; break;
      case kStateHighBidder: ++HighBidder; break;
      case kStateWon: ++Won; break;
      case kStateLost: ++Lost; break;
      default: break;
    }
    if (IsClosedState(state)) ++Closed;
    if (auction->IsRefreshable()) ++Refreshable;
  }
  SeveralOpen = Open > 1;
  AnyOpen = Open > 0;
  AnyWithBid = Outbid + HighBidder + Pending > 0;
  AnyRefreshable = Refreshable > 0;
}
