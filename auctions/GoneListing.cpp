#include "auctions/GoneListing.h"

#include <mutex>
#include <utility>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/RequestQueuePort.h"
#include "auctions/ResultCodes.h"
#include "base/LockSwitch.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "site/EbayClock.h"

namespace {

constexpr int kBidRequests[] = {kRequestPreBid, kRequestBid, kRequestReBid, kRequestBuyItNow};
// More answers than this close an open auction (the refresh's own rule).
constexpr int kMaxNotFoundBeforeClosing = 20;

std::mutex g_seamMutex;
std::function<void(CAuctionItem*)> g_seam;

// Whether the last answers about the listing say "not found": the answer's
// own result counts as well as the kept one (another refresh of the same
// auction may have stored its own result since), but only while the
// not-found count stands: a page read since set it back to 0.
bool SaysGone(const CAuctionItem& auction, int result) {
  return (result == kResultItemNotFound || auction.LastResult == kResultItemNotFound) &&
         auction.NotFoundCount != 0;
}

// An open auction whose end is known to be past (or whose end page was
// already asked for in vain): the bid pass reads how it went, asking again
// while the page cannot be read, and settles it saying so. Its bid may have
// been placed. Before the eBay clock is set, the computer's clock judges.
bool EndIsPast(const CAuctionItem& auction) {
  if (auction.EndOutcomeUnread != 0) return true;
  if (!IsOpenState(auction.State) || !IsTimeSet(auction.EndTime)) return false;
  long long left = 0;
  if (GetEbayClock().GetTimeLeftSeconds(auction.EndTime, &left) != 0) return left < 0;
  return auction.EndTime < CTime::GetCurrentTime();
}

bool HoldsSnipeOrPurchase(const CAuctionItem& auction) {
  return (auction.SnipeKind == kSnipeAtBidTime && auction.MaxBid > 0) || auction.SnipeKind == kSnipeBuyItNow;
}

// A bid request for the auction waits in the queue or runs; an unreadable
// queue counts as one.
bool BidQueued(CAuctionItem* auction) {
  for (int type : kBidRequests)
    if (PortIsBidAlreadyQueued(auction, type) != 0) return true;
  return false;
}

// The first "not found" of an open listing that holds the user's snipe or
// Buy It Now, whose end is not known to be past (the bid pass settles an
// ended one, saying how it went): whether the bid went out decides the
// words.
GoneLine FirstLine(CAuctionItem& auction, bool endPast) {
  const bool open = IsOpenState(auction.State) && !IsDeletedState(auction.State);
  const bool ownListing = PlainState(auction.State) == kStateSellingOpen;
  if (auction.GoneTold != kGoneUntold || !open || ownListing || endPast || !HoldsSnipeOrPurchase(auction))
    return GoneLine::kNone;
  auction.GoneTold = kGoneToldOnce;
  return HasBidGoneOut(auction) ? GoneLine::kBidSent : GoneLine::kStaysSet;
}

// The snipe or purchase is over without having gone out: the record left,
// the bid met the missing listing, or more than 20 answers closed it. Told
// once, and the last word on the listing.
GoneLine SettledLine(CAuctionItem& auction) {
  if (auction.GoneTold == kGoneToldSettled || !HoldsSnipeOrPurchase(auction) || HasBidGoneOut(auction) ||
      PlainState(auction.State) == kStateSellingOpen || PlainState(auction.State) == kStateSellingClosed)
    return GoneLine::kNone;
  auction.GoneTold = kGoneToldSettled;
  return GoneLine::kNotPlaced;
}

// Closed by the refresh's count of answers, not by an end that was read.
bool ClosedByAnswers(const CAuctionItem& auction) {
  return PlainState(auction.State) == kStateClosed && !IsDeletedState(auction.State) &&
         auction.NotFoundCount > kMaxNotFoundBeforeClosing;
}

// The line of an answer after which the record stays.
GoneLine KeptLine(CAuctionItem& auction, bool endPast) {
  return ClosedByAnswers(auction) ? SettledLine(auction) : FirstLine(auction, endPast);
}

}  // namespace

bool HasBidGoneOut(const CAuctionItem& auction) {
  const int state = PlainState(auction.State);
  return (auction.ItemFlags & kItemBidSent) != 0 || state == kStateBidPlaced || state == kStateHighBidder ||
         (auction.ItemFlags & kItemOwnHighBidder) != 0 || auction.IsBinCommitted();
}

bool HoldsUserOutcome(const CAuctionItem& auction) {
  return IsClosedState(auction.State) || IsDeletedState(auction.State) || HasBidGoneOut(auction) ||
         auction.BidSubmitted != 0 || auction.Activity == kActivityBidding;
}

void SetGoneListingSeam(std::function<void(CAuctionItem*)> seam) {
  std::lock_guard<std::mutex> guard(g_seamMutex);
  g_seam = std::move(seam);
}

GoneListingAnswer TakeGoneListingAnswer(CAuctionItem* auction, int result, GoneAnswerPath path) {
  GoneListingAnswer answer;
  if (auction == nullptr) return answer;
  unsigned markAtLook = 0;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held() || !SaysGone(*auction, result)) return answer;
    markAtLook = auction->QueueMark;
  }
  if (path == GoneAnswerPath::kBidOrPurchase) {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return answer;
    answer.Gone = SaysGone(*auction, result);
    if (answer.Gone) answer.Tell = SettledLine(*auction);
    return answer;
  }

  if (path == GoneAnswerPath::kRefreshMayRemove) {
    // Read before lock #1 is taken again: the queue takes lock #2 first. A
    // bid queued after this look marks the record (under lock #1, inside
    // the queue's hold of lock #2), which the hold below sees.
    const bool bidQueued = BidQueued(auction);
    std::function<void(CAuctionItem*)> seam;
    {
      std::lock_guard<std::mutex> guard(g_seamMutex);
      seam = g_seam;
    }
    if (seam) seam(auction);
    bool decided = false;
    const int left = GetAuctionList().RemoveForGoodIf(auction, [&](CAuctionItem& held) {
      decided = true;
      answer.Gone = SaysGone(held, result);
      if (!answer.Gone) return false;
      const bool endPast = EndIsPast(held);
      const bool clockSet = GetEbayClock().IsSynchronised();
      // A snipe the user was told stays set and is tried at its time
      // stays for that time.
      const bool promised = held.GoneTold == kGoneToldOnce && HoldsSnipeOrPurchase(held);
      const bool mayLeave = !HoldsUserOutcome(held) && !bidQueued && held.QueueMark == markAtLook &&
                            !endPast && !promised && (clockSet || !HoldsSnipeOrPurchase(held));
      answer.Tell = mayLeave ? SettledLine(held) : KeptLine(held, endPast);
      return mayLeave;
    });
    answer.Left = left > 0;
    if (!decided) answer = GoneListingAnswer();
    return answer;
  }

  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return answer;
  answer.Gone = SaysGone(*auction, result);
  if (!answer.Gone) return answer;
  answer.Tell = KeptLine(*auction, EndIsPast(*auction));
  return answer;
}
