/*
 * Holds the fixed table of the 17 views and counts the auctions that fall into each. Table order
 * is also the order of the view list's nodes and of ViewCounts::Count. Every parent comes before
 * its children, so the tree can be built in one pass. CountViews walks the auctions once, and one
 * auction may add to several views.
 */
#include "app/grid/ViewTable.h"

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "base/PlaceholderTimes.h"

namespace {

// Fields: name, view id, image index, parent view id, expand flag. Parent -1 keeps the two listing
// filters out of the tree, and Parent 0 makes a root.
const ViewDef kViews[kViewCount] = {
    {"All auctions", kViewAll, 0, 0, 1},
    {"Open auctions", kViewOpen, 1, kViewAll, 1},
    {"High bid", kViewHighBid, 3, kViewOpen, 0},
    {"Outbid", kViewOutbid, 4, kViewOpen, 0},
    {"Pending bid", kViewPending, 7, kViewOpen, 0},
    {"Conditional bid", kViewConditional, 9, kViewOpen, 0},
    {"No bid", kViewNoBid, 1, kViewOpen, 0},
    {"Placed bid", kViewPlacedBid, 35, kViewOpen, 0},
    {"Closed auctions", kViewClosed, 2, kViewAll, 1},
    {"Won auctions", kViewWon, 5, kViewClosed, 0},
    {"Lost auctions", kViewLost, 6, kViewClosed, 0},
    {"Recently added", kViewRecentlyAdded, 41, kViewAll, 0},
    {"Recent Auctions", kViewRecent, 41, kViewAll, 0},
    {"Selling auctions", kViewSelling, 71, kViewAll, 0},
    {"Deleted", kViewDeleted, 65, 0, 0},
    {"Auctions only", kViewAuctionsOnly, -1, -1, 0},
    {"Buy It Now only", kViewBuyItNowOnly, -1, -1, 0},
};

// Linear scan of 17 entries; an id not in the table gives -1.
int IndexOfView(int viewId) {
  for (int i = 0; i < kViewCount; ++i)
    if (kViews[i].Id == viewId) return i;
  return -1;
}

// An unset end time or the far-future placeholder both mean the end is unknown.
bool IsPlaceholderEnd(const CTime& end) {
  return !IsTimeSet(end) || end == TimeFarFuture.Get();
}

}  // namespace

const ViewDef* GetViewTable() {
  return kViews;
}

CObjectList& GetViewList() {
  static CObjectList list(true);
  return list;
}

void BuildViewNodes(CObjectList& list) {
  list.RemoveAll();
  for (const ViewDef& def : kViews) list.Add(static_cast<uint32_t>(def.Id), new CViewNode(def));
}

CViewNode* FindViewNode(const CObjectList& list, int viewId) {
  // 0 is no view id, and as a Parent it means root, so looking it up gives null without searching.
  if (viewId == 0) return nullptr;
  return static_cast<CViewNode*>(list.FindById(static_cast<uint32_t>(viewId)));
}

int ViewCounts::Of(int viewId) const {
  const int i = IndexOfView(viewId);
  // Unknown ids count 0 instead of indexing with -1.
  return i >= 0 ? Count[i] : 0;
}

void CountViews(const CObjectList& auctions, int deletedCount, const CTime& now, int recentDays,
                ViewCounts* out) {
  *out = ViewCounts();
  // Every call below passes an id from the table, so the index is always found.
  auto add = [out](int viewId) { ++out->Count[IndexOfView(viewId)]; };
  // All and Deleted are set directly rather than counted per auction.
  out->Count[IndexOfView(kViewAll)] = auctions.GetSize();
  out->Count[IndexOfView(kViewDeleted)] = deletedCount;
  for (CObject* object : auctions) {
    const auto* auction = static_cast<const CAuctionItem*>(object);
    // Fixed-price listings count as Buy It Now only; live and classified listings count in neither
    // filter; every other kind counts as auctions only.
    if (auction->ListingKind == kListingFixedPrice)
      add(kViewBuyItNowOnly);
    else if (auction->ListingKind != kListingLive && auction->ListingKind != kListingClassified)
      add(kViewAuctionsOnly);
    const int state = PlainState(auction->State);
    if (IsOpenState(state)) {
      add(kViewOpen);
      if (state == kStateHighBidder) add(kViewHighBid);
      if (state == kStateOutbid) add(kViewOutbid);
      if (auction->SnipeKind == kSnipeAtBidTime) add(kViewPending);
      if (auction->ConditionType != 0) add(kViewConditional);
      if (auction->SnipeKind == kSnipeNone) add(kViewNoBid);
      if (auction->ItemFlags & kItemOwnHighBidder) add(kViewPlacedBid);
    }
    if (IsClosedState(state)) {
      add(kViewClosed);
      if (state == kStateWon) add(kViewWon);
      if (state == kStateLost) add(kViewLost);
    }
    // Example with recentDays 3: an item added 3 days 20 hours ago gives TotalDays 3 and counts;
    // one added 4 days ago does not.
    if (TotalDays(now - auction->AddedTime) <= recentDays) add(kViewRecentlyAdded);
    CTime reference = auction->EndTime;
    // An open auction with an unknown end gets a difference of 0 and is always recent; a closed
    // one falls back to its added time.
    if (IsPlaceholderEnd(reference)) reference = IsOpenState(state) ? now : auction->AddedTime;
    if (TotalDays(now - reference) <= recentDays) add(kViewRecent);
    if (state == kStateSellingOpen || state == kStateSellingClosed) add(kViewSelling);
  }
}
