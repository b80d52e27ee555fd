// BidGroupListMembers: the bid group list's container, for auctions/ only
// (the auction file binds its store to it) and for the tests that arrange a
// store of their own. The accessor needs lock #1, and clang's thread-safety
// check holds each caller to it. Code outside auctions/ never includes this
// header: it goes through CBidGroupList's own calls.
#pragma once
#include "auctions/BidGroupList.h"

struct BidGroupListMembers {
  static CObjectList& Groups(CBidGroupList& list) REQUIRES(g_dataLock) { return list.m_groups; }
};
