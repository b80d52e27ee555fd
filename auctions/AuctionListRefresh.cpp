// The collection's refresh scheduling (per-auction times or rounds counted by
// the countdown) and the web-snipe actions waiting for the main window.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionModelHooks.h"
#include "auctions/BidGroupList.h"
#include "base/LockCapabilities.h"
#include "base/LockSwitch.h"
#include "auctions/PendingAction.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "base/UiMessageCodes.h"

namespace {

// What a group with its own "never" period stands for.
constexpr int kNeverSeconds = 99999999;
// Rounds of the groups with their own period are checked this often.
constexpr int kGroupRoundCounts = 30;

bool RefreshedLess(int listingKind) {
  return listingKind == kListingFixedPrice || listingKind == kListingLive ||
         listingKind == kListingClassified;
}

bool GroupHasOwnPeriod(int groupId) REQUIRES(g_dataLock) {
  const CBidGroup* group = groupId != 0 ? GetBidGroupList().FindGroup(groupId) : nullptr;
  return group != nullptr && group->RefreshSeconds != 0;
}

}  // namespace

int CAuctionList::GetRefreshInterval(const CAuctionItem* auction) const {
  int own = 0;
  {
    // The groups are read under lock #1 (a caller may hold it already).
    ListLock lock(*this);
    const CBidGroup* group =
        lock.Held() && auction->GroupId != 0 ? GetBidGroupList().FindGroup(auction->GroupId) : nullptr;
    if (group != nullptr) own = group->RefreshSeconds;
  }
  if (own != 0) return own < 0 ? kNeverSeconds : UsedRefreshPeriod(own);
  return UsedRefreshPeriod(GetAppSettings().LiveAutoRefresh());
}

void CAuctionList::GetRandomJitter(CAuctionItem* auction, const CTime* now) {
  // The interval reads the bid groups, which lock #1 guards like the record.
  CLockSwitch guard(auction, 1);
  if (guard.Held()) ScheduleRefresh(auction, now);
}

void CAuctionList::ScheduleRefresh(CAuctionItem* auction, const CTime* now) {
  const CAppSettings& settings = GetAppSettings();
  int interval = GetRefreshInterval(auction);
  if (settings.RandomizeRefreshTime) {
    const int r = std::rand();
    const int j = r % 15;
    interval += (r % 2 == 0) ? j : -j;
  }
  if (settings.RefreshFixedLess && RefreshedLess(auction->ListingKind)) interval *= 2;
  // The jitter never takes a short period below the minute.
  interval = UsedRefreshPeriod(interval);
  const CTime base = now != nullptr ? *now : Now();
  auction->SetNextRefreshTime(base + CTimeSpan(interval), 0);
}

void CAuctionList::CheckRefreshSettings() {
  const CAppSettings& settings = GetAppSettings();
  if (settings.RefreshFixedLess != AppliedRefreshFixedLess ||
      settings.LiveAutoRefresh() != AppliedAutoRefresh ||
      settings.RandomizeRefreshTime != AppliedRandomizeRefresh)
    RescheduleRefresh(nullptr);
}

void CAuctionList::RescheduleRefresh(const CBidGroup* group) {
  const CAppSettings& settings = GetAppSettings();
  AppliedRefreshFixedLess = settings.RefreshFixedLess;
  AppliedAutoRefresh = settings.LiveAutoRefresh();
  AppliedRandomizeRefresh = settings.RandomizeRefreshTime;
  if (!settings.RandomizeRefreshTime) return;
  if (!LockList()) return;
  const CTime now = Now();
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (group != nullptr && auction->GroupId != group->GroupId) continue;
    if (IsClosedState(auction->State))
      auction->SetNextRefreshTime(TimeNotSet, 0);
    else
      GetRandomJitter(auction, &now);
  }
  UnlockList();
}

void CAuctionList::CollectRoundLocked(const CBidGroup* group, int forced, CObjectList& out) {
  if (group == nullptr) ++RefreshRound;
  const int fixedLess = GetAppSettings().RefreshFixedLess;
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (group != nullptr && auction->GroupId != group->GroupId) continue;
    if (IsClosedState(auction->State)) continue;
    if (!forced) {
      if (group == nullptr && GroupHasOwnPeriod(auction->GroupId)) continue;
      if (fixedLess && RefreshRound % 2 == 0 && RefreshedLess(auction->ListingKind)) continue;
    }
    out.Add(auction);
  }
}

int CAuctionList::RefreshAll(uint32_t source, const CBidGroup* group, int forced) {
  CObjectList collected(false);
  if (!LockList()) return 0;
  CollectRoundLocked(group, forced, collected);
  UnlockList();
  return QueueItemRequests(source, nullptr, collected, 0, 1, 0, 0, 60);
}

void CAuctionList::QueueTimerRound(const CObjectList& round) {
  int reached = 0;
  QueueItemRequestsTaking(QueueLocks::kIfFree, &reached, 256, nullptr, round, 0, 1, 0, 0, 60);
  if (reached >= round.GetSize()) return;
  std::unordered_set<std::string> kept(RoundLeft.begin(), RoundLeft.end());
  for (int i = reached; i < round.GetSize(); ++i) {
    const char* number = static_cast<const CAuctionItem*>(round.GetAt(i))->ItemNumber;
    if (kept.insert(number).second) RoundLeft.emplace_back(number);
  }
}

void CAuctionList::QueueRoundLeft() {
  if (RoundLeft.empty()) return;
  // Made before the look at the lists: an auction found there stays whole
  // until it is queued, even if it leaves meanwhile.
  CAuctionHold hold(*this);
  CObjectList due(false);
  {
    CDataLockTry lock;
    if (!lock.Held()) return;
    const std::unordered_set<std::string_view> left(RoundLeft.begin(), RoundLeft.end());
    for (CObject* object : m_items) {
      const auto* auction = static_cast<const CAuctionItem*>(object);
      if (left.count(auction->ItemNumber) != 0 && !IsClosedState(auction->State)) due.Add(object);
    }
  }
  RoundLeft.clear();
  QueueTimerRound(due);
}

char* CAuctionList::FormatCountdown(int groupId, char* buffer, size_t size) {
  const CAppSettings& settings = GetAppSettings();
  const int period = UsedRefreshPeriod(settings.LiveAutoRefresh());
  // What an earlier tick's round could not queue comes first.
  QueueRoundLeft();
  ++RefreshCounter;
  if (RefreshCounter >= period) {
    if (settings.RandomizeRefreshTime) {
      RefreshCounter = 0;
    } else {
      CObjectList round(false);
      {
        // The round is collected only when lock #1 is free now: while
        // another thread holds it the counter stays at the period (the
        // countdown shows 0:00) and the next tick tries again.
        CDataLockTry lock;
        if (lock.Held()) {
          CollectRoundLocked(nullptr, 0, round);
          RefreshCounter = 0;
        } else {
          RefreshCounter = period;
        }
      }
      if (RefreshCounter == 0) QueueTimerRound(round);
    }
  }

  const CUiBidGroups groups = ReadBidGroupsOnUiThread();
  const CBidGroup* group = groupId != 0 ? groups.FindGroup(groupId) : nullptr;
  CountdownGroup = group;
  const CTime now = Now();
  const bool ownPeriod = group != nullptr && group->RefreshSeconds != 0;
  if (ownPeriod && group->RefreshSeconds < 0) {
    SafeFormat(buffer, size, "%s", "--:--");
  } else {
    long long remaining =
        ownPeriod ? (group->CreatedTime + CTimeSpan(UsedRefreshPeriod(group->RefreshSeconds)) - now)
                        .GetTotalSeconds()
                  : period - RefreshCounter;
    if (!ownPeriod && remaining < 0) remaining = 0;
    if (ownPeriod && remaining <= 0)
      SafeFormat(buffer, size, "%s", "waiting");
    else
      SafeFormat(buffer, size, "%d:%02d", static_cast<int>((remaining % 86400) / 60),
                 static_cast<int>(remaining % 60));
  }

  if (RefreshCounter % kGroupRoundCounts == 0) {
    for (int i = 0; i < groups.GetSize(); ++i) {
      const CBidGroup* each = groups.GetGroup(i);
      if (each->RefreshSeconds <= 0) continue;
      if ((now - each->CreatedTime).GetTotalSeconds() <= UsedRefreshPeriod(each->RefreshSeconds)) continue;
      CObjectList round(false);
      {
        // A change of the group: under lock #1, which the bid pass reads it
        // under (let go before the round is queued, which takes lock #2).
        // Held by another thread, the group is left as it is: its period
        // has passed, so the next check of the groups takes it.
        CDataLockTry lock;
        if (!lock.Held()) continue;
        if (CBidGroup* stamped = GetBidGroupList().FindGroup(each->GroupId)) stamped->CreatedTime = now;
        CollectRoundLocked(each, 0, round);
      }
      QueueTimerRound(round);
    }
  }
  return buffer;
}

void CAuctionList::QueuePendingAction(int kind, CAuctionItem* auction, int lock) {
  if ((auction->GetItemFlags(lock) & kItemWebSnipePending) == 0) return;
  if (lock) {
    ListLock hold(*this);
    if (!hold.Held()) return;
    QueueActionLocked(kind, auction);
  } else {
    AssumeDataLockHeld();  // lock 0: the caller holds lock #1
    QueueActionLocked(kind, auction);
  }
  if (m_owner != nullptr) ::PostMessageA(m_owner, WM_APP_EVENT, kAppWebSnipeActionWaiting, 1);
}

void CAuctionList::QueueActionLocked(int kind, CAuctionItem* auction) {
  if (kind == kActionSendWebSnipe) {
    RemoveActionsLocked(auction->ItemNumber);
    return;
  }
  for (CObject* object : PendingActions)
    if (strcmp(static_cast<CPendingAction*>(object)->ItemNumber, auction->ItemNumber) == 0) return;
  auto* action = new CPendingAction();
  CopyItemText(action->ItemNumber, auction->ItemNumber);
  action->Kind = kind;
  action->Time = CurrentUtcTime();
  PendingActions.Add(action);
}

void CAuctionList::RemovePendingActions(const char* itemNumber, int lock) {
  if (lock) {
    ListLock hold(*this);
    if (hold.Held()) RemoveActionsLocked(itemNumber);
  } else {
    AssumeDataLockHeld();  // lock 0: the caller holds lock #1
    RemoveActionsLocked(itemNumber);
  }
}

void CAuctionList::RemoveActionsLocked(const char* itemNumber) {
  for (int i = PendingActions.GetSize() - 1; i >= 0; --i) {
    auto* action = static_cast<CPendingAction*>(PendingActions.GetAt(i));
    if (strcmp(action->ItemNumber, itemNumber) == 0) PendingActions.Remove(action);
  }
}
