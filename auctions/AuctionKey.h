// The one rule for anything that can outlive an auction record (an open
// dialog, an alert line, a balloon, a queued notice): it keeps the record's
// item number, never its pointer, and finds the record again under lock #1
// each time it acts. A record that is no longer in the collection (or in
// DeletedItems, when asked) answers "gone"; a lock that could not be had
// answers so too, and the action does not run. Any thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

class CAuctionItem;
class CAuctionList;
class CObjectList;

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
// The same in a collection other than the program's (a window given one).
int WithAuctionIn(CAuctionList& list, const char* itemNumber, int scope,
                  const std::function<void(CAuctionItem&)>& action);

// The same, but logs a line when the lock was not had, naming what was not
// done (what: "cancel the bid", ...), so the user sees why nothing happened.
int WithAuctionOrLog(const char* itemNumber, int scope, const char* what,
                     const std::function<void(CAuctionItem&)>& action);

// The text for an answer ("found", "gone", "busy"); tests and log lines.
const char* AuctionLookupText(int answer);

// For a window that acts on several auctions when the user confirms (the
// cost, bid and alert dialogs): the item numbers it kept are found again
// under lock #1, and records gets the records in the same order.
// kAuctionFound only when every number still names a record (where scope
// says); otherwise records is empty and gone holds the numbers that name none.
int RefindAuctions(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                   std::vector<std::string>* gone, int scope = kLookupCollection);
// The item numbers of records (that the caller holds now).
std::vector<std::string> AuctionNumbers(const std::vector<CAuctionItem*>& records);
std::vector<std::string> AuctionNumbers(const CObjectList& records);
// For a window that acts on what is still there of several auctions: the
// records the numbers still name are appended to out in the numbers' order
// (found under lock #1, where scope says), and gone gets the numbers that
// name none. kAuctionFound when the look-up ran (whether or not some are
// gone), kAuctionLockFailed when lock #1 was not had (nothing found).
int FindListedAuctions(const std::vector<std::string>& numbers, int scope, CObjectList& out,
                       std::vector<std::string>* gone);
// The log line that says an auction a window named is gone.
void LogAuctionGone(const char* itemNumber);
// What such a window tells the user when it could not act: which auctions
// are gone (or that they were busy), and that nothing was changed; with
// othersDone, that only those were left out.
std::string GoneAuctionsText(const std::vector<std::string>& gone, int answer, bool othersDone = false);
// Tells the user on owner (a message with caption) that the auctions were
// busy (lock #1 not had within its wait) and that nothing was changed. UI
// thread.
void TellAuctionsBusy(HWND owner, const char* caption);
// RefindAuctions, telling the user on owner (a message with caption) when
// one is gone or the lock was not had; true when every one was found. UI
// thread.
bool RefindAuctionsOrTell(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                          HWND owner, const char* caption, int scope = kLookupCollection);
// For a window that writes several auctions when the user confirms (the
// notes, cost and flag dialogs): the numbers are found again and write runs
// on their records, all in one hold of lock #1, so that nothing comes
// between the look-up and the write. kAuctionFound: written. Otherwise
// nothing was written and the user was told on owner, once the lock was let
// go, which auctions are gone (kAuctionGone) or that they were busy
// (kAuctionLockFailed: the window keeps what the user entered, for another
// try). UI thread.
int WriteRefoundAuctionsOrTell(const std::vector<std::string>& numbers, int scope, HWND owner,
                               const char* caption,
                               const std::function<void(const std::vector<CAuctionItem*>&)>& write);
// For a window that does what it can of several auctions: records gets the
// records the numbers still name, in order; the user is told on owner which
// are gone and left out (or that lock #1 was not had, then records is
// empty). True when some record remains to act on. UI thread.
bool RefindRemainingOrTell(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                           HWND owner, const char* caption, int scope = kLookupCollection);
