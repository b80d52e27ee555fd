// The collection's own lists, for the tests that arrange a collection or look
// into it between the steps they run. Product code walks through
// CAuctionList's calls under lock #1 instead.
#pragma once
#include "auctions/AuctionItem.h"
#include "auctions/AuctionListMembers.h"

inline CObjectList& ListedOf(CAuctionList& list) {
  return AuctionListMembers::Items(list);
}
inline const CObjectList& ListedOf(const CAuctionList& list) {
  return AuctionListMembers::Items(const_cast<CAuctionList&>(list));
}
inline CObjectList& DeletedOf(CAuctionList& list) {
  return AuctionListMembers::Deleted(list);
}
inline const CObjectList& DeletedOf(const CAuctionList& list) {
  return AuctionListMembers::Deleted(const_cast<CAuctionList&>(list));
}
inline CObjectList& RemovedOf(CAuctionList& list) {
  return AuctionListMembers::Removed(list);
}
inline CObjectList& PendingOf(CAuctionList& list) {
  return AuctionListMembers::Pending(list);
}
inline CAuctionItem* AuctionAt(const CAuctionList& list, int index) {
  return static_cast<CAuctionItem*>(ListedOf(list).GetAt(index));
}

// Empties the collection at a test's start or end (ClearAll with
// deleteObjects), and says whether it was emptied. A process whose core has
// not made the program's locks yet cannot take lock #1: nothing was added
// then either, so the collection must be empty already.
inline bool ClearCollection(CAuctionList& list, int deleteObjects = 1) {
  if (list.ClearAll(deleteObjects).Done()) return true;
  return ListedOf(list).IsEmpty() && DeletedOf(list).IsEmpty();
}
