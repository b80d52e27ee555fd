// The collection's filters: the views' selections by state and code, sellers,
// currencies and the nearest bid time.
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "settings/BlockedSeller.h"
#include "site/EbayClock.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"

namespace {

// An unset time and the far-future placeholder both mean no real end time.
bool IsPlaceholderEnd(const CTime& end) {
  return !IsTimeSet(end) || end == TimeFarFuture.Get();
}

// A counting call (counter1 given) applies the bidding-state test to every code. For example,
// counting with kFilterOpen keeps a pending auction and drops a closed one. kFilterPendingSnipes
// also needs an at-bid-time snipe.
bool MatchesCode(const CAuctionItem* auction, int code, bool counting, const CTime& now) {
  const int state = PlainState(auction->State);
  // Counting web snipes looks at the bidding states only, whatever the code.
  if (code == kFilterPendingSnipes || counting) {
    if (state != kStatePending && state != kStateOutbid && state != kStateHighBidder) return false;
    return code != kFilterPendingSnipes || auction->SnipeKind == kSnipeAtBidTime;
  }
  // These codes match everything; for kFilterDeleted, CollectAuctions instead picks the deleted
  // list.
  if (code == kFilterEvery || code == kFilterDeleted) return true;
  const int days = GetAppSettings().RecentAuctionDays;
  switch (code) {
    case kFilterOpen: return IsOpenState(state);
    case kFilterClosed: return IsClosedState(state);
    case kFilterOpenHighBidder: return IsOpenState(state) && (auction->ItemFlags & kItemOwnHighBidder) != 0;
    case kFilterRecentlyAdded: return TotalDays(now - auction->AddedTime) < days;
    // An open auction without a real end is taken as ending now, so its age is 0 days and it
    // counts as recent whenever RecentAuctionDays is above 0.
    case kFilterRecentlyEnded: {
      CTime end = auction->EndTime;
      if (IsOpenState(state) && IsPlaceholderEnd(end)) end = now;
      return TotalDays(now - end) < days;
    }
    case kFilterNoSnipe: return IsOpenState(state) && auction->SnipeKind == kSnipeNone;
    case kFilterSelling: return state == kStateSellingOpen || state == kStateSellingClosed;
    // Any other code is compared directly with the plain state.
    default: return state == code;
  }
}

}  // namespace

// Returns the size of out, so entries the caller put there beforehand are counted too. When the
// lock fails, that earlier size is returned unchanged.
int CAuctionList::CollectAuctions(CObjectList& out, int code, int groupId, int listingKind,
                                  const CObjectList* from, int* counter1, int* counter2) const {
  const CTime now = Now();
  // A list of the caller's own needs no lock; the collection's lists are
  // walked under one hold of lock #1.
  if (from != nullptr) return CollectFrom(*from, now, out, code, groupId, listingKind, counter1, counter2);
  ListLock lock(*this);
  if (!lock.Held()) return out.GetSize();
  return CollectFrom(code == kFilterDeleted ? DeletedItems : m_items, now, out, code, groupId, listingKind,
                     counter1, counter2);
}

// Each match is added with its index in source. Only listingKind 1 or 2 filters; groupId filters
// only when above 0. counter1 counts matches with a web snipe pending, and counter2 counts those
// that also need a sync, but only when counter1 is given.
int CAuctionList::CollectFrom(const CObjectList& source, const CTime& now, CObjectList& out, int code,
                              int groupId, int listingKind, int* counter1, int* counter2) {
  for (int i = 0; i < source.GetSize(); ++i) {
    auto* auction = static_cast<CAuctionItem*>(source.GetAt(i));
    if (groupId > 0 && auction->GroupId != groupId) continue;
    if ((listingKind == 1 || listingKind == 2) && auction->ListingKind != listingKind) continue;
    if (!MatchesCode(auction, code, counter1 != nullptr, now)) continue;
    out.Add(static_cast<uint32_t>(i), auction);
    if (counter1 != nullptr && (auction->ItemFlags & kItemWebSnipePending)) {
      ++*counter1;
      if (counter2 != nullptr && (auction->ItemFlags & kItemWebSyncNeeded)) ++*counter2;
    }
  }
  return out.GetSize();
}

// Seller names match ignoring case. Returns the number added here, not the size of out.
int CAuctionList::FindItemsBySeller(const char* name, CObjectList& out) const {
  int count = 0;
  ListLock lock(*this);
  if (!lock.Held()) return 0;
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (::lstrcmpiA(auction->Seller, name) != 0) continue;
    out.Add(auction);
    ++count;
  }
  return count;
}

// out owns its records, so the copies and new records here are freed with it. In mode 1 it gets
// copies of the blocked sellers; any other mode gives one record per exactly matching seller name.
int CAuctionList::CollectSellers(CObjectList& out, int mode) const {
  out.SetOwnsObjects(true);
  if (mode == 1) {
    // The settings' list is read under lock #5, like its other readers.
    int locked = AcquireLock(kLockSettings);
    for (CObject* object : GetAppSettings().BlockedSellers) {
      const auto* blocked = static_cast<const CBlockedSeller*>(object);
      auto* copy = new CBlockedSeller(*blocked);
      out.Add(copy);
    }
    // Releases only a lock that was actually acquired.
    if (locked) ReleaseLock(kLockSettings);
    return out.GetSize();
  }
  ListLock lock(*this);
  if (!lock.Held()) return out.GetSize();
  for (CObject* object : m_items) {
    const auto* auction = static_cast<const CAuctionItem*>(object);
    if (auction->Seller[0] == '\0') continue;
    CBlockedSeller* record = nullptr;
    for (CObject* known : out)
      if (static_cast<CBlockedSeller*>(known)->Name == auction->Seller)
        record = static_cast<CBlockedSeller*>(known);
    if (record == nullptr) {
      record = new CBlockedSeller(auction->Seller);
      // Starting at -1 lets the first auction with feedback 0 or more fill the record.
      record->Value1 = -1;
      out.Add(record);
    }
    // Keeps the figures of the auction with the highest feedback. For example, feedback 10 and
    // then 25 leaves 25's positive share and top-rated flag.
    if (auction->SellerFeedback > record->Value1) {
      record->Value1 = auction->SellerFeedback;
      record->Value2 = auction->SellerPositive;
      record->Value3 = auction->TopRatedSeller;
    }
  }
  return out.GetSize();
}

// An empty or one-item list gives 1; each auction is compared with the first.
int CAuctionList::HaveSameCurrency(const CObjectList& auctions) {
  for (int i = 1; i < auctions.GetSize(); ++i)
    if (static_cast<CAuctionItem*>(auctions.GetAt(i))->Currency !=
        static_cast<CAuctionItem*>(auctions.GetAt(0))->Currency)
      return 0;
  return 1;
}

// Finds the earliest bid time strictly after eBay's current time among open at-bid-time snipes not
// in exclude. Returns the seconds until it, or 0 when none is found. If the clock lock fails, it
// returns 0 and leaves the outputs untouched.
int CAuctionList::FindNextBidTime(const CObjectList* exclude, CTime* bidTime,
                                  CAuctionItem** auctionOut) const {
  CTime best = TimeFarFuture;
  CAuctionItem* found = nullptr;
  CEbayClock& clock = GetEbayClock();
  CTime now;
  if (!clock.Lock()) return 0;
  clock.EbayNow(now);
  const bool synchronised = clock.IsSynchronised();
  AssumeDataLockHeld();  // the clock's lock is lock #1
  for (CObject* object : m_items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // Without a synchronised clock, nothing is found and *bidTime receives the far-future time.
    if (!synchronised) break;
    if (!IsOpenState(auction->State) || auction->SnipeKind != kSnipeAtBidTime) continue;
    if (exclude != nullptr && exclude->IndexOf(auction) >= 0) continue;
    const CTime time = auction->GetBidTime();
    if (!IsTimeSet(time) || time <= now || time >= best) continue;
    best = time;
    found = auction;
  }
  clock.Unlock();
  if (bidTime != nullptr) *bidTime = best;
  if (auctionOut != nullptr) *auctionOut = found;
  if (found == nullptr) return 0;
  // A bid time 90 seconds after now returns 90.
  return static_cast<int>((best - now).GetTotalSeconds());
}
