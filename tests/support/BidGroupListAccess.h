// The bid group list's own container, for the tests that bind an auction
// file's store to a group list of their own (or to the program's). Product
// code reads and changes the groups through CBidGroupList's calls under
// lock #1 instead.
#pragma once
#include "auctions/BidGroupListMembers.h"

inline CObjectList& GroupsOf(CBidGroupList& list) {
  return BidGroupListMembers::Groups(list);
}
