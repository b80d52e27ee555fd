// A listing the site no longer has (a refresh, a pre-bid or the bid itself
// answered "not found", 220): what the record keeps and what the user is
// told. The refresh itself counts the answers (NotFoundCount: ", Removed" on
// an open auction, closed after more than 20 of them, cleared by a page
// read); these rules decide, for the window that gets the answer, what the
// user hears of it and whether the add's or the wake-up's refresh takes the
// record out. A "not found" is an answer about one moment: a snipe on such
// a listing stays set and is tried at its time, unless the record leaves.
// Any thread.
#pragma once
#include <functional>

class CAuctionItem;

// A bid or Buy It Now of the user's reached the site: the site took a bid
// (the mark the auction file keeps), the record shows a bid placed or the
// user as the high bidder, or a purchase was committed. Lock #1 held by the
// caller.
bool HasBidGoneOut(const CAuctionItem& auction);

// What the user owns in the record, which no refresh takes away: an outcome
// (closed: won, lost, bought or ended), a place in the Deleted view, or a
// bid or Buy It Now that went out, whose form was sent, or that is being
// sent. Lock #1 held by the caller.
bool HoldsUserOutcome(const CAuctionItem& auction);

// The record's told mark (CAuctionItem::GoneTold): nothing told of the
// listing's being gone yet; the first line told (the snipe stays set, or
// its bid was sent); the snipe or purchase told as not placed, which is
// the last word on it: nothing more is told of that listing, lost alert
// included, until a page read finds it again or the snipe is set anew.
enum GoneToldMark : int {
  kGoneUntold = 0,
  kGoneToldOnce = 1,
  kGoneToldSettled = 2,
};

// Which answer the window got.
enum class GoneAnswerPath {
  kRefreshKeeps,      // a refresh that never removes (grid code 5)
  kRefreshMayRemove,  // the add's and the wake-up's refresh (codes 21, 77)
  kPreBid,            // the pre-bid's own page
  kBidOrPurchase,     // the bid's or Buy It Now's own page
};

// What the user is told of it, at most once per listing and snipe.
enum class GoneLine {
  kNone,
  kStaysSet,   // eBay does not show it now; the snipe (purchase) stays set
  kBidSent,    // the bid (purchase) went out; how it ended cannot be read
  kNotPlaced,  // the snipe was not placed (the purchase not made): a lost alert
};

struct GoneListingAnswer {
  // The answer (or the result the record keeps) says "not found", and no
  // page read since has found the listing again.
  bool Gone = false;
  GoneLine Tell = GoneLine::kNone;
  // The record was taken out for good (only on kRefreshMayRemove).
  bool Left = false;
};

// Reads an answer that ended with result. The line to tell is marked told
// in the same hold of lock #1 that decides it, so that however many answers
// say "not found", on whichever path, one tells. On kRefreshMayRemove the
// record leaves (RemoveForGoodIf) only when, looked at again in the hold
// of lock #1 that takes it out, it holds nothing of the user's, no bid of
// it was queued or running when the queue was looked at and no request was
// queued for it since, the clock is set when it holds a snipe or Buy It
// Now, the user was not told that its snipe or Buy It Now stays set, and
// its end is not past. Takes lock #1, and between two holds of it
// lock #2 (the queued bids): the caller holds neither. A lock that is not
// had answers "keep, tell nothing".
[[nodiscard]] GoneListingAnswer TakeGoneListingAnswer(CAuctionItem* auction, int result,
                                                      GoneAnswerPath path = GoneAnswerPath::kRefreshKeeps);

// The test seam: called after the queue was looked at and before the hold
// of lock #1 that decides, with no lock held. Empty in the program.
void SetGoneListingSeam(std::function<void(CAuctionItem*)> seam);
