// The bid settings and prepared-bid parts of CAuctionItem, and the two bid
// decisions made on the record alone: the least acceptable bid and the time
// at which a snipe goes in.
#include <cstring>

#include "auctions/AuctionItem.h"
#include "site/BidIncrements.h"
#include "base/LockSwitch.h"
#include "base/Money.h"
#include "base/PlaceholderTimes.h"

// Like the other lock-taking setters here, this writes the field only while the CLockSwitch guard
// reports it is held; otherwise the call returns and the field keeps its old value.
void CAuctionItem::SetSnipeKind(int kind, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) SnipeKind = kind;
}

void CAuctionItem::SetGroupId(int id, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) GroupId = id;
}

void CAuctionItem::SetFlagId(int id, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) FlagId = id;
}

// No lock guard is taken here. A nonzero markChanged also raises kStatusAccountChanged in
// StatusFlags, next to copying the account text.
void CAuctionItem::SetBidUserId(const char* id, int markChanged) {
  CopyItemText(BidUserId, id);
  if (markChanged) StatusFlags |= kStatusAccountChanged;
}

void CAuctionItem::SetCondition(int type, const char* itemNumber, int lock) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  ConditionType = type;
  CopyItemText(ConditionItem, itemNumber);
}

void CAuctionItem::ClearCondition(int lock) {
  // Type 0 and an empty item number through SetCondition, so the clear obeys the same guard.
  SetCondition(0, "", lock);
}

CTime CAuctionItem::GetBidTime() const {
  // A bid time exists only for an open record whose snipe kind is kSnipeAtBidTime and whose lead
  // is nonzero; all other cases answer TimeNotSet. Example: end 12:00:00 with LeadSeconds 8 gives
  // 11:59:52.
  if (!IsOpenState(State) || SnipeKind != kSnipeAtBidTime || LeadSeconds == 0) return TimeNotSet;
  return EndTime - CTimeSpan(LeadSeconds);
}

int CAuctionItem::GetMinimumBid(int lock) {
  CLockSwitch guard(this, lock);
  // Answers 0 when the guard is not held.
  if (!guard.Held()) return 0;
  // With no bids yet, the current price itself is the least acceptable bid. Otherwise the
  // increment for the currency at that price is added. Example: 1000 cents with an increment of 50
  // cents gives 1050.
  if (BidCount == 0) return CurrentPrice;
  return AddCents(CurrentPrice, GetBidIncrement(GetCurrencyId(), CurrentPrice));
}

bool CAuctionItem::MaxBidReachesMinimum() {
  // Only an open pending or outbid record whose MaxBid is at least the current price is checked
  // against the minimum. Every other record answers true.
  if (MaxBid < CurrentPrice || IsClosedState(State)) return true;
  int state = PlainState(State);
  if (state != kStatePending && state != kStateOutbid) return true;
  return GetMinimumBid(0) <= MaxBid;
}

bool CAuctionItem::HasActiveBid() const {
  // Fixed-price listings, bid-now snipes, closed records and a MaxBid of zero or less never count
  // as active. After that, only pending, outbid and high-bidder states do.
  if (IsFixedPrice()) return false;
  if (MaxBid <= 0 || SnipeKind == kSnipeBidNow || IsClosedState(State)) return false;
  int state = PlainState(State);
  return state == kStatePending || state == kStateOutbid || state == kStateHighBidder;
}

void CAuctionItem::ClearPreparedBid(int lock, int clearAmount) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  // Emptying the first character of each buffer is enough for the texts to read as empty.
  // GetPreparedBidStatus counts on this.
  PreparedKey[0] = PreparedUiid[0] = PreparedFilterId[0] = '\0';
  PreparedResult = 0;
  PreparedSignIn = 0;
  PreparedFormUrl.clear();
  PreparedPostData.clear();
  PreparedForMaxBid = PreparedForQuantity = 0;
  PreparedForUser[0] = '\0';
  // With clearAmount at 0, the prepared amount survives while every other prepared part is
  // dropped.
  if (clearAmount) PreparedAmount = 0;
}

void CAuctionItem::SetPreparedFor(int maxBid, int quantity, const char* user) {
  PreparedForMaxBid = maxBid;
  PreparedForQuantity = quantity;
  // A null user is kept as "", so later comparisons never see null.
  CopyItemText(PreparedForUser, sizeof(PreparedForUser), user != nullptr ? user : "");
}

bool CAuctionItem::IsPreparedFor(int maxBid, int quantity, const char* user) const {
  // The user matches case-insensitively, and a null user compares as "". Both numbers must match
  // exactly.
  return PreparedForMaxBid == maxBid && PreparedForQuantity == quantity &&
         lstrcmpiA(PreparedForUser, user != nullptr ? user : "") == 0;
}

int CAuctionItem::GetPreparedBidStatus(int count) const {
  // With count at 0, this answers the stored result. Otherwise it answers how many of the three
  // prepared texts are filled, 0 to 3. Example: key and uiid set with the filter id empty gives 2.
  if (!count) return PreparedResult;
  return (PreparedKey[0] != '\0') + (PreparedUiid[0] != '\0') + (PreparedFilterId[0] != '\0');
}

void CAuctionItem::SetPreparedBidForm(const char* url, const char* body) {
  PreparedFormUrl = url != nullptr ? url : "";
  PreparedPostData = body != nullptr ? body : "";
}

void CAuctionItem::SetPreparedBidAmountFromDouble(double amount) {
  PreparedAmount = AmountToCents(amount);
}
