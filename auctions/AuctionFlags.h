// The codes and bit words of an auction record: its state, item flags,
// status flags, activity, snipe kinds, listing kinds, shipping codes and
// pending alert kinds. Every user of an auction's words names them from here
// so that one bit has one meaning. Constants only; any thread.
#pragma once

// State codes. Bit 1 marks every open state and bit 4096 every closed one;
// bits 512 and 2048 ride on the state of a deleted auction and are ignored
// where a state is compared with a code.
enum AuctionState : int {
  kStateOpen = 1,
  kStateBidPlaced = 3,
  kStateOutbid = 5,
  kStateHighBidder = 9,
  kStatePending = 33,
  kStateSellingOpen = 129,
  kStateClosed = 4096,
  kStateWon = 4112,
  kStateLost = 4128,
  kStateSellingClosed = 4224,
  kStateDeleted = 512,   // moved to the deleted list
  kStateRemoved = 2048,  // taken out for good
};
constexpr int kStateDeletedBits = kStateDeleted | kStateRemoved;

inline bool IsOpenState(int state) {
  return (state & kStateOpen) != 0;
}
inline bool IsClosedState(int state) {
  return (state & kStateClosed) != 0;
}
inline bool IsDeletedState(int state) {
  return (state & kStateDeletedBits) != 0;
}
// The state without the deleted bits, for comparing with the codes above.
inline int PlainState(int state) {
  return state & ~kStateDeletedBits;
}

// ItemFlags: what eBay's pages and the bid results said about the item.
enum AuctionItemFlag : int {
  kItemReserveNotMet = 1,
  kItemHighBidderUnknown = 2,
  kItemImmediatePayment = 4,
  // Written by the auction file only, beside a not-found count: the user
  // was not yet told of the listing's being gone, or was told the last
  // word on it (GoneListing.h). Read back into GoneTold, not kept here.
  kItemFileGoneSettled = 8,
  kItemBidSent = 16,  // a bid or Buy It Now of the user's reached the site (kept by the file)
  kItemRemovedFromEbay = 32,
  kItemOwnHighBidder = 64,
  kItemOldFileMark = 128,  // set by older auction files (their field 23); kept, not read
  kItemFileGoneUntold = 256,
  kItemPayPalAccepted = 512,
  kItemWebSnipePending = 1024,       // the bid waits on the web snipe server
  kItemUnknownBidderNoticed = 2048,  // the unknown-high-bidder notice has been given
  kItemWebSyncNeeded = 4096,         // a web snipe change waits to be exchanged
};

// StatusFlags: the program's own bookkeeping of the record.
enum AuctionStatusFlag : int {
  kStatusNewlyAdded = 1,
  kStatusRefreshPending = 2,
  kStatusBinCommitted = 4,
  kStatusDumpRequested = 8,  // the bug report wants this refresh's pages
  kStatusSellerBlocked = 16,
  kStatusImportChecked = 32,       // checked against the import lists (import check mark)
  kStatusOverBidLimit = 128,       // the bid is over the group's limit and will be cancelled
  kStatusAccountChanged = 256,     // the user changed the bidding account
  kStatusKeepDump = 512,           // save every refresh's page dump
  kStatusConditionChecked = 8192,  // the condition was checked for this bid time
};

// ActionFlags: what the item page offers.
enum AuctionActionFlag : int {
  kActionBidForm = 1,
  kActionBuyItNow = 2,
  kActionBestOffer = 4,
};

enum AuctionActivity : int {
  kActivityIdle = 0,
  kActivityRefreshing = 1,
  kActivityBidding = 2,
  kActivityQueued = 4,
};

enum SnipeKind : int {
  kSnipeNone = 0,
  kSnipeAtBidTime = 1,
  kSnipeBidNow = 4,
  kSnipeBuyItNow = 8,
};

enum ListingKind : int {
  kListingAuction = 1,
  kListingFixedPrice = 2,
  kListingLive = 5,
  kListingClassified = 6,
};

// Negative ShippingCost values are codes, not amounts.
enum ShippingCode : int {
  kShippingUnknown = 0,
  kShippingFree = -1,
  kShippingCalculate = -2,
  kShippingDigital = -3,
  kShippingPickUp = -4,
};

// PendingAlert kinds.
enum PendingAlertKind : int {
  kAlertNone = 0,
  kAlertWon = 1,
  kAlertLost = 2,
  kAlertOutbid = 3,
  kAlertPriceWithSnipe = 4,
  kAlertPriceWatched = 5,
  kAlertQuantity = 9,
  kAlertPriceFlagged = 13,
  kAlertSoldCount = 14,
  kAlertBidCount = 15,
};

// EndHandledFlags.
constexpr int kEndHandledByPass = 1;
// PreparedResult of a pre-bid whose confirmation form is ready.
constexpr int kPreparedBidReady = 400;

// BidResultBits: the outcome of the last bid as the item and bid pages tell
// it; 0 none.
enum BidResultValue : int {
  kBidResultNone = 0,
  kBidResultBought = 17,   // "you bought this item"
  kBidResultLeading = 33,  // the highest bidder, auction running
  kBidResultWon = 65,      // won, or an offer accepted
  kBidResultHighBidder = 129,
  kBidResultOutbid = 258,          // "you've been outbid"
  kBidResultSoldToOther = 514,     // outbid and the item sold
  kBidResultNotWon = 1026,         // "you didn't win", or high bidder with the reserve not met
  kBidResultOfferDeclined = 2050,  // the seller turned the offer down
  kBidResultEnded = 4096,          // bidding has ended
};
