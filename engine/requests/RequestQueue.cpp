/*
 * Keeps the global work queue. The object list itself holds the pending requests; m_deferred holds
 * deferrable requests until their release, m_running holds the requests workers took, and
 * m_recentBids holds copies of recent bids and pre-bids. AddRequest files work under lock #2
 * through AddLocked, which defers, merges duplicates, skips picture fetches in flight and keeps
 * the CPendingRequestIndex in step. Wake-ups are signalled only after the lock is released, or are
 * added to the caller's tally. GetNextRequest moves the most urgent pending request to running,
 * and RequestDone retires it and requeues its follow-up.
 */
#include "engine/requests/RequestQueue.h"

#include "base/HookCensus.h"
#include <cstring>
#include <unordered_set>

#include "engine/http/TransferMarks.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "auctions/ResultCodes.h"

namespace {
// The auction's activity code while it waits in the queue.
constexpr int kActivityQueued = 4;
// Results from this value up are transport failures.

CRequest* AsRequest(CObject* object) {
  return static_cast<CRequest*>(object);
}

bool SetsQueuedActivity(int type) {
  return type == kRequestRefresh || type == kRequestRefreshNew || type == kRequestBid ||
         type == kRequestRefreshAfterBid || type == kRequestPreBid;
}

// Only bids and pre-bids leave a record in m_recentBids, which IsBidAlreadyQueued searches.
bool IsRememberedBid(int type) {
  return type == kRequestBid || type == kRequestPreBid;
}

// Types whose stored ItemNumber FormatRequestTrace prints when asked for the item.
bool ShowsItemInTrace(int type) {
  switch (type) {
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestPicture:
    case kRequestBid:
    case kRequestReBid:
    case kRequestRefreshAfterBid:
    case kRequestPreBid:
    case kRequestRefreshClosed:
    case kRequestSignIn: return true;
    default: return false;
  }
}

// Deletes the objects of the list that match, keeping the order of the rest;
// forget(request) runs for each just before it is deleted.
template <typename Match, typename Forget>
int DeleteMatching(CObjectList& list, Match match, Forget forget) {
  int deleted = 0;
  // Walks backward so that detaching at i does not shift the indices still to visit.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    CRequest* request = AsRequest(list.GetAt(i));
    if (!match(*request)) continue;
    list.DetachAt(i);
    // forget runs before delete so that the index can still compare the pointer and read the type.
    forget(request);
    delete request;
    ++deleted;
  }
  return deleted;
}

template <typename Match>
int DeleteMatching(CObjectList& list, Match match) {
  return DeleteMatching(list, match, [](const CRequest*) {});
}
}  // namespace

CRequestQueue::CRequestQueue() : m_engineModeChanged(CurrentTime()) {
  // The pending list owns its requests; DetachAt is used wherever one must survive leaving it.
  SetOwnsObjects(true);
}

CRequestQueue::~CRequestQueue() {
  DeleteAllPending();
  m_deferred.RemoveAll();
  m_running.RemoveAll();
  m_recentBids.RemoveAll();
  m_index.Clear();
}

// Every entry into the pending list goes through here so that the index sees it.
void CRequestQueue::AppendPending(CRequest* request) {
  Add(request);
  m_index.Pending(request);
}

// The index forgets the pending key but keeps counting a bid against its group until RequestDone.
CRequest* CRequestQueue::TakePendingAt(int index) {
  CRequest* request = AsRequest(DetachAt(index));
  m_index.Taken(request);
  return request;
}

template <typename Match>
int CRequestQueue::DeletePendingMatching(Match match) {
  return DeleteMatching(*this, match, [this](const CRequest* request) { m_index.DroppedPending(request); });
}

void CRequestQueue::DeleteAllPending() {
  // The index is told before RemoveAll frees the requests.
  for (CObject* object : *this) m_index.DroppedPending(AsRequest(object));
  RemoveAll();
}

void CRequestQueue::DeleteAll() {
  DeleteAllPending();
}

CTime CRequestQueue::Now() const {
  return CurrentTime();
}

const char* CRequestQueue::ItemNumberOf(const CObject* auction) const {
  const char* number = nullptr;
  if (auction != nullptr && m_access.ItemNumber != nullptr) number = m_access.ItemNumber(auction);
  // Gives empty text, never null, when the subject or the reader is missing, so strcmp and
  // SafeConcat can take the result.
  return number != nullptr ? number : "";
}

CTime CRequestQueue::BidTimeOf(const CObject* auction) const {
  if (auction == nullptr || m_access.BidTime == nullptr) return TimeNotSet.Get();
  return m_access.BidTime(auction);
}

int CRequestQueue::GroupIdOf(const CObject* auction) const {
  if (auction == nullptr || m_access.GroupId == nullptr) return 0;
  return m_access.GroupId(auction);
}

void CRequestQueue::MarkQueued(CObject* auction) const {
  if (auction != nullptr && m_access.SetActivity != nullptr) {
    m_access.SetActivity(auction, kActivityQueued);
  }
}

CRequest* CRequestQueue::MakeRequest(uint32_t source, int type, CObject* item, HWND window, int priority,
                                     int id, CRequest* next, int message, uint32_t param, uint32_t tag,
                                     uint32_t extra) const {
  // Builds a request but does not queue it. The item number is copied now so that traces never
  // read the record later.
  CRequest* request = new CRequest(type, item, window, priority, message);
  request->Source = source;
  request->ID = id;
  request->Next = next;
  request->Param = param;
  request->Tag = tag;
  request->Extra = extra;
  request->Created = Now();
  request->QueuedUs = TransferMarks::NowUs();
  const char* number = "";
  if (IsAuctionRequest(type)) {
    number = ItemNumberOf(item);
  } else if (type == kRequestSignIn && item != nullptr && m_access.SignInItemNumber != nullptr) {
    const char* named = m_access.SignInItemNumber(item);
    if (named != nullptr) number = named;
  }
  // Appends onto the zeroed array, limited to its size.
  SafeConcat(request->ItemNumber, number, sizeof(request->ItemNumber));
  return request;
}

CRequest* CRequestQueue::AddRequest(uint32_t source, int type, CObject* item, HWND window, int priority,
                                    int id, CRequest* next, int message, uint32_t param, uint32_t tag,
                                    int lock, uint32_t extra, QueueWakeups* owed) {
  // The caller handed over the follow-up chain, so when the lock cannot be had the chain is
  // deleted and null is returned.
  if (lock != 0 && !Lock(kLockRequestQueue)) {
    delete next;
    return nullptr;
  }
  Added added;
  AddLocked(source, type, item, window, priority, id, next, message, param, tag, extra, &added);
  if (lock != 0) Unlock(kLockRequestQueue);
  // With owed, the caller collects the wake-ups and signals them later itself, for instance after
  // several adds; without it they are signalled here, outside the lock.
  if (owed != nullptr) {
    owed->requests += added.queued;
    owed->bidRequests += added.bidWakeups;
  } else {
    SignalAdded(added);
  }
  return added.result;
}

void CRequestQueue::AddLocked(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                              CRequest* next, int message, uint32_t param, uint32_t tag, uint32_t extra,
                              Added* added) {
  added->result = nullptr;
  // Until the release, deferrable types skip the duplicate check, the index and the engine mode
  // and wait in m_deferred.
  if (!m_released && IsDeferrableRequest(type)) {
    CRequest* held = MakeRequest(source, type, item, window, priority, id, next, message, param, tag, extra);
    m_deferred.Add(held);
    added->result = held;
    return;
  }

  // The bid-class work counted without a walk: the pending requests' kept
  // count and the new one. A duplicate is found by its key; the queue never
  // holds two pending requests for the same work.
  const int bidClassCount = m_index.PendingBidClassCount() + (IsBidClassRequest(type) ? 1 : 0);
  CRequest* pending = m_index.FindPending(type, item, id);
  const bool duplicate = pending != nullptr;
  // The later of the two wishes wins: the work is served no sooner than the
  // newest caller asked.
  if (duplicate && pending->Priority < priority) {
    pending->Priority = priority;
    added->result = pending;
  }
  // Runs for duplicates too, before their early return.
  UpdateEngineMode(bidClassCount);

  if (duplicate) {
    // The duplicate's follow-up is deleted, not merged into the pending request.
    delete next;
    return;
  }
  if (SetsQueuedActivity(type)) MarkQueued(item);
  if (type == kRequestRefreshNew) {
    ++m_newItemCount;
    MarkQueued(item);
  }
  // A picture fetch for an item already being fetched is dropped along with its follow-up.
  if (type == kRequestPicture && IsFetchingPicture(item)) {
    delete next;
    return;
  }
  // The delete first drops every other request for the item and then queues itself, so it is the
  // only request left for that auction.
  if (IsDeleteRequest(type)) {
    ++m_deleteCount;
    DropItemRequests(item);
  }

  CRequest* request = MakeRequest(source, type, item, window, priority, id, next, message, param, tag, extra);
  // The bid is remembered before it joins the pending list, together with the auction's bid time
  // at this moment.
  if (IsRememberedBid(type)) RecordBidRequest(*request);
  AppendPending(request);
  added->result = request;
  added->queued += 1;
  // Bid-thread types also count as wake-ups for the bid thread.
  if (IsBidThreadRequest(type)) added->bidWakeups += 1;
}

void CRequestQueue::SignalAdded(const Added& added) const {
  QueueWakeups wakeups;
  wakeups.requests = added.queued;
  wakeups.bidRequests = added.bidWakeups;
  SignalQueueWakeups(&wakeups);
}

void CRequestQueue::UpdateEngineMode(int bidClassCount) {
  const CTime now = Now();
  // Any bid-class work keeps the bid mode and restarts the clock. Only when more than
  // kEngineQuietMinutes have passed since the last change does the mode turn quiet, and that
  // change restarts the clock as well.
  if (bidClassCount > 0) {
    m_engineMode = kEngineModeBidding;
    m_engineModeChanged = now;
  } else if (TotalMinutes(now - m_engineModeChanged) > kEngineQuietMinutes) {
    m_engineMode = kEngineModeQuiet;
    m_engineModeChanged = now;
  }
}

int CRequestQueue::SetEngineModeBidding(int lock) {
  if (lock != 0 && !Lock(kLockRequestQueue)) return 0;
  m_engineMode = kEngineModeBidding;
  m_engineModeChanged = Now();
  if (lock != 0) Unlock(kLockRequestQueue);
  return 1;
}

bool CRequestQueue::IsFetchingPicture(const CObject* item) const {
  // Only running requests and recent-bid records are searched; a pending picture fetch is caught
  // as a duplicate instead.
  const CObjectList* lists[] = {&m_running, &m_recentBids};
  for (const CObjectList* list : lists) {
    for (CObject* object : *list) {
      const CRequest* request = AsRequest(object);
      if (request->Type == kRequestPicture && request->Item == item) return true;
    }
  }
  return false;
}

int CRequestQueue::DropItemRequests(const CObject* item) {
  auto forItem = [item](const CRequest& request) { return request.Item == item; };
  int dropped = DeletePendingMatching(forItem);
  // Held-back refreshes would otherwise reach the auction after it is gone.
  dropped += DeleteMatching(m_deferred, forItem);
  // A running request is not stopped, but its direct Next, if it names the item, is detached and
  // deleted.
  for (CObject* object : m_running) {
    CRequest* running = AsRequest(object);
    if (running->Next != nullptr && running->Next->Item == item) {
      delete running->TakeNext();
      ++dropped;
    }
  }
  return dropped;
}

void CRequestQueue::PurgeRecentBids() {
  const CTime now = Now();
  // Deletes records whose Created time is kRecentBidMinutes old or older; it runs before each new
  // record is added.
  DeleteMatching(m_recentBids, [now](const CRequest& record) {
    return TotalMinutes(now - record.Created) >= kRecentBidMinutes;
  });
}

void CRequestQueue::RecordBidRequest(const CRequest& request) {
  PurgeRecentBids();
  // GetIt keeps the bid time, so a later change to the end time or the lead makes
  // IsBidAlreadyQueued report the bid as not queued.
  CRequest* record = request.CopyWithoutNext();
  record->GetIt = BidTimeOf(request.Item);
  m_recentBids.Add(record);
}

bool CRequestQueue::IsRecentBidFor(const CRequest& record, const CObject* item) const {
  // The item number guards against a new auction record that happens to
  // reuse the address of one deleted since its bid was remembered.
  return record.Item == item && std::strcmp(record.ItemNumber, ItemNumberOf(item)) == 0;
}

int CRequestQueue::IsBidAlreadyQueued(CObject* item, int type) {
  // Returns kQueueUnknown when the lock fails, which is kept apart from 0 (nothing found).
  if (!Lock(kLockRequestQueue)) return kQueueUnknown;
  int found = 0;
  const CTime bidTime = BidTimeOf(item);
  for (CObject* object : m_recentBids) {
    const CRequest* record = AsRequest(object);
    // A match needs the same type, the same record carrying the same item number, and a bid time
    // equal to the current one.
    if (record->Type == type && IsRecentBidFor(*record, item) && record->GetIt == bidTime) {
      found = 1;
      break;
    }
  }
  Unlock(kLockRequestQueue);
  return found;
}

CRequest* CRequestQueue::GetNextRequest(int workerIndex, int signalled, int isBidThread) {
  if (!Lock(kLockRequestQueue)) return nullptr;
  int best = -1;
  for (int i = 0; i < GetSize(); ++i) {
    const CRequest* request = AsRequest(GetAt(i));
    // Requests pinned to another worker are skipped, and a bid thread takes only bid-thread types.
    if (request->ID != kAnyWorker && request->ID != workerIndex) continue;
    if (isBidThread != 0 && !IsBidThreadRequest(request->Type)) continue;
    // Strictly smaller: on equal priority the earlier request keeps its turn.
    if (best < 0 || request->Priority < AsRequest(GetAt(best))->Priority) best = i;
  }
  CRequest* taken = nullptr;
  if (best >= 0) {
    taken = TakePendingAt(best);
    // The taken flag is ORed in, so the caller's code in Source stays readable.
    taken->Source |= CRequest::kSourceTaken;
    taken->Worker = workerIndex;
    m_running.Add(taken);
  }
  const bool workLeft = !IsEmpty();
  Unlock(kLockRequestQueue);
  // The wake-up was meant for work this worker may not run: pass it on.
  if (taken == nullptr && signalled != 0 && workLeft) SignalRequestQueued(0);
  return taken;
}

void CRequestQueue::RequeueLocked(CRequest* request, Added* added) {
  Added one;
  // The requeued request may go to any worker and has Param and Tag reset to 0. Its own chain is
  // taken first so that deleting the old request does not free it.
  AddLocked(request->Source, request->Type, request->Item, request->Window, request->Priority, kAnyWorker,
            request->TakeNext(), request->Message, 0, 0, request->Extra, &one);
  added->queued += one.queued;
  added->bidWakeups += one.bidWakeups;
  delete request;
}

void CRequestQueue::RequestDone(int workerIndex, CRequest* request, int result, int queueNext) {
  (void)workerIndex;
  if (request == nullptr) return;
  // The follow-up is handed on under the same hold of the lock that retires
  // the request, so that a delete request queued meanwhile either drops it
  // or finds it pending, and the running list never looks empty while a
  // follow-up is still on its way into the queue.
  if (!Lock(kLockRequestQueue)) return;
  Added added;
  CRequest* next = request->TakeNext();
  if (next != nullptr) {
    if (queueNext != 0) {
      RequeueLocked(next, &added);
    } else {
      // With queueNext 0 the whole follow-up chain is discarded.
      delete next;
    }
  }
  m_index.Done(request);
  m_running.Remove(request);
  // A negative result leaves the flag as it was; a result at kResultTransportBase or above sets
  // it, and any other result clears it.
  if (result >= 0) m_networkFailure = result >= kResultTransportBase ? 1 : 0;
  Unlock(kLockRequestQueue);
  SignalAdded(added);
}

int CRequestQueue::ReleaseDeferredRequests() {
  if (!Lock(kLockRequestQueue)) return -1;
  Added added;
  if (!m_released) {
    // The release happens once; later calls queue nothing and return 0, and from then on
    // deferrable types take the normal path.
    m_released = 1;
    while (!m_deferred.IsEmpty()) RequeueLocked(AsRequest(m_deferred.DetachAt(0)), &added);
  }
  Unlock(kLockRequestQueue);
  SignalAdded(added);
  return added.queued;
}

int CRequestQueue::CountBidRequests(int groupId, const CObject* excludeItem) {
  if (!Lock(kLockRequestQueue)) return kQueueUnknown;
  // The kept set of counted bids, pending and running: no walk of the
  // queue, and with a group only those few are looked at.
  const auto& bids = m_index.CountedBids();
  int count = 0;
  if (groupId == 0) {
    // With groupId 0, every counted bid is counted and excludeItem is ignored.
    count = static_cast<int>(bids.size());
  } else {
    for (const CRequest* request : bids)
      if (request->Item != excludeItem && GroupIdOf(request->Item) == groupId) ++count;
  }
  Unlock(kLockRequestQueue);
  return count;
}

void CRequestQueue::ClearRequestQueue(int alsoRecentBids) {
  if (!Lock(kLockRequestQueue)) return;
  DeleteAllPending();
  m_deferred.RemoveAll();
  if (alsoRecentBids != 0) m_recentBids.RemoveAll();
  Unlock(kLockRequestQueue);
}

int CRequestQueue::CancelItemRequests(const CObjectList& items, CObjectList& collected) {
  if (!Lock(kLockRequestQueue)) return -1;
  for (CObject* item : items) {
    DropItemRequests(item);
    // Each item enters collected once, even across calls; the count returned is its size, earlier
    // entries included.
    if (collected.IndexOf(item) < 0) collected.Add(item);
  }
  const int count = collected.GetSize();
  Unlock(kLockRequestQueue);
  return count;
}

int CRequestQueue::DropRequestsOf(const CObjectList& items) {
  if (items.IsEmpty()) return 0;
  // The set is built before the lock is taken, and each request is then checked with one lookup.
  const std::unordered_set<const CObject*> gone(items.begin(), items.end());
  auto named = [&gone](const CRequest& request) { return gone.count(request.Item) != 0; };
  if (!Lock(kLockRequestQueue)) return -1;
  int dropped = DeletePendingMatching(named) + DeleteMatching(m_deferred, named);
  for (CObject* object : m_running) {
    CRequest* running = AsRequest(object);
    if (running->Next != nullptr && named(*running->Next)) {
      delete running->TakeNext();
      ++dropped;
    }
  }
  Unlock(kLockRequestQueue);
  return dropped;
}

int CRequestQueue::CollectHeldItems(std::vector<const CObject*>& out) {
  if (!Lock(kLockRequestQueue)) return -1;
  const size_t before = out.size();
  const CObjectList* lists[] = {this, &m_deferred, &m_running};
  // Walks every chain, so follow-ups' subjects are included; an item appears once for each request
  // that names it.
  for (const CObjectList* list : lists)
    for (CObject* object : *list)
      for (const CRequest* request = AsRequest(object); request != nullptr; request = request->Next)
        if (request->Item != nullptr) out.push_back(request->Item);
  Unlock(kLockRequestQueue);
  return static_cast<int>(out.size() - before);
}

void CRequestQueue::FormatRequestTrace(const CRequest* request, char* text, size_t size, int withItem) {
  if (text == nullptr || size == 0) return;
  // The text is emptied first, so a null request leaves an empty string.
  text[0] = '\0';
  if (request == nullptr) return;
  const char* item = withItem != 0 && ShowsItemInTrace(request->Type) ? request->ItemNumber : "";
  SafeFormat(text, size, "type=%d source=%d thread=%d priority=%d item=%s next=%d GetIt=%s ", request->Type,
             static_cast<int>(request->Source), request->Worker, request->Priority, item,
             request->Next != nullptr ? 1 : 0, request->GetIt.Format("%Y.%m.%d %H:%M:%S").c_str());
}

CRequestQueue& GetRequestQueue() {
  // A function-local static: the single queue is created on first use.
  static CRequestQueue queue;
  return queue;
}

int SetEngineModeBidding(int lock) {
  return GetRequestQueue().SetEngineModeBidding(lock);
}

int GetEngineMode() {
  return GetRequestQueue().GetEngineMode();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CQueuedAuctionAccess", [](CHookCensus& census) {
  static constexpr char kWhy[] =
      "LinkAuctionsWithRequestQueue at the core's start: the auction record's locked readers";
  const CQueuedAuctionAccess& access = GetRequestQueue().GetAuctionAccess();
  TW_HOOK_ROW(census, "CQueuedAuctionAccess", access, ItemNumber, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "CQueuedAuctionAccess", access, BidTime, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "CQueuedAuctionAccess", access, GroupId, LinkSource::kOwner, kWhy);
  TW_HOOK_ROW(census, "CQueuedAuctionAccess", access, SetActivity, LinkSource::kOwner, kWhy);
  // The sign-in reader is recorded as left at its default.
  TW_HOOK_ROW(census, "CQueuedAuctionAccess", access, SignInItemNumber, LinkSource::kDefault,
              "no sign-in the program queues names an auction: the account sign-ins and the browser "
              "sign-in carry an account name only, so a sign-in request has no item number");
});
}  // namespace
