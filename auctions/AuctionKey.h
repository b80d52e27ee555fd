// The one rule for anything that can outlive an auction record (an open
// dialog, an alert line, a balloon, a queued notice): it keeps the record's
// item number, never its pointer, and finds the record again under lock #1
// each time it acts. A record that is no longer in the collection (or in
// DeletedItems, when asked) answers "gone"; a lock that could not be had
// answers so too, and the action does not run. Any thread.
#pragma once
#include <functional>

class CAuctionItem;

enum AuctionLookup : int {
  kAuctionLockFailed = -1,  // lock #1 not had: nothing was done
  kAuctionGone = 0,         // the number names no record any more
  kAuctionFound = 1,        // the action ran with the record, under lock #1
};

// Where a key is looked up.
enum AuctionLookupScope : int {
  kLookupCollection = 0,   // the live collection only
  kLookupWithDeleted = 1,  // the collection, then DeletedItems
};

// Finds itemNumber under lock #1 and runs action with the record while the
// lock is held (the action must not wait for another thread that wants it).
int WithAuction(const char* itemNumber, int scope, const std::function<void(CAuctionItem&)>& action);

// The same, but logs a line when the lock was not had, naming what was not
// done (what: "cancel the bid", ...), so the user sees why nothing happened.
int WithAuctionOrLog(const char* itemNumber, int scope, const char* what,
                     const std::function<void(CAuctionItem&)>& action);

// The text for an answer ("found", "gone", "busy"); tests and log lines.
const char* AuctionLookupText(int answer);
