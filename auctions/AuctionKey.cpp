/*
 * Finds auction records again by item number under the auction list's kLockData lock, so holders
 * act through a number rather than a kept pointer. WithAuctionIn is the single-record core: it
 * locks, tries the live collection and, when scope asks, the deleted records, runs the action
 * while still locked, and answers found, gone or lock failed. FindListedAuctions does the same for
 * many numbers in one lock hold. RefindAuctions adds an all-or-nothing rule to it and
 * RefindRemainingOrTell a whatever-remains rule. The OrTell functions turn a failure into message
 * text from GoneAuctionsText, shown only after the lock is let go.
 */
#include "auctions/AuctionKey.h"

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"

int WithAuction(const char* itemNumber, int scope, const std::function<void(CAuctionItem&)>& action) {
  return WithAuctionIn(GetAuctionList(), itemNumber, scope, action);
}

int WithAuctionIn(CAuctionList& list, const char* itemNumber, int scope,
                  const std::function<void(CAuctionItem&)>& action) {
  // A null or empty number answers gone without taking the lock.
  if (itemNumber == nullptr || itemNumber[0] == '\0') return kAuctionGone;
  if (!list.Lock(kLockData)) return kAuctionLockFailed;
  CAuctionItem* auction = list.FindAuction(itemNumber);
  // Deleted records are searched only when scope asks and the live collection has no match.
  if (auction == nullptr && scope == kLookupWithDeleted) auction = list.FindDeletedAuction(itemNumber);
  // An empty action is allowed; the call then only reports whether the record is there.
  if (auction != nullptr && action) action(*auction);
  list.Unlock(kLockData);
  return auction != nullptr ? kAuctionFound : kAuctionGone;
}

int WithAuctionOrLog(const char* itemNumber, int scope, const char* what,
                     const std::function<void(CAuctionItem&)>& action) {
  const int answer = WithAuction(itemNumber, scope, action);
  // Only a lock failure is logged; a gone record is left to the caller. A null what becomes "act
  // on it".
  if (answer == kAuctionLockFailed)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Auction %s is busy: could not %s, please try again",
             itemNumber != nullptr ? itemNumber : "", what != nullptr ? what : "act on it");
  return answer;
}

int RefindAuctions(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                   std::vector<std::string>* gone, int scope) {
  records->clear();
  gone->clear();
  CObjectList found(false);
  // FindListedAuctions answers only found or lock failed, so any other answer is treated as a lock
  // failure.
  if (FindListedAuctions(numbers, scope, found, gone) != kAuctionFound) return kAuctionLockFailed;
  for (CObject* object : found) records->push_back(static_cast<CAuctionItem*>(object));
  if (gone->empty()) return kAuctionFound;
  // All or nothing: one missing number empties records even though the found ones were added.
  // Example: three numbers with one gone give empty records, one entry in gone and kAuctionGone.
  records->clear();
  return kAuctionGone;
}

std::vector<std::string> AuctionNumbers(const std::vector<CAuctionItem*>& records) {
  std::vector<std::string> numbers;
  for (const CAuctionItem* auction : records)
    numbers.push_back(auction != nullptr ? auction->ItemNumber : "");
  return numbers;
}

std::vector<std::string> AuctionNumbers(const CObjectList& records) {
  std::vector<std::string> numbers;
  for (const CObject* object : records)
    numbers.push_back(static_cast<const CAuctionItem*>(object)->ItemNumber);
  return numbers;
}

int FindListedAuctions(const std::vector<std::string>& numbers, int scope, CObjectList& out,
                       std::vector<std::string>* gone) {
  CAuctionList& list = GetAuctionList();
  if (!list.Lock(kLockData)) return kAuctionLockFailed;
  for (const std::string& number : numbers) {
    // An empty number is never looked up and lands in gone as an empty string.
    CAuctionItem* auction = number.empty() ? nullptr : list.FindAuction(number.c_str());
    if (auction == nullptr && !number.empty() && scope == kLookupWithDeleted)
      auction = list.FindDeletedAuction(number.c_str());
    if (auction != nullptr)
      out.Add(auction);
    else if (gone != nullptr)
      gone->push_back(number);
  }
  list.Unlock(kLockData);
  return kAuctionFound;
}

void LogAuctionGone(const char* itemNumber) {
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Auction %s is no longer in the list",
           itemNumber != nullptr ? itemNumber : "");
}

std::string GoneAuctionsText(const std::vector<std::string>& gone, int answer, bool othersDone) {
  // A lock failure gets the busy text, whatever gone holds.
  if (answer == kAuctionLockFailed) return "The auctions are in use. Nothing was changed; please try again.";
  std::string text = gone.size() == 1 ? "This auction is no longer in the list:"
                                      : "These auctions are no longer in the list:";
  for (const std::string& number : gone) text += "\r\n" + number;
  // Singular or plural follows gone.size(). othersDone swaps "Nothing was changed" for the
  // left-out wording.
  text += othersDone ? (gone.size() == 1 ? "\r\nIt was left out; the others were done."
                                         : "\r\nThey were left out; the others were done.")
                     : "\r\nNothing was changed.";
  return text;
}

const char* AuctionLookupText(int answer) {
  switch (answer) {
    case kAuctionFound: return "found";
    case kAuctionGone: return "gone";
    // Every answer other than found and gone, kAuctionLockFailed included, reads "busy".
    default: return "busy";
  }
}

void TellAuctionsBusy(HWND owner, const char* caption) {
  // An empty gone list with a lock failure gives exactly the busy text.
  AskAuctionListUser(owner, GoneAuctionsText({}, kAuctionLockFailed).c_str(), caption,
                     MB_OK | MB_ICONWARNING);
}

bool RefindAuctionsOrTell(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                          HWND owner, const char* caption, int scope) {
  std::vector<std::string> gone;
  const int found = RefindAuctions(numbers, records, &gone, scope);
  if (found == kAuctionFound) return true;
  // Here found is either kAuctionGone or kAuctionLockFailed, and GoneAuctionsText picks the
  // wording from it.
  AskAuctionListUser(owner, GoneAuctionsText(gone, found).c_str(), caption, MB_OK | MB_ICONWARNING);
  return false;
}

int WriteRefoundAuctionsOrTell(const std::vector<std::string>& numbers, int scope, HWND owner,
                               const char* caption,
                               const std::function<void(const std::vector<CAuctionItem*>&)>& write) {
  std::vector<CAuctionItem*> records;
  std::vector<std::string> gone;
  int answer = kAuctionLockFailed;
  CAuctionList& list = GetAuctionList();
  if (list.Lock(kLockData)) {
    answer = RefindAuctions(numbers, &records, &gone, scope);
    // write runs only when every number was found, and still inside this hold of kLockData.
    if (answer == kAuctionFound) write(records);
    list.Unlock(kLockData);
  }
  // Told once the lock is let go: the other threads do not wait for the
  // user's OK.
  if (answer != kAuctionFound)
    AskAuctionListUser(owner, GoneAuctionsText(gone, answer).c_str(), caption, MB_OK | MB_ICONWARNING);
  return answer;
}

bool RefindRemainingOrTell(const std::vector<std::string>& numbers, std::vector<CAuctionItem*>* records,
                           HWND owner, const char* caption, int scope) {
  records->clear();
  std::vector<std::string> gone;
  CObjectList found(false);
  const int answer = FindListedAuctions(numbers, scope, found, &gone);
  for (CObject* object : found) records->push_back(static_cast<CAuctionItem*>(object));
  // The user is told on a lock failure or when some numbers are gone. othersDone is true when some
  // records remain. Example: three numbers with one gone show that one, "It was left out; the
  // others were done.", and the call returns true.
  if (answer != kAuctionFound || !gone.empty())
    AskAuctionListUser(owner, GoneAuctionsText(gone, answer, !records->empty()).c_str(), caption,
                       MB_OK | MB_ICONWARNING);
  // After a lock failure records stays empty, so the answer is false.
  return !records->empty();
}
