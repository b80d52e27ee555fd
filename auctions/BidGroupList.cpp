#include "auctions/BidGroupList.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "base/SyncObjects.h"

namespace {
CBidGroupList& TheBidGroupList() {
  static CBidGroupList list;
  return list;
}
}  // namespace

CBidGroupList& GetBidGroupList() {
  return TheBidGroupList();
}

const CBidGroupList& ReadBidGroupsOnUiThread() {
  return TheBidGroupList();
}

int UpdateBidGroupCounts() {
  return TheBidGroupList().UpdateAuctionCounts();
}

CBidGroup* CBidGroupList::AddGroup() {
  CBidGroup* group = new CBidGroup();
  group->GroupId = GetHighestId() + 1;
  Add(group);
  return group;
}

bool CBidGroupList::RemoveGroup(CBidGroup* group) {
  return Remove(group) != 0;
}

CBidGroup* CBidGroupList::FindGroup(int id) const {
  for (int i = 0; i < GetSize(); ++i)
    if (GetGroup(i)->GroupId == id) return GetGroup(i);
  return nullptr;
}

int CBidGroupList::GetHighestId() const {
  int highest = 0;
  for (int i = 0; i < GetSize(); ++i)
    if (GetGroup(i)->GroupId > highest) highest = GetGroup(i)->GroupId;
  return highest;
}

int CBidGroupList::Renumber() {
  for (int i = 0; i < GetSize(); ++i)
    for (int j = i + 1; j < GetSize(); ++j)
      if (GetGroup(j)->GroupId == GetGroup(i)->GroupId) GetGroup(j)->GroupId = GetHighestId() + 1;
  return 1;
}

int CBidGroupList::UpdateAuctionCounts() {
  if (!Lock(kLockSettings)) return 0;
  // The groups' counts and order change under lock #1 as well, which the
  // bid pass and the workers read them under (taken after lock #5, the
  // order every thread keeps).
  if (!Lock(kLockData)) {
    Unlock(kLockSettings);
    return 0;
  }
  for (int i = 0; i < GetSize(); ++i) GetGroup(i)->AuctionCount = 0;
  GroupedCount = UngroupedCount = 0;
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  if (hooks.VisitAuctions != nullptr)
    hooks.VisitAuctions([this](CAuctionItem* auction) {
      if (auction->GroupId == 0) {
        ++UngroupedCount;
        return;
      }
      ++GroupedCount;
      if (CBidGroup* group = FindGroup(auction->GroupId)) ++group->AuctionCount;
    });
  Sort([](CObject* first, CObject* second) {
    return _stricmp(static_cast<CBidGroup*>(first)->Name.c_str(),
                    static_cast<CBidGroup*>(second)->Name.c_str()) > 0
               ? 1
               : 0;
  });
  Unlock(kLockData);
  Unlock(kLockSettings);
  return 1;
}
