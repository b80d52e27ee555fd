// CRequestQueue: the one global queue of network work (GetRequestQueue).
// The UI thread, the housekeeping thread, import threads and every worker
// queue requests; the workers take them lowest Priority first, ties in
// queueing order, the bid thread taking only bid requests. The queue merges
// duplicates, holds back refreshes of newly loaded auctions until start-up
// releases them, remembers queued bids for three minutes so that the bid pass
// never queues the same bid twice, and keeps the engine mode that the HTTP
// layer's cookie code reads.
//
// Lock #2 guards every list, counter and flag here; each public operation
// takes it itself (waiting at most 5 s and giving up without it) unless it
// says the caller holds it. Auction fields are read and written through the
// installed CQueuedAuctionAccess under the data lock, taken after lock #2.
// The semaphores are released after lock #2 has been let go.
//
// Ownership: the queue owns its pending, deferred, running and recent-bid
// requests and deletes them; a request owns its Next. The object list this
// class derives from is the pending list; it is changed only through the
// queue's own operations, which keep its index (duplicates, bid counts) in
// step, so its list operations are not open to callers.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/requests/PendingRequestIndex.h"
#include "engine/requests/QueuedAuctionAccess.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestTypes.h"
#include "framework/Time.h"
#include "base/LockableList.h"
#include "base/SyncObjects.h"

// Engine modes: bid-class work is about (cookie jars of ordinary transfers
// are left alone), or it has been quiet.
enum EngineMode : int {
  kEngineModeBidding = 1,
  kEngineModeQuiet = 2,
};

class CRequestQueue : public CLockableList {
public:
  // Queued bids are remembered this long (whole minutes).
  static constexpr int64_t kRecentBidMinutes = 3;
  // The engine mode falls back to quiet only after more than this many whole
  // minutes without bid-class work.
  static constexpr int64_t kEngineQuietMinutes = 3;

  CRequestQueue();
  ~CRequestQueue() override;
  CRequestQueue(const CRequestQueue&) = delete;
  CRequestQueue& operator=(const CRequestQueue&) = delete;

  // Installed once at start-up, before any thread but the UI thread runs.
  void SetAuctionAccess(const CQueuedAuctionAccess& access) { m_access = access; }
  const CQueuedAuctionAccess& GetAuctionAccess() const { return m_access; }

  // Queues a request, or raises the priority value of a queued duplicate
  // (same type, item and ID) to the larger of the two. Returns the request
  // that now stands for the work, or null when nothing was queued or changed
  // (an equal or more urgent duplicate, a picture already being fetched, or
  // lock #2 not obtained). lock 1 takes lock #2 here; 0 means the caller
  // holds it. The queue takes next in every case: it becomes the new
  // request's follow-up, or is deleted when no new request is made. The
  // returned pointer may be used only while lock #2 is held: a worker may
  // take and finish the request as soon as the lock is let go.
  // The workers are woken here, once the lock is let go; with owed, whose
  // caller holds lock #2 across many adds, the wake-ups are added to owed
  // instead and the caller releases them (SignalQueueWakeups) right after
  // letting the lock go.
  CRequest* AddRequest(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                       CRequest* next, int message, uint32_t param, uint32_t tag, int lock,
                       uint32_t extra = 0, QueueWakeups* owed = nullptr);

  // The request worker workerIndex is to run next, moved to the running
  // list, or null. The bid thread takes only bid-thread types; the other
  // workers take every type. signalled: the caller was woken by its
  // semaphore; when it takes nothing while work is pending the request
  // semaphore is passed on to another worker.
  CRequest* GetNextRequest(int workerIndex, int signalled, int isBidThread);

  // The worker hands back a request it took. Its Next is queued (queueNext
  // non-zero) or deleted; the request is deleted. A result >= 0 sets the
  // network-failure flag to whether it was a transport failure (>= 7000).
  // Without lock #2 the request stays in the running list.
  void RequestDone(int workerIndex, CRequest* request, int result, int queueNext);

  // 1 when a bid of this type (713 or 727) for this auction was queued in the
  // last three minutes for the auction's current bid time; else 0. Without
  // the lock kQueueUnknown: the caller cannot rule out a second bid.
  static constexpr int kQueueUnknown = -1;
  int IsBidAlreadyQueued(CObject* item, int type);
  // Bids, re-bids, pre-bids and Buy It Now requests pending or running; with
  // a non-zero groupId only those of that bid group's auctions other than
  // excludeItem. kQueueUnknown without the lock.
  int CountBidRequests(int groupId, const CObject* excludeItem);

  // Queues the held-back refreshes once (for any worker); later calls do
  // nothing. Returns the number queued, or -1 without the lock (the release
  // can then be tried again).
  int ReleaseDeferredRequests();
  // Deletes every pending and held-back request (their subjects are about to
  // go), and with alsoRecentBids the recent-bid records too.
  void ClearRequestQueue(int alsoRecentBids);
  // Drops the requests of each auction in items (as a delete request does)
  // and adds the auction to collected unless it is there already. Returns
  // the number in collected, or -1 without the lock.
  int CancelItemRequests(const CObjectList& items, CObjectList& collected);
  // Drops every pending and held-back request of the auctions in items, and
  // the follow-ups of running requests that name them (as CancelItemRequests,
  // in one walk of each list however many auctions go). Returns the number
  // dropped, or -1 without the lock.
  int DropRequestsOf(const CObjectList& items);
  // Appends the subject (Item) of every pending, held-back and running
  // request and of each one's follow-ups to out: what the collection may not
  // free yet. The number appended, or -1 without the lock.
  int CollectHeldItems(std::vector<const CObject*>& out);

  // Sets the bidding engine mode and stamps the change; lock 1 takes lock #2
  // here, 0 means the caller holds it. Returns 0 without the lock.
  int SetEngineModeBidding(int lock);
  // Read by the HTTP layer without a lock.
  int GetEngineMode() const { return m_engineMode.load(); }

  // One trace line "type=.. source=.. thread=.. priority=.. item=.. next=..
  // GetIt=.. " into text (always terminated). The item number is shown for
  // refreshes, pictures, bids, pre-bids and sign-ins when withItem is set.
  static void FormatRequestTrace(const CRequest* request, char* text, size_t size, int withItem);

  // Deletes every pending request (as ClearRequestQueue's first step, the
  // caller holding lock #2).
  void DeleteAll() override;

  // The caller holds lock #2 for these and for walking the lists.
  int GetPendingCount() const { return GetSize(); }
  const CObjectList& Running() const { return m_running; }
  const CObjectList& Deferred() const { return m_deferred; }
  const CObjectList& RecentBids() const { return m_recentBids; }
  int GetNewItemCount() const { return m_newItemCount; }
  int GetDeleteCount() const { return m_deleteCount; }
  int GetNetworkFailure() const { return m_networkFailure; }
  int IsReleased() const { return m_released; }
  CTime GetEngineModeChanged() const { return m_engineModeChanged; }

protected:
  // The clock the queue stamps and ages its records with.
  virtual CTime Now() const;

private:
  // The pending list changes only through these, which keep m_index.
  using CObjectList::Add;
  using CObjectList::DeleteAllObjects;
  using CObjectList::DetachAt;
  using CObjectList::InsertAt;
  using CObjectList::Remove;
  using CObjectList::RemoveAll;
  using CObjectList::RemoveList;
  using CObjectList::Sort;
  void AppendPending(CRequest* request);
  CRequest* TakePendingAt(int index);
  template <typename Match>
  int DeletePendingMatching(Match match);
  void DeleteAllPending();

  struct Added {
    CRequest* result = nullptr;  // what AddRequest answers
    int queued = 0;              // new pending requests: one request-semaphore release each
    int bidWakeups = 0;          // of which wake the bid thread too
  };

  // AddRequest with lock #2 held; semaphores are left to the caller.
  void AddLocked(uint32_t source, int type, CObject* item, HWND window, int priority, int id, CRequest* next,
                 int message, uint32_t param, uint32_t tag, uint32_t extra, Added* added);
  // Queues a follow-up or held-back request anew for any worker, handing on
  // its own Next, and deletes it. Lock #2 held.
  void RequeueLocked(CRequest* request, Added* added);
  void SignalAdded(const Added& added) const;

  CRequest* MakeRequest(uint32_t source, int type, CObject* item, HWND window, int priority, int id,
                        CRequest* next, int message, uint32_t param, uint32_t tag, uint32_t extra) const;
  void UpdateEngineMode(int bidClassCount);
  void RecordBidRequest(const CRequest& request);
  void PurgeRecentBids();
  int DropItemRequests(const CObject* item);
  bool IsFetchingPicture(const CObject* item) const;
  bool IsRecentBidFor(const CRequest& record, const CObject* item) const;

  const char* ItemNumberOf(const CObject* auction) const;
  CTime BidTimeOf(const CObject* auction) const;
  int GroupIdOf(const CObject* auction) const;
  void MarkQueued(CObject* auction) const;

  CObjectList m_deferred{true};
  CObjectList m_running{true};
  CObjectList m_recentBids{true};
  CPendingRequestIndex m_index;
  CQueuedAuctionAccess m_access;
  std::atomic<int> m_engineMode{kEngineModeQuiet};
  CTime m_engineModeChanged;
  int m_newItemCount = 0;
  int m_deleteCount = 0;
  int m_networkFailure = 1;
  int m_released = 0;
};

// The program's queue; built on first use, lives until exit.
CRequestQueue& GetRequestQueue();
// The global queue's engine mode: what the sign-in operation sets before it
// signs in (lock 1: take lock #2 here), and what the cookie code reads.
int SetEngineModeBidding(int lock);
int GetEngineMode();
