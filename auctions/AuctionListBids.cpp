// Setting a snipe or a bid on an auction, and the checks a bid dialog makes
// first.
#include <cstring>
#include <string>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupList.h"
#include "auctions/ConditionText.h"
#include "site/Currency.h"
#include "site/EbayClock.h"
#include "base/EventLog.h"
#include "auctions/ItemState.h"
#include "base/LockSwitch.h"
#include "base/Money.h"
#include "auctions/PendingAction.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "system/StringResource.h"

namespace {

constexpr int kPlaceBidIcon = 29;
// A snipe whose bid time is this close after another's end in a limited
// group would be placed before the other's outcome is known.
constexpr long long kGroupEndGapSeconds = 50;
constexpr int kMaxUnknownListed = 10;

const char* TextOrBuiltIn(unsigned int id, const char* builtIn) {
  const char* text = LoadStringResource(id);
  return text[0] != '\0' ? text : builtIn;
}

// Seconds from eBay now to time; false when the clock or the time cannot say.
bool SecondsUntil(const CTime& time, long long* seconds) {
  CEbayClock& clock = GetEbayClock();
  if (!IsTimeSet(time) || !clock.Lock()) return false;
  const int known = clock.GetTimeLeftSeconds(time, seconds);
  clock.Unlock();
  return known != 0;
}

bool IsGroupRival(int state) {
  return state == kStateHighBidder || state == kStatePending || state == kStateOutbid;
}

}  // namespace

int CAuctionList::PlacePendingBid(CAuctionItem* auction, int kind, int keepMaxBid, uint32_t source,
                                  int maxBid, int quantity, int leadSeconds, const char* userId,
                                  const char* password, HWND window, int lock, int quiet, int webSnipe,
                                  const OwnAccounts* own) {
  // Read before the auction's lock: lock #5 is never waited for under lock #1.
  const OwnAccounts read = own == nullptr && !quiet ? ReadOwnAccounts() : OwnAccounts();
  // When the caller passes own, the local read stays an empty default and is never used. Otherwise
  // accounts are read only when quiet is zero, because only the state derivation at the end of the
  // locked block uses them.
  const OwnAccounts& accounts = own != nullptr ? *own : read;
  bool queuePreBid = false;
  bool queueBid = false;
  {
    CLockSwitch guard(auction, lock);
    // If the auction's lock cannot be taken, nothing on the auction is changed and nothing is
    // queued or logged.
    if (!guard.Held()) return kPlaceBidLockFailed;
    auction->MaxBid = maxBid;
    auction->LeadSeconds = leadSeconds;
    auction->BidQuantity = quantity;
    auction->SetBidUserId(userId, 0);
    CopyItemText(auction->BidPassword, password);
    // A fixed-price listing that needs immediate payment is left with kSnipeNone whatever kind was
    // asked for.
    auction->SnipeKind = auction->IsFixedPrice() && auction->IsImmediatePayment() ? kSnipeNone : kind;
    // A listing gone from the site is told again of this snipe.
    auction->NoteSnipeSet();

    if (kind == kSnipeAtBidTime) {
      // A local at-bid-time snipe that replaces a pending web snipe queues a withdraw of the web
      // one before the flag is cleared below.
      if ((auction->ItemFlags & kItemWebSnipePending) && !webSnipe)
        QueuePendingAction(kActionWithdraw, auction, 0);
      if (webSnipe) {
        auction->ItemFlags |= kItemWebSnipePending | kItemWebSyncNeeded;
        QueuePendingAction(kActionSendWebSnipe, auction, 0);
      } else {
        auction->ItemFlags &= ~kItemWebSnipePending;
      }
      long long seconds = 0;
      // The PreBidLead setting is used only when it is positive; zero or negative falls back to
      // kPreBidLead.
      const int lead = GetAppSettings().PreBidLead > 0 ? GetAppSettings().PreBidLead : kPreBidLead;
      // The pre-bid is queued only when the bid time is already within the lead. With a lead of
      // 60, a bid time 45 seconds away (or already past, giving a negative count) queues it, while
      // 90 seconds does not. An unknown clock never queues it.
      if (!quiet && !webSnipe && SecondsUntil(auction->GetBidTime(), &seconds) && seconds <= lead)
        queuePreBid = true;
    } else if (kind == kSnipeBidNow || kind == kSnipeBuyItNow) {
      queueBid = true;
    }

    auction->NoticeTime = CurrentUtcTime();
    // MaxBid is cleared after being set when keepMaxBid is zero, but the log below still reports
    // the maxBid argument.
    if (!keepMaxBid) auction->MaxBid = 0;
    // Quiet calls skip the state derivation, which is why no accounts are read for them.
    if (!quiet) DeriveItemState(auction, accounts, 0, 0, 0, static_cast<int>(source), 0);
  }

  // Queued only after the auction's lock is let go: the queue takes lock #2
  // and then lock #1, and the opposite order here could stall both.
  CObjectList one(auction, false);
  if (queuePreBid) QueueBidRequests(source, window, one, 0, 0, 0);
  // The kind asked for, not SnipeKind, says which: an item that requires
  // immediate payment keeps no snipe kind but is still bought, not bid on.
  if (queueBid) QueueBidRequests(source, window, one, 0, 0, kind == kSnipeBuyItNow ? kQueueBuyItNow : 1);

  if (kind == kSnipeAtBidTime) {
    // The condition text stays empty unless the auction has a condition type, so the log then ends
    // right after the lead seconds.
    char condition[128] = "";
    if (auction->ConditionType != 0)
      SafeFormat(condition, sizeof(condition), " (condition when %s %s)", auction->ConditionItem,
                 GetConditionText(auction->ConditionType));
    // An auction without a currency logs its price with no symbol.
    const char* symbol = auction->Currency != nullptr ? auction->Currency->DisplaySymbol : "";
    LogEvent(kLogBidChanges, 0, auction, -1, kPlaceBidIcon, static_cast<int>(source),
             "Place pending bid: price %s%.2f, quantity %d, time %d %s,", symbol, CentsToAmount(maxBid),
             quantity, leadSeconds, condition);
  }
  return 0;
}

// The checks run in a fixed order, and the first failure returns its code. The group limit comes
// first, then Buy It Now, minimum bid, time left and end-time clashes within the group. When ask
// is zero, no dialogs appear but the same codes are returned.
int CAuctionList::CheckBid(CAuctionItem* auction, int kind, int maxBid, int leadSeconds, int ask,
                           int webSnipe, HWND window) {
  const AuctionListServices& services = GetAuctionListServices();
  // A web snipe is refused when the credentials hook is missing or reports none.
  if (webSnipe && (services.HasWebSnipeCredentials == nullptr || !services.HasWebSnipeCredentials()))
    return kBidCheckNoWebSnipeLogin;

  const CBidGroup* group =
      auction->GroupId != 0 ? ReadBidGroupsOnUiThread().FindGroup(auction->GroupId) : nullptr;
  // Group limits matter only for a group with a nonzero WinLimit, and never for web snipes.
  if (group != nullptr && group->WinLimit != 0 && !webSnipe) {
    int won = 0;
    bool webPending = false;
    std::string unknownLines;
    int unknown = 0;
    const int groupId = group->GroupId;
    // Read under one hold of lock #1; the questions come after it.
    VisitAuctions([&](CAuctionItem* other) {
      // The auction being checked does not count toward its own group's limit.
      if (other == auction || other->GroupId != groupId) return;
      if (PlainState(other->State) == kStateWon) ++won;
      if (other->ItemFlags & kItemWebSnipePending) webPending = true;
      if (other->ItemFlags & kItemHighBidderUnknown) {
        if (unknown < kMaxUnknownListed) {
          char line[700];
          SafeFormat(line, sizeof(line), "\r\n%s - %s", other->ItemNumber, other->Title);
          unknownLines += line;
        }
        ++unknown;
      }
    });
    // For example, with WinLimit 2 and two other members already won, won is not below 2, so the
    // limit branch returns kBidCheckGroupLimit.
    if (won < group->WinLimit) {
      if (ask && webPending)
        AskAuctionListUser(window,
                           "Note that the web snipe feature will not take ino consideration any "
                           "local bid group limits or conditions before bidding!",
                           "There is a pending web snipe in this group.", MB_OK | MB_ICONINFORMATION);
      if (unknown > 0) {
        if (ask) {
          std::string text =
              TextOrBuiltIn(1233, "Unknown high bidder, conditional bid logic may run into issues.");
          text += unknownLines;
          text += "\r\nPlease manually set auction(s) status";
          AskAuctionListUser(window, text.c_str(), "Warning", MB_OK | MB_ICONWARNING);
        }
        // Unknown high bidders block the bid only when OnUnknownStatus is -1; otherwise the user
        // is warned and the checks go on.
        if (GetAppSettings().OnUnknownStatus == -1) return kBidCheckUnknownBidder;
      }
    } else {
      // Confirming the dialog may open the group properties, but the check still fails either way;
      // the caller must check again after the limit is raised.
      if (ask &&
          AskAuctionListUser(window,
                             TextOrBuiltIn(1182,
                                           "Bid group winning limit already reached.\nTo have "
                                           "other bids in this group placed, please increase the "
                                           "winning items limit"),
                             "Warning", MB_OKCANCEL | MB_ICONWARNING) == IDOK &&
          services.RunGroupPropertiesDialog != nullptr)
        services.RunGroupPropertiesDialog(group->GroupId, window);
      return kBidCheckGroupLimit;
    }
  }

  // An auction with no snipe kind passes once the group checks are through.
  if (kind == kSnipeNone) return kBidCheckOk;

  // A Buy It Now price equal to the maximum bid also asks. Only an explicit No stops the bid.
  if (kind == kSnipeAtBidTime && ask && auction->BuyItNowPrice != 0 && auction->BuyItNowPrice <= maxBid &&
      AskAuctionListUser(window, "Maximum bid is above Buy It Now price, are you sure you want to continue?",
                         "Warning", MB_YESNO | MB_ICONQUESTION) == IDNO)
    return kBidCheckAboveBuyItNow;

  // Buy It Now skips the minimum-bid test.
  if ((kind == kSnipeAtBidTime || kind == kSnipeBidNow) && maxBid < auction->GetMinimumBid(0))
    return kBidCheckBelowMinimum;
  // For at-bid-time snipes the deadline is the bid time. With an end of 12:00:00 and a lead of 8
  // it is 11:59:52, so at 11:59:55 the remaining time is negative and the bid is too late.
  const CTime reference =
      kind == kSnipeAtBidTime ? auction->EndTime - CTimeSpan(leadSeconds) : auction->EndTime;
  long long left = 0;
  // An unset end time or an unreadable clock counts as too late.
  if (!IsTimeSet(auction->EndTime) || !SecondsUntil(reference, &left) || left <= 0) return kBidCheckTooLate;

  // CheckGroupEndConflict returns 0 on a clash, so zero here means refuse.
  if (kind == kSnipeAtBidTime && !webSnipe && group != nullptr &&
      CheckGroupEndConflict(auction, group, leadSeconds) == 0)
    return kBidCheckGroupLimit;
  return kBidCheckOk;
}

// Returns 1 when there is no limited group or no clash. Returns 0 when a rival in the same group
// clashes, or when the list lock cannot be taken.
int CAuctionList::CheckGroupEndConflict(CAuctionItem* auction, const CBidGroup* group,
                                        int leadSeconds) const {
  if (group == nullptr || group->WinLimit == 0) return 1;
  const CTime bidTime = auction->EndTime - CTimeSpan(leadSeconds);
  ListLock lock(*this);
  if (!lock.Held()) return 0;
  for (CObject* object : m_items) {
    auto* other = static_cast<CAuctionItem*>(object);
    if (other == auction || other->GroupId != group->GroupId) continue;
    // Won members and other settled states are not rivals, so they never clash.
    if (!IsGroupRival(PlainState(other->State))) continue;
    // If the other ends at 12:00:00 and this bid time is 12:00:30, the gap of 30 is under 50 and
    // clashes. A gap of exactly 50, or a bid time before the other's end, passes this test.
    const long long gap = (bidTime - other->EndTime).GetTotalSeconds();
    if (gap > 0 && gap < kGroupEndGapSeconds) return 0;
    CTime otherBid = other->GetBidTime();
    // A rival with no bid time is treated as bidding at its end.
    if (!IsTimeSet(otherBid)) otherBid = other->EndTime;
    // A clash is found when the other's window from bid to end overlaps this auction's. For
    // example, the other runs 11:59:50 to 12:00:00 and this one runs 11:59:55 to 12:00:05: the
    // other's end is at or after this bid time, and this end is at or after the other's bid, so
    // the result is 0.
    if (other->EndTime >= bidTime && auction->EndTime >= otherBid) return 0;
  }
  return 1;
}

void CAuctionList::ClearSnipes(const CObjectList& auctions, int lock, const OwnAccounts* own) {
  // Unlike PlacePendingBid, accounts are read whenever none are passed, because every cleared
  // auction has its state derived.
  const OwnAccounts read = own == nullptr ? ReadOwnAccounts() : OwnAccounts();
  const OwnAccounts& accounts = own != nullptr ? *own : read;
  for (CObject* object : auctions) {
    auto* auction = static_cast<CAuctionItem*>(object);
    CLockSwitch guard(auction, lock);
    // An auction whose lock cannot be taken is skipped without notice, so it keeps its snipe.
    if (!guard.Held()) continue;
    auction->SnipeKind = kSnipeNone;
    auction->MaxBid = 0;
    // The state is derived with a zero source.
    DeriveItemState(auction, accounts, 0, 0, 0, 0, 0);
  }
}
