// CAuctionList: the one global collection of auctions (GetAuctionList).
// Every window, the workers, the bid pass and the auction file find, add,
// select and delete auctions through it. It also keeps the auctions the user
// deleted (kept for undo and the file until purged), the auctions removed for
// good (freed once nothing can reach them), the web-snipe actions waiting for
// the main window, the refresh scheduling and the clean-ups. Once a second
// the housekeeping thread runs the bid pass (CheckAuctionsTick) over it,
// which queues the pre-bids, bids and refreshes of the snipes, and the rules
// that cancel a snipe before it is placed live here too: bid-group win
// limits and conditional bids.
//
// The walking rule: every walk of the collection, of DeletedItems, of
// RemovedItems and of PendingActions, on any thread, runs under lock #1 and is
// short (no wait, no window message inside). Any thread may add and delete,
// under lock #1 too. The containers are private: code outside auctions/
// walks only through the calls below, which take lock #1 themselves (or say
// that the caller holds it), and gets pointers or copies that the record
// lifetime rule below keeps valid; auctions/ itself reaches them through
// AuctionListMembers.h. Clang's thread-safety check holds every access to them.
//
// Single auctions are read and written through their own locked accessors
// (also lock #1). Operations that take the lock say so and do nothing when it
// is not had within its wait. Requests are queued after the lock is let go
// (lock #2 is taken inside the queue), so the order is always 1 then 2 or 2
// then 1, never 1 held across a wait for 2 except in PlacePendingBid when the
// caller asks for the auction's lock. Lock #5 may be held when lock #1 is
// taken, never the other way (LockCapabilities.h).
//
// Record lifetime: an auction leaves the main list in one way only
// (LeaveLocked, under lock #1): into DeletedItems (deleted, kept for undo and
// the file) or for good into RemovedItems. Every leaving is announced, after
// lock #1 is let go, by WM_AUCTIONS_LEFT posted to NoticeWindow (the grid),
// whose handler makes every window drop what it holds of the auctions that
// left and then calls AcknowledgeLeave. SweepRemovedItems frees a record
// removed for good only when all of these hold:
//   - the notice that announced its leaving was handled (acknowledged);
//   - no request names it (pending, held back, running, or a follow-up);
//   - no CAuctionHold made before it left is still alive.
// So a record found on the UI thread stays valid memory until that thread
// next runs a message loop (a modal dialog, a message box): whatever keeps
// an auction across one keeps its item number (AuctionKey.h) and finds the
// record again, or holds a CAuctionHold for the length of the call.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/Time.h"
#include "framework/Win.h"
#include "base/LockCapabilities.h"
#include "base/LockableList.h"
#include "auctions/AuctionAddResult.h"
#include "auctions/AuctionDeleteResult.h"
#include "auctions/AuctionFileResult.h"

class CAuctionItem;
struct OwnAccounts;
class CAuctionList;
class CBidGroup;
class CCyclePass;
class CEbayAccount;
class CItemEntry;
struct SnipeView;

// CollectAuctions codes beyond plain state codes.
enum AuctionFilterCode : int {
  kFilterEvery = 65535,
  kFilterDeleted = 61760,
  kFilterOpen = 1,
  kFilterClosed = 4096,
  kFilterOpenHighBidder = 3,
  kFilterRecentlyAdded = 61696,
  kFilterRecentlyEnded = 61824,
  kFilterNoSnipe = 61698,
  kFilterSelling = 61704,
  kFilterPendingSnipes = 61697,
};

// Reasons with which a snipe is cancelled (also stored as its last result).
enum SnipeCancelReason : int {
  kCancelOtherHighBid = 255,
  kCancelGroupLimit = 256,
  kCancelCondition = 258,
  kCancelConditionNotMet = 259,
  kCancelNotGuaranteed = 281,
  kCancelUnknownInGroup = 283,
  kCancelConditionUnknown = 284,
};

// CheckBid's answers.
enum BidCheckResult : int {
  kBidCheckOk = 0,
  kBidCheckGroupLimit = 1,
  kBidCheckAboveBuyItNow = 2,
  kBidCheckBelowMinimum = 3,
  kBidCheckTooLate = 4,
  kBidCheckUnknownBidder = 6,
  kBidCheckNoWebSnipeLogin = 7,
};

// The lockable-list base is private: the collection is no list that code
// outside could walk. Its own records live in the guarded members below.
class CAuctionList : private CLockableList {
public:
  using CLockableList::GetOwner;
  using CLockableList::Lock;
  using CLockableList::Unlock;

  // Seconds before the bid time at which the pre-bid goes in when the
  // settings do not say.
  static constexpr int kPreBidLead = 45;
  // The daily purge takes only deleted auctions whose deletion is more than
  // this long ago (an undo may still come for a fresh one).
  static constexpr int64_t kKeepDeletedSeconds = 300;

  CAuctionList();
  ~CAuctionList() override;

  // Keeps owner (the main window) and installs the record and settings
  // hooks that look into the collection. UI thread, start-up.
  int Init(CWinApp* app, HWND owner) override;
  int LoadOptions() override { return 1; }
  int SaveOptions() override { return 1; }
  // After the auction file was loaded.
  int OnOptionsLoaded() override { return ValidateGroupIds(nullptr); }
  // Points the model's hooks (group refresh periods, conditional bids,
  // group win limits) at this collection. Init does it; tests call it.
  void InstallModelHooks();

  // ---- Finding and counting ----
  // Each takes lock #1 for its walk (any thread; a caller may hold it
  // already). Without the lock a finder finds nothing and a count is 0.
  // Byte for byte in list (the collection when null; a list of the caller's
  // own otherwise).
  CAuctionItem* FindAuction(const char* itemNumber, const CObjectList* list = nullptr) const;
  // The same in DeletedItems.
  CAuctionItem* FindDeletedAuction(const char* itemNumber) const;
  // In the collection, with lstrcmpA.
  CAuctionItem* LookupAuction(const char* itemNumber) const;
  // 0 when the number is in array (the collection when null) or, with
  // checkDeleted, in DeletedItems (then deletedCounter rises); else 1.
  int IsNewItem(const char* itemNumber, const CObjectList* array, int checkDeleted,
                int* deletedCounter) const;
  int GetCount() const;
  int GetDeletedCount() const;
  int GetRemovedCount() const;
  // Whether the record is in the collection (withDeleted: or in
  // DeletedItems) now.
  bool ContainsAuction(const CObject* auction, bool withDeleted = false) const;
  // Appends the matching auctions of from (the collection; DeletedItems
  // for kFilterDeleted; a list of the caller's own when given) to out with
  // their index as id; returns out's size.
  int CollectAuctions(CObjectList& out, int code, int groupId, int listingKind, const CObjectList* from,
                      int* counter1, int* counter2) const;
  // Calls visit for each auction of the collection (kVisitListed) and then
  // of DeletedItems (kVisitDeleted) under one hold of lock #1: visit only
  // reads and writes the records and never waits. False without the lock.
  static constexpr int kVisitListed = 1;
  static constexpr int kVisitDeleted = 2;
  bool VisitAuctions(const std::function<void(CAuctionItem*)>& visit, int which = kVisitListed) const;
  int CollectByState(CObjectList& out, int code, int groupId, int listingKind) const {
    return CollectAuctions(out, code, groupId, listingKind, nullptr, nullptr, nullptr);
  }
  // Auctions whose seller equals name, ignoring case; returns the count.
  int FindItemsBySeller(const char* name, CObjectList& out) const;
  // Fills out (which takes ownership) with one CBlockedSeller record per
  // exact seller name of the auctions: Value1 the feedback score, Value2 the
  // positive percent, Value3 the top-rated mark, from the auction with the
  // highest feedback score. Mode 1 copies the settings' blocked sellers
  // instead. Returns the count.
  int CollectSellers(CObjectList& out, int mode) const;
  // 1 when all auctions refer to the same currency row (or there are none).
  static int HaveSameCurrency(const CObjectList& auctions);
  // The earliest bid time still ahead among open snipes not in exclude;
  // seconds from eBay now to it (never negative, 0 when none).
  int FindNextBidTime(const CObjectList* exclude, CTime* bidTime, CAuctionItem** auction) const;

  // ---- Adding ----
  // Null when the number is known (the entry is then marked as already
  // loaded). Takes lock #1.
  CAuctionItem* AddAuctionRecord(CItemEntry* entry, const CEbayAccount* account);
  // Adds every new entry of entries (CItemEntry) and queues their first
  // refresh; out gets the new records. userName names the account the
  // auctions are added for (none when null or empty; a name that no account
  // has adds them without one). Busy, adding nothing, when the gate (on the
  // UI thread: within its bound), lock #1 or, for a named account, lock #5
  // was not had: no auction is ever added without the account it was meant
  // for.
  AuctionAddResult AddAuctionEntries(uint32_t source, HWND window, const CObjectList& entries,
                                     CObjectList& out, const char* userName, int checkBlocked);
  // Takes ready-made records of items whose numbers are new (the collection
  // owns them from then on; the caller keeps the others, and all of them
  // when the answer is busy). flags: 64 queue only open ones, 2048 queue
  // nothing, 4096 no collection-changed notice.
  AuctionAddResult AddAuctions(uint32_t source, HWND window, const CObjectList& items, CObjectList* out,
                               int flags);
  // Adds the auction whose item number is text, for the default account
  // (busy when lock #5 was not had to copy it).
  AuctionAddResult AddAuctionByText(const char* text);

  // ---- Bids ----
  // PlacePendingBid's answer when lock says to take the auction's lock and
  // it was not had: nothing was stored, queued or logged.
  static constexpr int kPlaceBidLockFailed = -1;
  // Stores a snipe, or queues a bid at once (kinds 4 and 8). lock: take the
  // auction's lock for the changes. Returns 0, or kPlaceBidLockFailed.
  // The state is derived with the user's accounts: a caller that holds
  // lock #1 hands them in (ReadOwnAccounts before the lock); without them
  // they are read here, before the auction's lock.
  int PlacePendingBid(CAuctionItem* auction, int kind, int keepMaxBid, uint32_t source, int maxBid,
                      int quantity, int leadSeconds, const char* userId, const char* password, HWND window,
                      int lock, int quiet, int webSnipe, const OwnAccounts* own = nullptr);
  // The checks a bid dialog makes before PlacePendingBid; a BidCheckResult.
  // ask: tell and ask the user (message boxes) where the checks do.
  int CheckBid(CAuctionItem* auction, int kind, int maxBid, int leadSeconds, int ask, int webSnipe,
               HWND window);
  // 1 when no other snipe or high bid of the group ends less than 50 s
  // before the auction's bid time (its end less leadSeconds) or overlaps it;
  // also 1 for a group without a win limit. Takes lock #1.
  int CheckGroupEndConflict(CAuctionItem* auction, const CBidGroup* group, int leadSeconds) const;
  // Snipe kind and maximum bid 0 and the state derived anew (the accounts
  // as PlacePendingBid takes them).
  void ClearSnipes(const CObjectList& auctions, int lock, const OwnAccounts* own = nullptr);
  // Cancels the snipes of items, logs the reason, tells the grid. Returns 1,
  // or 0 when lock says to take lock #1 and it was not had: then nothing was
  // cancelled, logged or told, and the snipes still stand.
  int CancelPendingBids(uint32_t source, const CObjectList& items, int lock, int reason, int notifyGrid,
                        int onlyActive, CAuctionItem* conditionAuction);

  // ---- Conditional bids and group limits ----
  // 1 when the condition failed and the snipe was cancelled, 0 when the
  // snipe stays, kConditionCancelFailed when the condition failed but lock #1
  // was not had to cancel it (the snipe still stands; it must not bid now).
  static constexpr int kConditionCancelFailed = -1;
  int EvaluateCondition(CAuctionItem* auction, CAuctionItem* conditionAuction, uint32_t source);
  // 258 when the condition cancelled the snipe, 0 to bid, or
  // kConditionCancelFailed (no bid now; a later pass checks again).
  int CheckConditionAtBid(const CObjectList& items, CAuctionItem* auction, uint32_t source);
  void EvaluateConditionalBids(uint32_t source);
  void TriggerConditionalBids(const CObjectList& items, int stopAtOpen, uint32_t source);
  int HasConditionalDependents(const CAuctionItem* auction) const;
  int ConfirmConditionalBidCancel(const CObjectList& items, HWND window, int* asked);
  // The bid-group check just before a bid: 0 to bid, the reason with which
  // the snipe was cancelled, or kGroupLimitUnknown when lock #1 was not had
  // to count the group or to cancel the snipe, or the request queue could
  // not count the group's bids: no bid now; the snipe is left as it is.
  static constexpr int kGroupLimitUnknown = -1;
  int CheckGroupLimit(const CObjectList& items, CAuctionItem* auction, uint32_t source);
  // After an auction of the group was won (any thread): cancels the group's
  // other snipes once its win limit is reached. A group that is gone does
  // nothing and says so in one log line.
  int EnforceGroupLimit(int groupId, uint32_t source);

  // ---- The bid pass (housekeeping thread) ----
  // Takes the pass's times from the eBay clock, walks the collection and
  // queues what is due. Returns NextBidSeconds / 60.
  int CheckAuctionsTick(CCyclePass& pass);
  // One request per auction (Algorithms in the source); how many the queue
  // took. Every request goes to the grid window (NoticeWindow).
  int QueueItemRequests(uint32_t source, HWND window, const CObjectList& items, uint32_t param, uint32_t tag,
                        int refreshKind, int type, int priority);
  // bid 0: pre-bids; bid 1: bids (Buy It Now for snipe kind 8) with the
  // refresh chained behind; kQueueBuyItNow: Buy It Now whatever the snipe
  // kind (an item that requires immediate payment keeps none). How many the
  // queue took.
  static constexpr int kQueueBuyItNow = 2;
  int QueueBidRequests(uint32_t source, HWND window, const CObjectList& items, uint32_t param, uint32_t tag,
                       int bid);
  int QueueBids(uint32_t source, HWND window, const CObjectList& items, uint32_t param, uint32_t tag) {
    return QueueBidRequests(source, window, items, param, tag, 1);
  }

  // ---- Deleting and clean-ups: every one goes the one way out ----
  // Empties the collection and DeletedItems, and deletes every bid group.
  // With deleteObjects the auctions leave for good (RemovedItems) and their
  // queued requests are dropped; without it they are only let go (the
  // caller owns them). Takes lock #1, then lock #2 for the requests. 0, or
  // kAuctionFileNotCleared, changing nothing, when lock #1 was not had.
  AuctionFileResult ClearAll(int deleteObjects);
  // How many times ClearAll has emptied the list (a file switch or reload):
  // work that began under another count looked at a list that is gone.
  uint64_t ClearCount() const { return m_clearCount.load(); }
  // Takes the auction out for good (as RemoveForGood); returns 0.
  int RemoveAuction(CAuctionItem* auction);
  // Deletes items (into DeletedItems, or forGood into RemovedItems), each
  // with a delete request queued. Auctions that are no longer in the list or
  // in DeletedItems are left alone. notifyGrid: the grid drops the rows at
  // once (sent; the caller is the UI thread). Busy, deleting nothing, when
  // lock #1 was not had.
  AuctionDeleteResult DeleteAuctions(uint32_t source, HWND window, const CObjectList& items, uint32_t param,
                                     uint32_t tag, int forGood, int notifyGrid);
  void DeleteAllDeletedItems();
  // Takes items out for good without a delete request (a refresh that found
  // the auction gone from eBay, or its seller blocked); dropRequests drops
  // their queued requests too. Auctions already out are left alone. The
  // number taken out; 0 without lock #1.
  int RemoveForGood(const CObjectList& items, int dropRequests);
  // Takes one auction out for good, as RemoveForGood with its requests
  // dropped, when mayLeave, asked in the same hold of lock #1 that takes it
  // out, says it may go: what another thread stored in the record since the
  // caller looked is seen there. An auction that is out already is not
  // asked about. 1 when it left; 0 when not, or without lock #1.
  int RemoveForGoodIf(CAuctionItem* auction, const std::function<bool(CAuctionItem&)>& mayLeave);
  // Puts auctions of DeletedItems back into the collection with their
  // deleted bits cleared (others are left alone); the number restored, 0
  // without lock #1.
  int RestoreDeleted(uint32_t mode, const CObjectList& items);
  // The daily delete of closed auctions (checkInterval: only once a day);
  // the number of delete requests queued. When lock #1 was busy it is tried
  // again at the next call.
  int AutoDeleteClosed(int checkInterval);
  // Deleted auctions whose end is "DeletedItemsDays" days ago leave for good.
  int PurgeDeletedItems();
  // Frees the records removed for good that nothing can reach any more (see
  // the top of this header); the number freed. Must not be called with lock
  // #1 held (it takes lock #2 first). Any thread.
  int SweepRemovedItems();
  // The UI thread handled the notice of serial (WM_AUCTIONS_LEFT): every
  // window dropped what it held of the auctions that left up to it.
  void AcknowledgeLeave(uint64_t serial);
  // The serial of the last leaving announced, and of the last one
  // acknowledged (tests and diagnostics).
  uint64_t GetLeaveSerial() const { return m_leaveSerial.load(); }
  uint64_t GetAcknowledgedLeave() const { return m_acknowledged.load(); }
  // Auctions of array (the collection when null) whose group is gone get
  // group 0. Takes lock #1; returns 1, 0 without the lock.
  int ValidateGroupIds(const CObjectList* array);

  // ---- Refresh scheduling ----
  // The group's refresh period or the settings' one; reads the bid groups
  // under lock #1.
  int GetRefreshInterval(const CAuctionItem* auction) const;
  // Sets the auction's NextRefreshTime: now (the current time when null)
  // plus its interval, jittered when "RandomizeRefreshTime" is on.
  void GetRandomJitter(CAuctionItem* auction, const CTime* now);
  // The same with lock #1 held by the caller.
  void ScheduleRefresh(CAuctionItem* auction, const CTime* now);
  void CheckRefreshSettings();
  void RescheduleRefresh(const CBidGroup* group);
  int RefreshAll(uint32_t source, const CBidGroup* group, int forced);
  // Advances the automatic refresh clock one second and writes the
  // countdown text. UI thread, once a second (the status timer): it never
  // waits for another thread's hold of lock #1 or #2; a round that finds
  // the auctions held is queued at a later tick, and so are the auctions of
  // a round whose queueing found a lock held.
  char* FormatCountdown(int groupId, char* buffer, size_t size);

  // ---- Web-snipe actions and notices ----
  void QueuePendingAction(int kind, CAuctionItem* auction, int lock);
  void RemovePendingActions(const char* itemNumber, int lock);
  void NotifyCollectionChanged();
  void NotifyViewsReload();

  HWND NoticeWindow = nullptr;  // the auction list (grid) window
  int CleanupAllowed = 1;
  int RefreshCounter = 0;
  int RefreshRound = 0;
  int AppliedRefreshFixedLess = -1;
  int AppliedAutoRefresh = -1;
  int AppliedRandomizeRefresh = -1;
  const CBidGroup* CountdownGroup = nullptr;
  CTime LastAutoDelete;
  CTime LastPurge;
  CTime LastRemovedSweep;

protected:
  // The clock the collection stamps its records with (not the bid pass,
  // which reads the eBay clock's).
  virtual CTime Now() const;

private:
  friend class CAuctionHold;
  friend struct AuctionListMembers;

  static int CollectFrom(const CObjectList& source, const CTime& now, CObjectList& out, int code, int groupId,
                         int listingKind, int* counter1, int* counter2);
  // Lock #1 taken through the list's own Lock (which a test's collection
  // may refuse), as the analysis's capability.
  int LockList() const TRY_ACQUIRE(1, g_dataLock);
  void UnlockList() const RELEASE(g_dataLock);
  class SCOPED_CAPABILITY ListLock {
  public:
    explicit ListLock(const CAuctionList& list) ACQUIRE(g_dataLock);
    ~ListLock() RELEASE();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool Held() const { return m_held; }

  private:
    const CAuctionList& m_list;
    bool m_held;
  };

  // Owning: the collection's auctions.
  CObjectList m_items GUARDED_BY(g_dataLock){true};
  // UI thread: the item numbers of timer rounds' auctions not queued yet.
  // Kept by number, as an auction may leave before the next tick.
  std::vector<std::string> RoundLeft;
  // Not owning: auctions the user deleted (state bit 512).
  CObjectList DeletedItems GUARDED_BY(g_dataLock){false};
  // Owning: auctions taken out for good, freed by SweepRemovedItems once
  // nothing can reach them.
  CObjectList RemovedItems GUARDED_BY(g_dataLock){true};
  // Owning: CPendingAction records.
  CObjectList PendingActions GUARDED_BY(g_dataLock){true};

  CAuctionItem* FindLocked(const char* itemNumber, const CObjectList* list) const REQUIRES(g_dataLock);
  // known: the collection's numbers, for a batch (null: looked up).
  CAuctionItem* AddRecordLocked(CItemEntry* entry, const CEbayAccount* account,
                                std::unordered_set<std::string_view>* known) REQUIRES(g_dataLock);
  // The numbers of the collection, made once for a batch of adds so that the
  // batch holds lock #1 for one walk, not one per record.
  void KnownNumbersLocked(std::unordered_set<std::string_view>& out) const REQUIRES(g_dataLock);
  int IsNewLocked(const char* itemNumber, const CObjectList* array, int checkDeleted,
                  int* deletedCounter) const REQUIRES(g_dataLock);
  void QueueActionLocked(int kind, CAuctionItem* auction) REQUIRES(g_dataLock);
  // How a queueing of requests takes its holds of locks #2 and #1: waiting
  // as the locks do, or only when they are free now (the window's timer).
  enum class QueueLocks { kWait, kIfFree };
  // QueueItemRequests, taking its holds as locks says; reached (when not
  // null) gets how many of items were dealt with, queued or left out as
  // gone: the rest was not, as a hold was not had.
  int QueueItemRequestsTaking(QueueLocks locks, int* reached, uint32_t source, HWND window,
                              const CObjectList& items, uint32_t param, uint32_t tag, int refreshKind,
                              int type, int priority);
  bool TakeListLock(QueueLocks locks) const TRY_ACQUIRE(true, g_dataLock);
  // A timer round queued without a wait; what a busy lock kept out is kept
  // in RoundLeft for the next tick.
  void QueueTimerRound(const CObjectList& round);
  // Queues the auctions of RoundLeft that are still listed and open, when
  // lock #1 is free now.
  void QueueRoundLeft();
  // The auctions a refresh round of RefreshAll takes (of group, or of no
  // group with a period of its own when null); counts the round.
  void CollectRoundLocked(const CBidGroup* group, int forced, CObjectList& out) REQUIRES(g_dataLock);
  void RemoveActionsLocked(const char* itemNumber) REQUIRES(g_dataLock);

  // A copy of the collection's pointers taken under lock #1, so that a long
  // walk does not hold the lock and is not upset by another thread adding or
  // deleting. The caller made a CAuctionHold first and keeps it for the walk.
  // False without the lock.
  bool SnapshotAuctions(CObjectList& out);
  // The same with the fields the bid pass reads of each auction.
  bool SnapshotViews(std::vector<CAuctionItem*>& auctions, std::vector<SnipeView>& views);

  // The one way out. Lock #1 held. The auction leaves the main list: into
  // DeletedItems (forGood 0: state bit 512) or out of DeletedItems too into
  // RemovedItems (state bit 2048), stamped with serial. False, changing
  // nothing, when it was in neither list (it left before, or never came).
  bool LeaveLocked(CAuctionItem* auction, int forGood, const CTime& now, uint64_t serial)
      REQUIRES(g_dataLock);
  // The serial of a new leaving; lock #1 held. Whatever takes an auction out
  // of the collection or DeletedItems takes one first, in the same hold: a
  // long queueing round (QueueItemRequests) looks at the lists again only
  // when the serial has moved.
  uint64_t NextLeaveSerial() REQUIRES(g_dataLock) { return m_leaveSerial.fetch_add(1) + 1; }
  // Lock #1 not held: posts WM_AUCTIONS_LEFT with serial to NoticeWindow, or
  // acknowledges it at once when there is no window to tell. A notice that
  // cannot be posted is no notice handled: its records stay until a later
  // one (the sweep posts it again) is.
  void AnnounceLeave(uint64_t serial);
  // Leaving serials up to this one may be freed: the acknowledged one, or
  // less while an older hold lives.
  uint64_t FreeableUpTo();
  HWND GridWindow(HWND fallback) const { return NoticeWindow != nullptr ? NoticeWindow : fallback; }
  void SendToGrid(int code, const CObjectList& items) const;
  void ApplyStamps(CCyclePass& pass);
  void WalkAuction(CCyclePass& pass, CAuctionItem* auction, const SnipeView& view, int preBidLead,
                   int refreshBeforeBid);
  void RaiseEndingSoonAlert(CCyclePass& pass, CAuctionItem* auction, const SnipeView& view);
  // The auctions of the pass's UnreadEndedList closed with what is known,
  // their alerts raised and the grid told.
  void SettleUnreadEnds(CCyclePass& pass);
  void LogCancel(uint32_t source, CAuctionItem* auction, int reason, CAuctionItem* conditionAuction);
  // The group's win limit read under lock #1 (0 without a group).
  enum GroupRead { kGroupFound, kGroupGone, kGroupBusy };
  int ReadGroupLimit(int groupId, int* limit) const;
  static void LogGroupGone(int groupId, const char* what);

  // The serial each record of RemovedItems left with (lock #1); a record
  // without one (put there by other code) is free to go.
  std::unordered_map<const CObject*, uint64_t> m_leftWith GUARDED_BY(g_dataLock);
  std::atomic<uint64_t> m_leaveSerial{0};
  std::atomic<uint64_t> m_clearCount{0};
  std::atomic<uint64_t> m_acknowledged{0};
  // The last leaving whose notice could not be posted (a full queue); 0
  // when none waits. The sweep posts it again.
  std::atomic<uint64_t> m_unposted{0};
  // The leaving serial each live CAuctionHold was made at.
  std::mutex m_holdMutex;
  std::multiset<uint64_t> m_holds;
};

// While it lives, no record that leaves the collection after it was made is
// freed. For a walk over a copy of the collection's pointers made without
// lock #1 (the bid pass, the conditional bids, the group limits), and for a
// call that keeps records across a modal wait (a dialog's questions before
// it stores a bid): the records stay valid memory, though they may have
// left; whoever acts on one checks that it is still listed. Any thread; made
// before the records are looked up, never kept beyond the call.
class CAuctionHold {
public:
  explicit CAuctionHold(CAuctionList& list);
  // Also keeps whole every record whose leaving the notice window has not
  // acknowledged yet: for the UI thread acting on what a window still shows
  // (the grid's rows), which may include a record that left before the call
  // began, its notice still queued.
  enum SinceAcknowledged { kSinceAcknowledged };
  CAuctionHold(CAuctionList& list, SinceAcknowledged);
  ~CAuctionHold();
  CAuctionHold(const CAuctionHold&) = delete;
  CAuctionHold& operator=(const CAuctionHold&) = delete;

private:
  CAuctionList& m_list;
  std::multiset<uint64_t>::iterator m_at;
};

// The program's collection; built on first use, lives until exit.
CAuctionList& GetAuctionList();
