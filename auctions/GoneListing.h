// A listing the site no longer has (a refresh answered "not found", 220):
// what the record keeps and what the user is told. The refresh itself counts
// the answers (NotFoundCount: ", Removed" on an open auction, closed after
// more than 20 of them, cleared by a page read); these rules decide, for the
// window that gets the refresh's result, whether the user hears of it and
// whether the add's or the wake-up's refresh may take the record out. Any
// thread.
#pragma once

class CAuctionItem;

// A bid or Buy It Now of the user's went out for the listing: its form was
// submitted, the record shows a bid placed or the user as the high bidder
// (all the auction file keeps of a sent bid), or a purchase was committed.
// Lock #1 held by the caller.
bool HasBidGoneOut(const CAuctionItem& auction);

// What the user owns in the record, which no refresh takes away: an outcome
// (closed: won, lost, bought or ended), a place in the Deleted view, or a
// bid or Buy It Now that went out or is being sent. Lock #1 held by the
// caller.
bool HoldsUserOutcome(const CAuctionItem& auction);

// What one refresh's answer means for a listing the site may no longer have.
struct GoneListingAnswer {
  // The refresh (or the result the record keeps) says "not found", and no
  // page read since has found the listing again.
  bool Gone = false;
  // The first such answer for an open listing that holds the user's snipe
  // or Buy It Now, whose end the clock does not know to be past (the bid
  // pass settles an ended one, saying how it went): the user is told now.
  bool Tell = false;
  // Nothing of the user's in the record, no bid of it queued or running,
  // and no end past: the add's and the wake-up's refresh may take it out.
  bool MayLeave = false;
};

// Reads the answer of a refresh that ended with result. An answer that
// tells marks the record told in the same hold of lock #1, so that however
// many refreshes answer "not found", on whichever path, one tells. Takes
// lock #1, and between two holds of it lock #2 (the queued bids): the
// caller holds neither. A lock that is not had answers "keep, tell
// nothing".
[[nodiscard]] GoneListingAnswer TakeGoneListingAnswer(CAuctionItem* auction, int result);
