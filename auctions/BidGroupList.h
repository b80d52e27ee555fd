// CBidGroupList: the global list of bid groups (it owns them), saved in the
// auction file, with the numbers of grouped and ungrouped auctions. One
// instance (GetBidGroupList). Only the UI thread (and the auction file's
// load, which it runs) adds, deletes and changes groups, always under lock
// #1; any other thread (the bid pass, the workers) reads them under lock #1
// only. UpdateAuctionCounts takes lock #5 and then lock #1 itself.
//
// Clang's thread-safety check holds callers to that rule: GetBidGroupList
// needs lock #1 held; the UI thread, the only writer, may read without it
// through ReadBidGroupsOnUiThread, whose list adds and removes nothing (a
// change of a group's fields there still takes lock #1 and GetBidGroupList).
#pragma once
#include "auctions/BidGroup.h"
#include "base/LockCapabilities.h"
#include "base/LockableList.h"

class CBidGroupList : public CLockableList {
public:
  CBidGroupList() { SetOwnsObjects(true); }
  ~CBidGroupList() override = default;

  // After the auction file is loaded: ids made unique again.
  int OnOptionsLoaded() override { return Renumber(); }

  CBidGroup* GetGroup(int index) const { return static_cast<CBidGroup*>(GetAt(index)); }
  // A new reset group with the highest id plus 1 (1 in an empty list),
  // appended.
  CBidGroup* AddGroup() REQUIRES(g_dataLock);
  // Takes the group out and deletes it; false when it was not listed.
  bool RemoveGroup(CBidGroup* group) REQUIRES(g_dataLock);
  // The first group with that id, or null.
  CBidGroup* FindGroup(int id) const;
  int GetHighestId() const;
  // For every pair of groups i < j with equal ids, group j gets the next free
  // id. Returns 1.
  int Renumber();
  // Under lock #5: counts the collection's auctions into their groups and
  // into GroupedCount and UngroupedCount, then sorts the groups by name
  // ignoring case. 0 when the lock was not obtained, else 1.
  int UpdateAuctionCounts();

  int GroupedCount = 0;
  int UngroupedCount = 0;
};

// The one list, for any thread that holds lock #1 (the reference is used
// only while the lock is held).
CBidGroupList& GetBidGroupList() REQUIRES(g_dataLock);
// The same list, read on the UI thread without lock #1: no other thread
// changes it, so the UI thread's own reads need no lock. Never call it from
// another thread.
const CBidGroupList& ReadBidGroupsOnUiThread();
// UI thread: the one list's UpdateAuctionCounts (it takes lock #5 and then
// lock #1 itself). Returns its answer.
int UpdateBidGroupCounts();
