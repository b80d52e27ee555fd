// Deleting auctions, the periodic clean-ups and the freeing of removed
// records: every way an auction leaves the collection goes through
// LeaveLocked and AnnounceLeave, and only SweepRemovedItems frees (see
// "Record lifetime" in AuctionList.h).
#include <algorithm>
#include <unordered_set>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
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

bool DeletedLongEnough(const CAuctionItem* auction, const CTime& now) {
  return (now - auction->DeletedTime).GetTotalSeconds() > CAuctionList::kKeepDeletedSeconds;
}

}  // namespace

// ---------------------------------------------------------------------------
// The one way out.

bool CAuctionList::LeaveLocked(CAuctionItem* auction, int forGood, const CTime& now, uint64_t serial) {
  const int index = m_items.IndexOf(auction);
  const int deletedIndex = DeletedItems.IndexOf(auction);
  if (index < 0 && deletedIndex < 0) return false;
  if (index >= 0) m_items.DetachAt(index);
  if (!forGood) {
    if (deletedIndex < 0) DeletedItems.Add(auction);
    auction->State |= kStateDeleted;
  } else {
    if (deletedIndex >= 0) DeletedItems.DetachAt(deletedIndex);
    RemovedItems.Add(auction);
    auction->State = (auction->State & ~kStateDeleted) | kStateRemoved;
    m_leftWith[auction] = serial;
  }
  auction->DeletedTime = now;
  return true;
}

void CAuctionList::AnnounceLeave(uint64_t serial) {
  // Posted, never sent: the windows let go of the records when their thread
  // gets to it, which also keeps every record that the current call of that
  // thread found alive until the call is over.
  const HWND window = NoticeWindow;
  if (window == nullptr || !::IsWindow(window)) {
    // No window shows or holds an auction.
    AcknowledgeLeave(serial);
    return;
  }
  const auto post = GetAuctionListServices().PostNotice;
  if ((post != nullptr ? post : &::PostMessageA)(window, WM_AUCTIONS_LEFT, static_cast<WPARAM>(serial), 0))
    return;
  // The window may still show the records: they are kept until a notice
  // that went is handled.
  uint64_t seen = m_unposted.load();
  const bool first = seen == 0;
  while (seen < serial && !m_unposted.compare_exchange_weak(seen, serial)) {}
  if (first)
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
             "The list window's queue is full: the auctions that left are kept until it is told");
}

void CAuctionList::AcknowledgeLeave(uint64_t serial) {
  uint64_t seen = m_acknowledged.load();
  while (seen < serial && !m_acknowledged.compare_exchange_weak(seen, serial)) {}
}

uint64_t CAuctionList::FreeableUpTo() {
  uint64_t limit = m_acknowledged.load();
  std::lock_guard<std::mutex> guard(m_holdMutex);
  if (!m_holds.empty()) limit = std::min(limit, *m_holds.begin());
  return limit;
}

CAuctionHold::CAuctionHold(CAuctionList& list) : m_list(list) {
  std::lock_guard<std::mutex> guard(m_list.m_holdMutex);
  m_at = m_list.m_holds.insert(m_list.m_leaveSerial.load());
}

CAuctionHold::CAuctionHold(CAuctionList& list, SinceAcknowledged) : m_list(list) {
  std::lock_guard<std::mutex> guard(m_list.m_holdMutex);
  m_at = m_list.m_holds.insert(m_list.m_acknowledged.load());
}

CAuctionHold::~CAuctionHold() {
  std::lock_guard<std::mutex> guard(m_list.m_holdMutex);
  m_list.m_holds.erase(m_at);
}

int CAuctionList::SweepRemovedItems() {
  LastRemovedSweep = Now();
  // A notice that could not be posted is posted again first.
  const uint64_t unposted = m_unposted.exchange(0);
  if (unposted > m_acknowledged.load()) AnnounceLeave(unposted);
  // What the queue holds, read before lock #1 (the queue takes lock #2 and
  // then reads records under lock #1). A request that names a removed record
  // can only come from one that holds it already: none appears meanwhile.
  std::vector<const CObject*> named;
  if (PortCollectHeldItems(named) < 0) return 0;
  const std::unordered_set<const CObject*> held(named.begin(), named.end());
  if (!LockList()) return 0;
  const uint64_t limit = FreeableUpTo();
  int count = 0;
  for (int i = RemovedItems.GetSize() - 1; i >= 0; --i) {
    CObject* record = RemovedItems.GetAt(i);
    const auto left = m_leftWith.find(record);
    const uint64_t serial = left != m_leftWith.end() ? left->second : 0;
    if (serial > limit || held.count(record) != 0) continue;
    if (left != m_leftWith.end()) m_leftWith.erase(left);
    RemovedItems.DetachAt(i);
    delete record;
    ++count;
  }
  UnlockList();
  return count;
}

// ---------------------------------------------------------------------------
// The ways out.

AuctionFileResult CAuctionList::ClearAll(int deleteObjects) {
  if (!LockList()) return kAuctionFileNotCleared;
  ++m_clearCount;
  const uint64_t serial = NextLeaveSerial();
  CObjectList gone(false);
  if (deleteObjects) {
    // Not freed here: a bid pass may be walking its copy of the pointers,
    // and requests and windows may still name them.
    const CTime now = Now();
    std::vector<CObject*> all(m_items.begin(), m_items.end());
    all.insert(all.end(), DeletedItems.begin(), DeletedItems.end());
    for (CObject* object : all)
      if (LeaveLocked(static_cast<CAuctionItem*>(object), 1, now, serial)) gone.Add(object);
  }
  DeletedItems.RemoveAll();
  while (!m_items.IsEmpty()) m_items.DetachAt(m_items.GetSize() - 1);
  GetBidGroupList().RemoveAll();
  UnlockList();
  // Their queued work goes too, once lock #1 is let go.
  PortDropRequestsOf(gone);
  AnnounceLeave(serial);
  return 0;
}

int CAuctionList::RemoveAuction(CAuctionItem* auction) {
  if (RemoveForGood(CObjectList(auction, false), 1) > 0) NotifyCollectionChanged();
  return 0;
}

int CAuctionList::RemoveForGood(const CObjectList& items, int dropRequests) {
  if (items.IsEmpty() || !LockList()) return 0;
  const uint64_t serial = NextLeaveSerial();
  const CTime now = Now();
  CObjectList gone(false);
  for (CObject* object : items)
    if (LeaveLocked(static_cast<CAuctionItem*>(object), 1, now, serial)) gone.Add(object);
  UnlockList();
  if (gone.IsEmpty()) return 0;
  if (dropRequests) PortDropRequestsOf(gone);
  AnnounceLeave(serial);
  return gone.GetSize();
}

int CAuctionList::RemoveForGoodIf(CAuctionItem* auction, const std::function<bool(CAuctionItem&)>& mayLeave) {
  if (auction == nullptr || !LockList()) return 0;
  const bool listed = m_items.IndexOf(auction) >= 0 || DeletedItems.IndexOf(auction) >= 0;
  if (!listed || !mayLeave(*auction)) {
    UnlockList();
    return 0;
  }
  const uint64_t serial = NextLeaveSerial();
  LeaveLocked(auction, 1, Now(), serial);
  UnlockList();
  // A request queued after the hold above names a record that has left.
  PortDropRequestsOf(CObjectList(auction, false));
  AnnounceLeave(serial);
  return 1;
}

AuctionDeleteResult CAuctionList::DeleteAuctions(uint32_t source, HWND window, const CObjectList& items,
                                                 uint32_t param, uint32_t tag, int forGood, int notifyGrid) {
  if (items.IsEmpty()) return AuctionDeleteResult(0, 0);
  if (const auto before = GetAuctionListServices().BeforeDelete) before();
  CleanupAllowed = 0;
  if (!LockList()) {
    CleanupAllowed = 1;
    return AuctionDeleteResult::DataBusy();
  }
  const uint64_t serial = NextLeaveSerial();
  const CTime now = Now();
  CObjectList gone(false);
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (!LeaveLocked(auction, forGood, now, serial)) continue;
    QueuePendingAction(kActionDelete, auction, 0);
    gone.Add(auction);
  }
  UnlockList();

  // Each delete request drops the auction's other requests and then holds
  // the record itself until it has run.
  int queued = 0;
  for (CObject* object : gone)
    if (PortAddRequest(source, kRequestDelete, object, window, kDeletePriority, -1, nullptr, 0, param, tag,
                       1) != nullptr)
      ++queued;
  if (!gone.IsEmpty()) {
    NotifyCollectionChanged();
    if (notifyGrid) SendToGrid(kNotifyRemoveRows, gone);
    AnnounceLeave(serial);
  }
  CleanupAllowed = 1;
  return AuctionDeleteResult(gone.GetSize(), queued);
}

void CAuctionList::DeleteAllDeletedItems() {
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", "Delete all deleted items");
  if (!LockList()) return;
  const uint64_t serial = NextLeaveSerial();
  const CTime now = Now();
  CObjectList gone(false);
  const std::vector<CObject*> deleted(DeletedItems.begin(), DeletedItems.end());
  for (CObject* object : deleted)
    if (LeaveLocked(static_cast<CAuctionItem*>(object), 1, now, serial)) gone.Add(object);
  UnlockList();
  PortDropRequestsOf(gone);
  NotifyCollectionChanged();
  AnnounceLeave(serial);
}

int CAuctionList::PurgeDeletedItems() {
  const CTime now = Now();
  LastPurge = now;
  const int days = GetAppSettings().DeletedItemsDays;
  LogEvent(kLogSystem, 0, nullptr, -1, kCleanupIcon, kCleanupSource,
           "Deleted items : Automatically delete auctions after %d days", days);
  if (!LockList()) return 0;
  const uint64_t serial = NextLeaveSerial();
  CObjectList gone(false);
  const std::vector<CObject*> deleted(DeletedItems.begin(), DeletedItems.end());
  for (CObject* object : deleted) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (TotalDays(now - auction->EndTime) < days || !DeletedLongEnough(auction, now)) continue;
    if (LeaveLocked(auction, 1, now, serial)) gone.Add(auction);
  }
  UnlockList();
  if (gone.IsEmpty()) return 0;
  PortDropRequestsOf(gone);
  AnnounceLeave(serial);
  return gone.GetSize();
}

int CAuctionList::AutoDeleteClosed(int checkInterval) {
  const CTime now = Now();
  if (checkInterval && IsTimeSet(LastAutoDelete) && TotalMinutes(now - LastAutoDelete) < 1440) return 0;
  // A clean-up that found the list busy is tried again at the next pass,
  // not a day later.
  const CTime before = LastAutoDelete;
  LastAutoDelete = now;
  const CAppSettings& settings = GetAppSettings();
  LogEvent(kLogSystem, 0, nullptr, -1, kCleanupIcon, kCleanupSource,
           "Automatically delete closed auctions after %d days", settings.AutoDeleteDays);
  // The collected records stay valid until they are deleted below: none
  // that leaves meanwhile is freed while the hold lives.
  CAuctionHold hold(*this);
  CObjectList collected(false);
  if (!LockList()) {
    LastAutoDelete = before;
    return 0;
  }
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    const int state = PlainState(auction->State);
    if (!IsClosedState(state) || !IsTimeSet(auction->EndTime) || auction->EndTime == TimeFarFuture.Get())
      continue;
    if (TotalDays(now - auction->EndTime) < settings.AutoDeleteDays) continue;
    if (settings.AutoDeleteType == 1 && (auction->SnipeKind != kSnipeNone || state == kStateWon)) continue;
    if (settings.AutoDeleteType == 2 && state != kStateLost) continue;
    collected.Add(auction);
  }
  UnlockList();
  const AuctionDeleteResult deleted = DeleteAuctions(kCleanupSource, nullptr, collected, 0, 0, 0, 0);
  if (deleted.Busy()) LastAutoDelete = before;
  return deleted.Queued();
}

int CAuctionList::ValidateGroupIds(const CObjectList* array) {
  if (!LockList()) return 0;
  const CBidGroupList& groups = GetBidGroupList();
  for (CObject* object : array != nullptr ? *array : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (auction->GroupId != 0 && groups.FindGroup(auction->GroupId) == nullptr) auction->GroupId = 0;
  }
  UnlockList();
  return 1;
}
