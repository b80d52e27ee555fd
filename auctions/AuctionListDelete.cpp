// Deleting auctions from the collection and the periodic clean-ups. A deleted
// auction stays in memory (DeletedItems, then RemovedItems) for at least five
// minutes, because a queued delete request or a worker may still name it.
#include <unordered_set>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/BidGroupList.h"
#include "base/EventLog.h"
#include "auctions/PendingAction.h"
#include "base/PlaceholderTimes.h"
#include "auctions/RequestQueuePort.h"
#include "base/RequestCodes.h"

namespace {

constexpr int kDeletePriority = 20;
constexpr int kCleanupIcon = 65;
constexpr uint32_t kCleanupSource = 32;

bool KeptLongEnough(const CAuctionItem* auction, const CTime& now) {
  return (now - auction->DeletedTime).GetTotalSeconds() > CAuctionList::kKeepDeletedSeconds;
}

}  // namespace

void CAuctionList::ClearAll(int deleteObjects) {
  if (!Lock(kLockData)) return;
  CObjectList gone(false);
  if (deleteObjects) {
    // Not deleted here: a bid pass may be walking its copy of the pointers,
    // and requests and windows may still name them. They wait with the
    // auctions removed for good until the sweep frees them.
    const CTime now = Now();
    std::unordered_set<const CObject*> held(RemovedItems.begin(), RemovedItems.end());
    auto retire = [&](CObject* object) {
      if (!held.insert(object).second) return;
      auto* auction = static_cast<CAuctionItem*>(object);
      auction->State = (auction->State & ~kStateDeleted) | kStateRemoved;
      auction->DeletedTime = now;
      gone.Add(auction);
    };
    for (CObject* object : *this) retire(object);
    for (CObject* object : DeletedItems) retire(object);
    for (CObject* object : gone) RemovedItems.Add(object);
  }
  DeletedItems.RemoveAll();
  while (!IsEmpty()) DetachAt(GetSize() - 1);
  GetBidGroupList().RemoveAll();
  Unlock(kLockData);
  // Their queued work goes too, once lock #1 is let go (the queue takes
  // lock #2 and then reads records under lock #1).
  PortDropRequestsOf(gone);
}

int CAuctionList::RemoveAuction(CAuctionItem* auction) {
  if (!Lock(kLockData)) return 0;
  const int removed = Remove(auction);
  Unlock(kLockData);
  if (removed) NotifyCollectionChanged();
  return 0;
}

int CAuctionList::DeleteAuctions(uint32_t source, HWND window, const CObjectList& items, uint32_t param,
                                 uint32_t tag, int forGood, int notifyGrid) {
  if (items.IsEmpty()) return 0;
  CleanupAllowed = 0;
  if (!Lock(kLockData)) {
    CleanupAllowed = 1;
    return 0;
  }
  const CTime now = Now();
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    const int index = IndexOf(auction);
    if (index >= 0) DetachAt(index);
    if (!forGood) {
      if (DeletedItems.IndexOf(auction) < 0) DeletedItems.Add(auction);
      auction->State |= kStateDeleted;
    } else {
      DeletedItems.Remove(auction);
      if (RemovedItems.IndexOf(auction) < 0) RemovedItems.Add(auction);
      auction->State = (auction->State & ~kStateDeleted) | kStateRemoved;
    }
    QueuePendingAction(kActionDelete, auction, 0);
    auction->DeletedTime = now;
  }
  Unlock(kLockData);

  int queued = 0;
  for (CObject* object : items)
    if (PortAddRequest(source, kRequestDelete, object, window, kDeletePriority, -1, nullptr, 0, param, tag,
                       1) != nullptr)
      ++queued;
  NotifyCollectionChanged();
  if (notifyGrid) SendToGrid(kNotifyRemoveRows, items);
  CleanupAllowed = 1;
  return queued;
}

void CAuctionList::DeleteAllDeletedItems() {
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", "Delete all deleted items");
  if (!Lock(kLockData)) return;
  // Into RemovedItems rather than deleted now: the sweep deletes them once
  // no request can still name them.
  for (CObject* object : DeletedItems) {
    auto* auction = static_cast<CAuctionItem*>(object);
    const int index = IndexOf(auction);
    if (index >= 0) DetachAt(index);
    auction->State = (auction->State & ~kStateDeleted) | kStateRemoved;
    if (RemovedItems.IndexOf(auction) < 0) RemovedItems.Add(auction);
  }
  DeletedItems.RemoveAll();
  Unlock(kLockData);
  NotifyCollectionChanged();
}

int CAuctionList::SweepRemovedItems() {
  const CTime now = Now();
  LastRemovedSweep = now;
  if (!Lock(kLockData)) return 0;
  int count = 0;
  for (int i = RemovedItems.GetSize() - 1; i >= 0; --i) {
    auto* auction = static_cast<CAuctionItem*>(RemovedItems.GetAt(i));
    if (!KeptLongEnough(auction, now)) continue;
    RemovedItems.Remove(auction);
    ++count;
  }
  Unlock(kLockData);
  return count;
}

int CAuctionList::PurgeDeletedItems() {
  const CTime now = Now();
  LastPurge = now;
  const int days = GetAppSettings().DeletedItemsDays;
  LogEvent(kLogSystem, 0, nullptr, -1, kCleanupIcon, kCleanupSource,
           "Deleted items : Automatically delete auctions after %d days", days);
  if (!Lock(kLockData)) return 0;
  int count = 0;
  for (int i = DeletedItems.GetSize() - 1; i >= 0; --i) {
    auto* auction = static_cast<CAuctionItem*>(DeletedItems.GetAt(i));
    if (TotalDays(now - auction->EndTime) < days || !KeptLongEnough(auction, now)) continue;
    DeletedItems.DetachAt(i);
    const int index = IndexOf(auction);
    if (index >= 0) DetachAt(index);
    if (RemovedItems.IndexOf(auction) < 0) delete auction;
    ++count;
  }
  Unlock(kLockData);
  return count;
}

int CAuctionList::AutoDeleteClosed(int checkInterval) {
  const CTime now = Now();
  if (checkInterval && IsTimeSet(LastAutoDelete) && TotalMinutes(now - LastAutoDelete) < 1440) return 0;
  LastAutoDelete = now;
  const CAppSettings& settings = GetAppSettings();
  LogEvent(kLogSystem, 0, nullptr, -1, kCleanupIcon, kCleanupSource,
           "Automatically delete closed auctions after %d days", settings.AutoDeleteDays);
  CObjectList collected(false);
  if (!Lock(kLockData)) return 0;
  for (CObject* object : *this) {
    auto* auction = static_cast<CAuctionItem*>(object);
    const int state = PlainState(auction->State);
    if (!IsClosedState(state) || !IsTimeSet(auction->EndTime) || auction->EndTime == TimeFarFuture.Get())
      continue;
    if (TotalDays(now - auction->EndTime) < settings.AutoDeleteDays) continue;
    if (settings.AutoDeleteType == 1 && (auction->SnipeKind != kSnipeNone || state == kStateWon)) continue;
    if (settings.AutoDeleteType == 2 && state != kStateLost) continue;
    collected.Add(auction);
  }
  Unlock(kLockData);
  return DeleteAuctions(kCleanupSource, nullptr, collected, 0, 0, 0, 0);
}

int CAuctionList::ValidateGroupIds(const CObjectList* array) {
  if (!Lock(kLockData)) return 0;
  const CBidGroupList& groups = GetBidGroupList();
  for (CObject* object : array != nullptr ? *array : *this) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (auction->GroupId != 0 && groups.FindGroup(auction->GroupId) == nullptr) auction->GroupId = 0;
  }
  Unlock(kLockData);
  return 1;
}
