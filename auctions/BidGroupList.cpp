#include "auctions/BidGroupList.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "base/SyncObjects.h"

CBidGroupList& GetBidGroupList() {
  static CBidGroupList list;
  return list;
}

CBidGroup* CBidGroupList::AddGroup() {
  CBidGroup* group = new CBidGroup();
  group->GroupId = GetHighestId() + 1;
  Add(group);
  return group;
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
  for (int i = 0; i < GetSize(); ++i) GetGroup(i)->AuctionCount = 0;
  GroupedCount = UngroupedCount = 0;
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  const CObjectList* auctions = hooks.GetAuctions != nullptr ? hooks.GetAuctions() : nullptr;
  if (auctions != nullptr) {
    for (CObject* object : *auctions) {
      const CAuctionItem* auction = static_cast<const CAuctionItem*>(object);
      if (auction->GroupId == 0) {
        ++UngroupedCount;
        continue;
      }
      ++GroupedCount;
      if (CBidGroup* group = FindGroup(auction->GroupId)) ++group->AuctionCount;
    }
  }
  Sort([](CObject* first, CObject* second) {
    return _stricmp(static_cast<CBidGroup*>(first)->Name.c_str(),
                    static_cast<CBidGroup*>(second)->Name.c_str()) > 0
               ? 1
               : 0;
  });
  Unlock(kLockSettings);
  return 1;
}
