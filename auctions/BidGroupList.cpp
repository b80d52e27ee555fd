#include "auctions/BidGroupList.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "base/UiThread.h"

namespace {
CBidGroupList& TheBidGroupList() {
  static CBidGroupList list;
  return list;
}

// The UI thread is the only thread that adds, deletes or changes groups, so
// its own reads of them need no lock #1.
void UiThreadReadsGroups() ASSERT_CAPABILITY(g_dataLock) {}
}  // namespace

CBidGroupList& GetBidGroupList() {
  return TheBidGroupList();
}

CUiBidGroups ReadBidGroupsOnUiThread() {
  CheckUiThreadRead("the bid groups (read without lock #1)");
  return CUiBidGroups(TheBidGroupList());
}

int UpdateBidGroupCounts() {
  return TheBidGroupList().UpdateAuctionCounts();
}

int CUiBidGroups::GetSize() const {
  UiThreadReadsGroups();
  return m_list.GetSize();
}

const CBidGroup* CUiBidGroups::GetGroup(int index) const {
  UiThreadReadsGroups();
  return m_list.GetGroup(index);
}

const CBidGroup* CUiBidGroups::FindGroup(int id) const {
  UiThreadReadsGroups();
  return m_list.FindGroup(id);
}

int CUiBidGroups::GetGroupedCount() const {
  UiThreadReadsGroups();
  return m_list.GetGroupedCount();
}

int CUiBidGroups::GetUngroupedCount() const {
  UiThreadReadsGroups();
  return m_list.GetUngroupedCount();
}

CBidGroup* CBidGroupList::AddGroup() {
  CBidGroup* group = new CBidGroup();
  group->GroupId = GetHighestId() + 1;
  m_groups.Add(group);
  return group;
}

bool CBidGroupList::RemoveGroup(CBidGroup* group) {
  return m_groups.Remove(group) != 0;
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
  CSettingsLockHold settings;
  if (!settings.Held()) return 0;
  // The groups' counts and order change under lock #1 as well, which the
  // bid pass and the workers read them under (taken after lock #5, the
  // order every thread keeps).
  CDataLockHold data;
  if (!data.Held()) return 0;
  for (int i = 0; i < GetSize(); ++i) GetGroup(i)->AuctionCount = 0;
  m_groupedCount = m_ungroupedCount = 0;
  const AuctionModelHooks& hooks = GetAuctionModelHooks();
  if (hooks.VisitAuctions != nullptr)
    hooks.VisitAuctions([this](CAuctionItem* auction) {
      // Within the visit, lock #1 taken above is still held.
      AssumeDataLockHeld();
      if (auction->GroupId == 0) {
        ++m_ungroupedCount;
        return;
      }
      ++m_groupedCount;
      if (CBidGroup* group = FindGroup(auction->GroupId)) ++group->AuctionCount;
    });
  m_groups.Sort([](CObject* first, CObject* second) {
    return _stricmp(static_cast<CBidGroup*>(first)->Name.c_str(),
                    static_cast<CBidGroup*>(second)->Name.c_str()) > 0
               ? 1
               : 0;
  });
  return 1;
}
