// CBidGroupList: the global list of bid groups (it owns them), saved in the
// auction file, with the numbers of grouped and ungrouped auctions. One
// instance (GetBidGroupList). Only the UI thread (and the auction file's
// load, which it runs) adds, deletes and changes groups, always under lock
// #1; any other thread (the bid pass, the workers) reads them under lock #1
// only. UpdateAuctionCounts takes lock #5 and then lock #1 itself.
//
// Clang's thread-safety check holds callers to that rule: the groups are a
// private container guarded by lock #1, and every call that reads or changes
// them needs the lock, so a reference kept after the lock is let go is
// caught where it is used. The UI thread, the only writer, may read without
// the lock through ReadBidGroupsOnUiThread alone, which checks its caller at
// run time; a change of a group's fields there still takes lock #1 and
// GetBidGroupList. The auction file binds its store to the container through
// BidGroupListMembers.h.
#pragma once
#include "auctions/BidGroup.h"
#include "base/LockCapabilities.h"
#include "base/LockableList.h"

// The lockable-list base is private: the groups live in the guarded member
// below, never in a list that code outside could walk without the lock.
class CBidGroupList : private CLockableList {
public:
  CBidGroupList() = default;
  ~CBidGroupList() override = default;

  // After the auction file is loaded: ids made unique again.
  int OnOptionsLoaded() override REQUIRES(g_dataLock) { return Renumber(); }

  int GetSize() const REQUIRES(g_dataLock) { return m_groups.GetSize(); }
  CBidGroup* GetGroup(int index) const REQUIRES(g_dataLock) {
    return static_cast<CBidGroup*>(m_groups.GetAt(index));
  }
  // The groups in order (CObject pointers to CBidGroup records).
  auto begin() const REQUIRES(g_dataLock) { return m_groups.begin(); }
  auto end() const REQUIRES(g_dataLock) { return m_groups.end(); }
  // Appends group as it is; the list owns it from then on.
  void Add(CBidGroup* group) REQUIRES(g_dataLock) { m_groups.Add(group); }
  // A new reset group with the highest id plus 1 (1 in an empty list),
  // appended.
  CBidGroup* AddGroup() REQUIRES(g_dataLock);
  // Takes the group out and deletes it; false when it was not listed.
  [[nodiscard]] bool RemoveGroup(CBidGroup* group) REQUIRES(g_dataLock);
  // Deletes every group.
  void RemoveAll() REQUIRES(g_dataLock) { m_groups.RemoveAll(); }
  // The first group with that id, or null.
  CBidGroup* FindGroup(int id) const REQUIRES(g_dataLock);
  int GetHighestId() const REQUIRES(g_dataLock);
  // For every pair of groups i < j with equal ids, group j gets the next free
  // id. Returns 1.
  int Renumber() REQUIRES(g_dataLock);
  // Under lock #5: counts the collection's auctions into their groups and
  // into the grouped and ungrouped counts, then sorts the groups by name
  // ignoring case. 0 when a lock was not obtained, else 1. Takes lock #5 and
  // then lock #1 itself (a caller may hold lock #5 already).
  int UpdateAuctionCounts();
  // The counts of the last UpdateAuctionCounts.
  int GetGroupedCount() const REQUIRES(g_dataLock) { return m_groupedCount; }
  int GetUngroupedCount() const REQUIRES(g_dataLock) { return m_ungroupedCount; }

private:
  friend struct BidGroupListMembers;

  // Owning: the groups.
  CObjectList m_groups GUARDED_BY(g_dataLock){true};
  int m_groupedCount GUARDED_BY(g_dataLock) = 0;
  int m_ungroupedCount GUARDED_BY(g_dataLock) = 0;
};

// The one list, for any thread that holds lock #1 (the reference is used
// only while the lock is held).
CBidGroupList& GetBidGroupList() REQUIRES(g_dataLock);

// The UI thread's read of the one list without lock #1: no other thread adds,
// deletes or changes groups, so the UI thread's own reads need no lock. Made
// by ReadBidGroupsOnUiThread, used within the call that made it (it cannot be
// copied); a pointer it hands out stays valid until the UI thread itself
// changes the groups. UI thread only.
class CUiBidGroups {
public:
  explicit CUiBidGroups(const CBidGroupList& list) : m_list(list) {}
  CUiBidGroups(const CUiBidGroups&) = delete;
  CUiBidGroups& operator=(const CUiBidGroups&) = delete;

  int GetSize() const;
  const CBidGroup* GetGroup(int index) const;
  const CBidGroup* FindGroup(int id) const;
  int GetGroupedCount() const;
  int GetUngroupedCount() const;

private:
  const CBidGroupList& m_list;
};

// The read above. Another thread's call is reported (base/UiThread.h: the
// test programs fail the test, the program writes one log line) and still
// answered.
CUiBidGroups ReadBidGroupsOnUiThread();
// UI thread: the one list's UpdateAuctionCounts (it takes lock #5 and then
// lock #1 itself). Returns its answer.
int UpdateBidGroupCounts();
