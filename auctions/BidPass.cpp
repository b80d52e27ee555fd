// The once-a-second bid pass over the collection and the queueing of what it
// found due: pre-bids, bids, refreshes before the bid, the condition check
// of "no bids" conditions, last refreshes of ended auctions and the periodic
// refresh of every auction.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/AuctionNotice.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/CyclePass.h"
#include "auctions/ItemState.h"
#include "auctions/SnipeView.h"
#include "site/EbayClock.h"
#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "auctions/RequestQueuePort.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessageCodes.h"

namespace {

constexpr int kPicturePriority = 70;

constexpr int kMessageBid = 19;
constexpr int kMessagePreBid = 41;
constexpr int kMessageDone = 5;
constexpr int kMessageRefreshedOne = 21;
constexpr int kMessageRefreshedMany = 77;
constexpr int kMessageResort = 78;
constexpr int kMessagePicture = 54;

// "RefreshBeforeBid" outside its range counts as this.
constexpr int kDefaultRefreshBeforeBid = 60;
// The periodic refreshes before a bid run while t / 60 is at least this.
constexpr int kRefreshBeforeBidMinutes = -5;
// The picture request of this auction (by index) is the re-sort's anchor.
constexpr int kResortAnchorIndex = 5;
// Requests queued under one hold of lock #2 and lock #1, so that the other
// threads get both locks between two holds of a long round. More than the
// anchor's index, so that the anchor is settled in the first hold.
constexpr int kQueueChunk = 50;
static_assert(kQueueChunk > kResortAnchorIndex);
// An ended auction gets its last refresh this long after its end.
constexpr long long kEndedRefreshSeconds = 2;
constexpr long long kFeesSettleSeconds = 60;
// How long the last ask after an unread end may take to be answered before
// the pass settles the auction without its answer.
constexpr long long kLastReaskAnswerSeconds = 600;
// The nearest bid is always taken from an auction this close to its bid.
constexpr long long kNearBidSeconds = 240;

struct AlertBit {
  int kind;
  int bit;
};
constexpr AlertBit kAlertBits[] = {{6, 256}, {12, 2048}, {8, 512}, {7, 1024}};

int AlertBitOf(int kind) {
  for (const AlertBit& each : kAlertBits)
    if (each.kind == kind) return each.bit;
  return 0;
}

void AddOnce(CObjectList& list, CObject* auction) {
  if (list.IndexOf(auction) < 0) list.Add(auction);
}

// Lock #1 held by the caller.
void ReadView(CAuctionItem* auction, SnipeView* view) {
  view->state = PlainState(auction->State);
  view->snipeKind = auction->SnipeKind;
  view->itemFlags = auction->ItemFlags;
  view->statusFlags = auction->StatusFlags;
  view->conditionType = auction->ConditionType;
  view->activity = auction->Activity;
  view->parseResult = auction->ParseResult;
  view->endOutcomeUnread = auction->EndOutcomeUnread;
  view->endReasks = auction->EndReasks;
  view->ebayFees = auction->EbayFees;
  view->endHandled = auction->EndHandledFlags;
  view->endTime = auction->EndTime;
  view->reaskFrom = IsTimeSet(auction->EndReaskFrom) ? auction->EndReaskFrom : auction->EndTime;
  view->nextRefresh = auction->NextRefreshTime;
  view->bidTime = auction->GetBidTime();
  view->flagId = auction->FlagId;
  view->bidCount = auction->BidCount;
  view->alertFlags = auction->AlertFlags;
  view->fixedPrice = auction->IsFixedPrice();
}

// Whether the auction still waits to bid at bidTime: the walk's snapshot is
// taken before the pass cancels anything, and a cancel made earlier in the
// same walk (a condition that depends on a cancelled snipe) or by another
// thread since must keep its pre-bid and bid from being queued; so must a
// delete or the switch to another auction file since.
bool StillSnipedAt(CAuctionItem* auction, const CTime& bidTime) {
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return false;
  return !IsDeletedState(auction->State) && auction->SnipeKind == kSnipeAtBidTime &&
         (auction->ItemFlags & kItemWebSnipePending) == 0 && auction->GetBidTime() == bidTime;
}

}  // namespace

// One lock #1 for reading every auction's fields instead of one per auction:
// a kernel mutex per record would cost more than the whole rest of the pass.
bool CAuctionList::SnapshotViews(std::vector<CAuctionItem*>& auctions, std::vector<SnipeView>& views) {
  auctions.clear();
  views.clear();
  if (!LockList()) return false;
  const size_t count = static_cast<size_t>(m_items.GetSize());
  auctions.resize(count);
  views.resize(count);
  for (size_t i = 0; i < count; ++i) {
    auctions[i] = static_cast<CAuctionItem*>(m_items.GetAt(static_cast<int>(i)));
    ReadView(auctions[i], &views[i]);
  }
  UnlockList();
  return true;
}

bool CAuctionList::SnapshotAuctions(CObjectList& out) {
  if (!LockList()) return false;
  for (CObject* object : m_items) out.Add(object);
  UnlockList();
  return true;
}

int CAuctionList::CheckAuctionsTick(CCyclePass& pass) {
  pass.BeginPass();
  CEbayClock& clock = GetEbayClock();
  pass.LocalNow = clock.Now();
  pass.EbayNow = TimeNotSet;
  if (clock.Lock()) {
    clock.EbayNow(pass.EbayNow);
    pass.LocalNow = clock.Now();
    clock.Unlock();
  }

  const CAppSettings& settings = GetAppSettings();
  const int preBidLead = settings.PreBidLead > 0 ? settings.PreBidLead : kPreBidLead;
  int refreshBeforeBid = settings.RefreshBeforeBid;
  if (refreshBeforeBid < 15 || refreshBeforeBid > 60) refreshBeforeBid = kDefaultRefreshBeforeBid;

  // The pass walks and queues the records of its copy without lock #1.
  CAuctionHold hold(*this);
  // The pass's own buffers: their memory is reused from pass to pass.
  std::vector<CAuctionItem*>& auctions = pass.WalkedAuctions;
  std::vector<SnipeView>& views = pass.WalkedViews;
  if (SnapshotViews(auctions, views))
    for (size_t i = 0; i < auctions.size(); ++i)
      WalkAuction(pass, auctions[i], views[i], preBidLead, refreshBeforeBid);
  ApplyStamps(pass);

  const uint32_t source = static_cast<uint32_t>(pass.Source);
  QueueBids(source, pass.ListWindow, pass.BidList, 0, 1);
  QueueBidRequests(source, pass.ListWindow, pass.PreBidList, 0, 1, 0);
  QueueItemRequests(source, pass.ListWindow, pass.ConditionCheckList, 0, 1, 0, kRequestRefreshClosed,
                    kPriorityConditionCheck);
  QueueItemRequests(source, pass.ListWindow, pass.RefreshList, 0, 1, 0, 0, kPriorityRefresh);
  QueueItemRequests(source, pass.ListWindow, pass.EndedList, 0, 1, 0, kRequestRefreshClosed,
                    kPriorityRefresh);
  SettleUnreadEnds(pass);
  return pass.NextBidSeconds / 60;
}

void CAuctionList::SettleUnreadEnds(CCyclePass& pass) {
  if (pass.UnreadEndedList.IsEmpty()) return;
  const AuctionListServices& services = GetAuctionListServices();
  for (CObject* object : pass.UnreadEndedList) {
    auto* auction = static_cast<CAuctionItem*>(object);
    SettleUnreadEnd(auction, pass.Source);
    int alert = 0;
    {
      CLockSwitch guard(auction, 1);
      if (guard.Held()) alert = auction->PendingAlert;
    }
    // No request brings this to the grid, which raises alerts when one
    // comes back: the pass raises it.
    if (alert != 0 && services.FormatAlertText != nullptr) services.FormatAlertText(alert, auction);
  }
  SendToGrid(kNotifyResortRows, pass.UnreadEndedList);
}

// The walk's bookkeeping writes go in together under one lock #1: taking the
// kernel lock once per auction cost more than the rest of the pass. They
// are made before any request of this pass is queued, as they were when
// each was written at once. Without the lock none is written.
void CAuctionList::ApplyStamps(CCyclePass& pass) {
  if (pass.Stamps.empty()) return;
  if (Lock(kLockData)) {
    for (const CCyclePass::Stamp& stamp : pass.Stamps) {
      CAuctionItem* auction = stamp.auction;
      switch (stamp.kind) {
        case CCyclePass::kStampEndHandled: auction->SetEndHandledFlags(stamp.value, 0); break;
        case CCyclePass::kStampRefreshedNow: auction->SetLastRefreshTime(pass.LocalNow, 0); break;
        case CCyclePass::kStampJitteredRefresh: ScheduleRefresh(auction, &pass.LocalNow); break;
        case CCyclePass::kStampIntervalRefresh:
          auction->SetNextRefreshTime(pass.LocalNow + CTimeSpan(GetRefreshInterval(auction)), 0);
          break;
        case CCyclePass::kStampConditionChecked:
          auction->ModifyStatusFlags(kStatusConditionChecked, 0, 0);
          break;
        case CCyclePass::kStampEndReasked:
          auction->EndReasks = stamp.value;
          auction->SetLastRefreshTime(pass.LocalNow, 0);
          break;
        default: break;
      }
    }
    Unlock(kLockData);
  }
  pass.Stamps.clear();
}

void CAuctionList::WalkAuction(CCyclePass& pass, CAuctionItem* auction, const SnipeView& view, int preBidLead,
                               int refreshBeforeBid) {
  const bool clockSet = IsTimeSet(pass.EbayNow);
  const long long sinceEnd = (pass.EbayNow - view.endTime).GetTotalSeconds();

  // 1. A closed auction with fees gets one last look once eBay has settled it.
  if (IsClosedState(view.state) && view.ebayFees != 0 && (view.endHandled & kEndHandledByPass) == 0) {
    if (view.activity == kActivityIdle && view.parseResult == 0 && clockSet &&
        sinceEnd > kFeesSettleSeconds) {
      pass.Stamps.push_back({auction, CCyclePass::kStampEndHandled, view.endHandled | kEndHandledByPass});
      AddOnce(pass.EndedList, auction);
    }
  }
  // 2.
  if (!IsOpenState(view.state)) return;

  // 3. The refresh that tells how an ended auction went, once a second
  // while its page reads. One whose page could not be read (or whose last
  // page before the end failed) is asked again on a schedule once the end
  // is past the state's grace, and settled without it only after the last
  // ask of the schedule failed too. The schedule counts from the end, or
  // from the first unread answer of a run that began after the end: the
  // asks missed while the program was not running are not made up back to
  // back.
  const long long sinceReaskFrom = (pass.EbayNow - view.reaskFrom).GetTotalSeconds();
  bool ended = false;
  if (IsTimeSet(view.endTime) && clockSet && sinceEnd > kEndedRefreshSeconds &&
      view.activity == kActivityIdle) {
    if (view.parseResult == 0 && view.endOutcomeUnread == 0) {
      pass.Stamps.push_back({auction, CCyclePass::kStampRefreshedNow, 0});
      AddOnce(pass.EndedList, auction);
      ended = true;
    } else if (sinceEnd > kEndedGraceSeconds) {
      // The last ask's failure settles it (the worker that ran it); should
      // that ask never have been answered, the pass settles it later.
      if (view.endReasks >= kEndReaskCount) {
        if (sinceReaskFrom >= EndReaskAfterSeconds(kEndReaskCount) + kLastReaskAnswerSeconds)
          AddOnce(pass.UnreadEndedList, auction);
      } else if (sinceReaskFrom >= EndReaskAfterSeconds(view.endReasks)) {
        pass.Stamps.push_back({auction, CCyclePass::kStampEndReasked, view.endReasks + 1});
        AddOnce(pass.EndedList, auction);
      }
      ended = true;
    }
  }
  // 4. The periodic refresh of the per-auction mode.
  if (!ended && clockSet && GetAppSettings().RandomizeRefreshTime && pass.LocalNow > view.nextRefresh) {
    pass.Stamps.push_back({auction, CCyclePass::kStampJitteredRefresh, 0});
    AddOnce(pass.RefreshList, auction);
  }

  // 5. Snipe timing.
  if (view.snipeKind == kSnipeAtBidTime && IsTimeSet(view.bidTime) && clockSet) {
    ++pass.SnipeCount;
    const long long t = (pass.EbayNow - view.bidTime).GetTotalSeconds();
    const long long r = refreshBeforeBid;

    if (t < 0 && t / 60 >= kRefreshBeforeBidMinutes && t / r < 0 && t % r == 0) {
      pass.Stamps.push_back({auction, CCyclePass::kStampIntervalRefresh, 0});
      AddOnce(pass.RefreshList, auction);
    }
    if (view.conditionType == 3 && (view.statusFlags & kStatusConditionChecked) == 0 && t >= -10 && t < -5) {
      pass.Stamps.push_back({auction, CCyclePass::kStampConditionChecked, 0});
      AddOnce(pass.ConditionCheckList, auction);
    }
    const bool webPending = (view.itemFlags & kItemWebSnipePending) != 0;
    // Only a queue that answers "not queued" lets a pre-bid or bid in: when
    // it cannot be read the next pass inside the window asks again, rather
    // than risk a second bid for the same bid time.
    if (t >= -preBidLead && t < -preBidLead + 5 && !webPending &&
        PortIsBidAlreadyQueued(auction, kRequestPreBid) == 0 && StillSnipedAt(auction, view.bidTime))
      AddOnce(pass.PreBidList, auction);
    if (t >= -59 && t <= 59 && !webPending && t >= -1 && t <= 5 &&
        PortIsBidAlreadyQueued(auction, kRequestBid) == 0 && StillSnipedAt(auction, view.bidTime)) {
      if (CheckGroupLimit(pass.BidList, auction, static_cast<uint32_t>(pass.Source)) != 0) return;
      const int condition = CheckConditionAtBid(pass.BidList, auction, static_cast<uint32_t>(pass.Source));
      if (condition != 0) {
        // Only a snipe that was really cancelled is reported as such; the
        // notice names the auction by number, as it may be gone when read.
        if (condition > 0) PostAuctionNotice(pass.ListWindow, kUiConditionCancelled, auction->ItemNumber);
        return;
      }
      AddOnce(pass.BidList, auction);
    }
    const long long u = -t;
    if ((u > 0 && u < pass.NextBidSeconds) || (u > -kNearBidSeconds && u < kNearBidSeconds))
      pass.NextBidSeconds = static_cast<int>(u);
  }

  // 6.
  RaiseEndingSoonAlert(pass, auction, view);
}

void CAuctionList::RaiseEndingSoonAlert(CCyclePass& pass, CAuctionItem* auction, const SnipeView& view) {
  const AuctionListServices& services = GetAuctionListServices();
  if (pass.PassCount <= 20 || services.GetAlertSetting == nullptr) return;
  if (!IsTimeSet(pass.EbayNow) || view.alertFlags != 0) return;
  const long long s = (view.endTime - pass.EbayNow).GetTotalSeconds();
  if (s <= 0) return;
  const int snipeKind = view.snipeKind, flagId = view.flagId, bidCount = view.bidCount;
  const bool fixedPrice = view.fixedPrice;
  auto m = [&pass](int kind) { return static_cast<long long>(pass.AlertMinutesOf(kind)) * 60; };
  auto on = [&](int kind) { return services.GetAlertSetting(kind, auction) != 0; };
  int kind = 0;
  if (m(6) != 0 && s < m(6) && snipeKind != 0 && on(6))
    kind = 6;
  else if (s < m(12) && flagId != 0 && on(12))
    kind = 12;
  else if (s < m(8) && bidCount == 0 && !fixedPrice && on(8))
    kind = 8;
  else if (s < m(7) && on(7))
    kind = 7;
  if (kind == 0 || !on(kind)) return;
  auction->ModifyAlertFlags(AlertBitOf(kind), 0, 1);
  if (services.FormatAlertText != nullptr) services.FormatAlertText(kind, auction);
}

int CAuctionList::QueueBidRequests(uint32_t source, HWND window, const CObjectList& items, uint32_t param,
                                   uint32_t tag, int bid) {
  const HWND grid = GridWindow(window);
  int count = 0;
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    CRequest* next = nullptr;
    int type = kRequestPreBid;
    if (bid) {
      next = PortMakeFollowUp(kRequestRefreshAfterBid, auction, grid, kPriorityFollowUpRefresh, kMessageDone);
      CLockSwitch guard(auction, 1);
      type = bid == kQueueBuyItNow || auction->SnipeKind == kSnipeBuyItNow ? kRequestBuyItNow : kRequestBid;
    }
    if (PortAddRequest(source, type, auction, grid, bid ? kPriorityUrgent : kPriorityNormal, -1, next,
                       bid ? kMessageBid : kMessagePreBid, param, tag, 1, 0) != nullptr)
      ++count;
  }
  SendToGrid(kNotifyResortRows, items);
  return count;
}

int CAuctionList::QueueItemRequests(uint32_t source, HWND window, const CObjectList& items, uint32_t param,
                                    uint32_t tag, int refreshKind, int type, int priority) {
  return QueueItemRequestsTaking(QueueLocks::kWait, nullptr, source, window, items, param, tag, refreshKind,
                                 type, priority);
}

bool CAuctionList::TakeListLock(QueueLocks locks) const NO_THREAD_SAFETY_ANALYSIS {
  return locks == QueueLocks::kIfFree ? TryLockDataNow() : LockList() != 0;
}

int CAuctionList::QueueItemRequestsTaking(QueueLocks locks, int* reached, uint32_t source, HWND window,
                                          const CObjectList& items, uint32_t param, uint32_t tag,
                                          int refreshKind, int type, int priority) {
  if (reached != nullptr) *reached = 0;
  if (items.IsEmpty()) return 0;
  const HWND grid = GridWindow(window);
  int message = kMessageDone;
  CRequest* resort = nullptr;
  if (refreshKind) {
    message = items.GetSize() == 1 ? kMessageRefreshedOne : kMessageRefreshedMany;
    if (message == kMessageRefreshedMany)
      resort = PortMakeFollowUp(kRequestResortGrid, nullptr, grid, kPriorityResort, kMessageResort);
  }
  const CAppSettings& settings = GetAppSettings();
  const bool pictures = refreshKind != 0 && settings.ImportPicture != 0;
  const int requestType = type != 0 ? type : refreshKind ? kRequestRefreshNew : kRequestRefresh;
  // The list is queued a chunk at a time, each chunk under one lock #2 and
  // one lock #1 (which the queue takes to mark each auction queued): the
  // kernel locks per request cost more than the queueing, while one hold
  // for a whole refresh round would keep every other thread out of the
  // auctions for the round. Taken in the order 2 then 1, as the queue itself
  // does. Between two holds an auction may leave: only those still listed
  // (the collection or DeletedItems) are queued, and this hold keeps the
  // records of the list whole meanwhile.
  CAuctionHold hold(*this);
  const AuctionListServices& services = GetAuctionListServices();
  const int size = items.GetSize();
  std::vector<CRequest*> picture;
  // A list queued in one hold is queued as given. A longer one notes which
  // of its auctions are listed (the collection or DeletedItems) when it
  // begins: one of those that has left by its chunk's turn is not queued.
  // Every leaving takes a new leaving serial under lock #1 first, so the
  // lists are looked at again only in a hold that finds the serial moved
  // since they were last looked at, not once per hold.
  const bool chunked = size > kQueueChunk;
  std::unordered_set<const CObject*> listedAtStart, listedNow;
  uint64_t lookedAtSerial = 0;
  // The workers' wake-ups for a hold's requests, released in one call
  // each once lock #2 is let go.
  QueueWakeups owed;
  // The walk at the start needs lock #1 only: it is made before the first
  // hold, so that no hold of lock #2 lasts a walk of the collection.
  // Without lock #1 nothing is queued, as when a hold's wait gives up.
  bool started = true;
  if (chunked) {
    const std::unordered_set<const CObject*> whole(items.begin(), items.end());
    if (TakeListLock(locks)) {
      for (const CObjectList* list : {&m_items, &DeletedItems})
        for (CObject* object : *list)
          if (whole.count(object) != 0) listedAtStart.insert(object);
      lookedAtSerial = m_leaveSerial.load();
      UnlockList();
      listedNow = listedAtStart;
    } else {
      started = false;
    }
  }
  CRequest* anchor = nullptr;
  int count = 0;
  for (int first = 0; started && first < size; first += kQueueChunk) {
    const int end = std::min(size, first + kQueueChunk);
    if (first > 0 && services.BetweenQueueHolds != nullptr) services.BetweenQueueHolds(first);
    // The picture files are looked for on disk before the locks are taken.
    picture.assign(static_cast<size_t>(end - first), nullptr);
    for (int i = first; pictures && i < end; ++i) {
      auto* auction = static_cast<CAuctionItem*>(items.GetAt(i));
      char path[261] = "";
      if (settings.GetItemPictureFile(path, sizeof(path), auction->ItemNumber, auction->PictureUrl) &&
          ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        picture[i - first] =
            PortMakeFollowUp(kRequestPicture, auction, grid, kPicturePriority, kMessagePicture);
    }
    // Without the locks nothing more is queued: a wait that gave up now
    // would give up for every later chunk too.
    const bool queueHeld =
        locks == QueueLocks::kIfFree ? AcquireLockWithin(kLockRequestQueue, 0) != 0 : LockRequestQueue() != 0;
    if (!queueHeld) {
      for (CRequest* each : picture) PortDeleteFollowUp(each);
      break;
    }
    if (!TakeListLock(locks)) {
      UnlockRequestQueue();
      for (CRequest* each : picture) PortDeleteFollowUp(each);
      break;
    }
    // Which auctions are listed, by address (a record that left is never
    // read): one walk of the lists at the start, and again only after a
    // leaving, for the auctions not queued yet.
    if (chunked) {
      const uint64_t serial = m_leaveSerial.load();
      if (serial != lookedAtSerial) {
        std::unordered_set<const CObject*> rest;
        for (int i = first; i < size; ++i)
          if (listedAtStart.count(items.GetAt(i)) != 0) rest.insert(items.GetAt(i));
        listedNow.clear();
        for (const CObjectList* list : {&m_items, &DeletedItems})
          for (CObject* object : *list)
            if (rest.count(object) != 0) listedNow.insert(object);
      }
      lookedAtSerial = serial;
    }
    CRequest* lastInHold = nullptr;
    for (int i = first; i < end; ++i) {
      CRequest* follow = picture[i - first];
      const CObject* object = items.GetAt(i);
      const bool left = chunked && listedAtStart.count(object) != 0 && listedNow.count(object) == 0;
      if (left) {
        PortDeleteFollowUp(follow);
        continue;
      }
      CRequest* result = PortAddRequest(source, requestType, items.GetAt(i), grid, priority, -1, follow,
                                        message, param, tag, 0, 0, &owed);
      if (result != nullptr) {
        ++count;
        lastInHold = result;
      }
      // A refresh merged into one already queued takes no follow-up: the
      // picture request is gone then. The request is read only while lock
      // #2 is still held: otherwise a worker may have taken and finished it
      // already.
      CRequest* kept =
          resort != nullptr && follow != nullptr && PortGetNext(result) == follow ? follow : nullptr;
      if (i <= kResortAnchorIndex || anchor == nullptr) anchor = kept;
    }
    // The re-sort is hung behind a request already queued, which a worker
    // may take and finish the moment lock #2 is free: so in the hold that
    // queued it, once that request is known to stay the anchor (past the
    // anchor's index), or without an anchor behind the last request of the
    // last hold.
    const bool anchorFinal = anchor != nullptr && end > kResortAnchorIndex;
    if (resort != nullptr && (anchorFinal || end == size)) {
      CRequest* target = anchor != nullptr ? anchor : lastInHold;
      if (target != nullptr)
        PortAppendFollowUp(target, resort);
      else
        PortDeleteFollowUp(resort);
      resort = nullptr;
    }
    UnlockList();
    UnlockRequestQueue();
    if (reached != nullptr) *reached = end;
    // Before the turn given to waiting threads, which may last a while: a
    // worker never sleeps while requests of this hold wait.
    PortWakeForQueued(&owed);
    if (end < size) {
      LetLockWaitersIn(kLockRequestQueue);
      LetLockWaitersIn(kLockData);
    }
  }
  PortDeleteFollowUp(resort);
  SendToGrid(kNotifyResortRows, items);
  return count;
}
