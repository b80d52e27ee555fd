// AuctionListMembers: the collection's containers, for auctions/ only (the
// auction file binds its store to them) and for the tests that arrange a
// collection. Every accessor needs lock #1, and clang's thread-safety check
// holds each caller to it. Code outside auctions/ never includes this header:
// it walks through CAuctionList's own calls.
#pragma once
#include "auctions/AuctionList.h"

struct AuctionListMembers {
  static CObjectList& Items(CAuctionList& list) REQUIRES(g_dataLock) { return list.m_items; }
  static CObjectList& Deleted(CAuctionList& list) REQUIRES(g_dataLock) { return list.DeletedItems; }
  static CObjectList& Removed(CAuctionList& list) REQUIRES(g_dataLock) { return list.RemovedItems; }
  static CObjectList& Pending(CAuctionList& list) REQUIRES(g_dataLock) { return list.PendingActions; }
};
