// The state an auction moves to after a refresh or a bid: won, lost, outbid,
// high bidder, pending snipe, ended. Runs on any thread; DeriveItemState
// takes lock #1 itself when asked. The decision needs the user's accounts,
// which live under lock #5: lock #5 comes before lock #1, so a caller that
// already holds lock #1 reads them first (ReadOwnAccounts) and hands them in.
#pragma once
#include <string>
#include <vector>

class CAuctionItem;

// The user's account names and the default (or first) account's, copied
// under lock #5 (the options page may delete an account while a worker
// decides a state). read is false when the lock was not had: nothing is
// then taken for the user's own.
struct OwnAccounts {
  std::vector<std::string> names;
  std::string defaultName = "default.user";
  bool read = false;
};
// Takes lock #5: never call it holding lock #1. Inside a decision's
// follow-ups (group limits, conditional bids) it gives the accounts that
// decision was made with, without the lock.
OwnAccounts ReadOwnAccounts();

// An auction whose end lies more than this many seconds behind eBay's clock
// is over, whatever its last page said (and the refreshes that ask how it
// went stop there).
constexpr long long kEndedGraceSeconds = 10;

// An ended auction whose end page could not be read is asked again this
// many times, each when its end lies the given seconds behind (a minute,
// ten minutes, an hour), before its won or lost verdict is taken from the
// last page read before the end. A run (or a file loaded) after the end
// counts them from its own first unread answer instead
// (CAuctionItem::EndReaskFrom): nothing is kept of the asks made before.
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
// This form reads the accounts itself, before lock #1: the caller holds no
// lock #1 (lock 0 is then for a record of no collection, as in the tests).
int DeriveItemState(CAuctionItem* auction, int lock, int alerts, int stateHint, int source,
                    int applyBidResult);
// The same with the accounts read beforehand, for a caller that holds lock
// #1 (lock 0) or will take it.
int DeriveItemState(CAuctionItem* auction, const OwnAccounts& own, int lock, int alerts, int stateHint,
                    int source, int applyBidResult);

// The same decision for a record that is not in the auction collection (an
// import candidate): no alerts, no lock, and none of the follow-ups that
// would let the record's data change the collection's groups or
// conditional bids.
int DeriveDetachedItemState(CAuctionItem* auction);
