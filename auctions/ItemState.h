// The state an auction moves to after a refresh or a bid: won, lost, outbid,
// high bidder, pending snipe, ended. Runs on any thread; DeriveItemState
// takes lock #1 itself when asked (the bid pass and the workers that already
// hold it pass 0).
#pragma once

class CAuctionItem;

// An auction whose end lies more than this many seconds behind eBay's clock
// is over, whatever its last page said (and the refreshes that ask how it
// went stop there).
constexpr long long kEndedGraceSeconds = 10;

// An ended auction whose end page could not be read is asked again this
// many times, each when its end lies the given seconds behind (a minute,
// ten minutes, an hour), before its won or lost verdict is taken from the
// last page read before the end.
constexpr int kEndReaskCount = 3;
long long EndReaskAfterSeconds(int asksMade);
// What the log line and the alert of such a verdict add.
constexpr char kUnreadOutcomeNote[] =
    "the end page could not be read: the outcome was taken from the last page read before the end";
// That verdict: won when the user was the high bidder, lost with a snipe or
// a bid placed, as the last page read before the end said, with its alert
// pending and an event-log line that says so. The auction keeps its unread
// mark (for the alert's text) until a page of it is read. Takes lock #1
// itself; returns the new state.
int SettleUnreadEnd(CAuctionItem* auction, int source);

// 1 when userId is not empty and equals the auction's bidding account or,
// with anyAccount, the user name of any configured eBay account
// (case-sensitive).
bool IsOwnUserId(const CAuctionItem* auction, const char* userId, int anyAccount);

// Decides the auction's state from stateHint (the current state when 0), its
// high bidder, seller, snipe, the eBay clock and, with applyBidResult, the
// bid result eBay gave (BidResultBits, cleared afterwards; 4096 closes the
// auction). Stores it with SetState (alerts as asked), marks the unknown
// high bidder notice, settles the high bidder and counts, and after the lock
// is released checks the group's win limit and triggers the conditional bids
// that depend on a won or lost auction. The deleted bits of the state are
// kept. Returns the new state code (without the deleted bits).
int DeriveItemState(CAuctionItem* auction, int lock, int alerts, int stateHint, int source,
                    int applyBidResult);

// The same decision for a record that is not in the auction collection (an
// import candidate): no alerts, no lock, and none of the follow-ups that
// would let the record's data change the collection's groups or
// conditional bids.
int DeriveDetachedItemState(CAuctionItem* auction);
