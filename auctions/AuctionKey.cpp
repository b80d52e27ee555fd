#include "auctions/AuctionKey.h"

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"

int WithAuction(const char* itemNumber, int scope, const std::function<void(CAuctionItem&)>& action) {
  if (itemNumber == nullptr || itemNumber[0] == '\0') return kAuctionGone;
  CAuctionList& list = GetAuctionList();
  if (!list.Lock(kLockData)) return kAuctionLockFailed;
  CAuctionItem* auction = list.FindAuction(itemNumber);
  if (auction == nullptr && scope == kLookupWithDeleted)
    auction = list.FindAuction(itemNumber, &list.DeletedItems);
  if (auction != nullptr && action) action(*auction);
  list.Unlock(kLockData);
  return auction != nullptr ? kAuctionFound : kAuctionGone;
}

int WithAuctionOrLog(const char* itemNumber, int scope, const char* what,
                     const std::function<void(CAuctionItem&)>& action) {
  const int answer = WithAuction(itemNumber, scope, action);
  if (answer == kAuctionLockFailed)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Auction %s is busy: could not %s, please try again",
             itemNumber != nullptr ? itemNumber : "", what != nullptr ? what : "act on it");
  return answer;
}

const char* AuctionLookupText(int answer) {
  switch (answer) {
    case kAuctionFound: return "found";
    case kAuctionGone: return "gone";
    default: return "busy";
  }
}
