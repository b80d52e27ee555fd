/*
 * Makes and resets auction records and holds the accessors for their state, flags and page data.
 * An accessor with a lock argument takes the record's lock through CLockSwitch. When that lock
 * cannot be had, a getter answers 0 and a setter changes nothing. The price, quantity, bid-count
 * and sold-count setters keep the old value and may raise a PendingAlert for the windows. A static
 * initialiser hands the event log its reader of item numbers.
 */
#include "auctions/AuctionItem.h"

#include <cctype>
#include <cstring>

#include "auctions/AuctionModelHooks.h"
#include "site/Currency.h"
#include "site/EbayClock.h"
#include "site/EbaySite.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/Money.h"
#include "base/PlaceholderTimes.h"
#include "system/ServiceOptions.h"

namespace {
// The text eBay shows in place of a hidden high bidder.
constexpr const char kPrivateBidder[] = "user id kept private";

// Returns a pointer into the record's own field, which stays valid only while the record lives.
const char* ReadItemNumber(const CAuctionItem* auction) {
  return auction->ItemNumber;
}

// The event log names the auction of each entry through this reader. It is
// handed over while the program's static objects are made, before the core
// starts and before any thread can log: wherever auction records exist, this
// file is linked and the reader is in place. (The log's own reader slot is
// constant-initialised, so the order of the static objects does not matter.)
const bool g_readerRegistered = [] {
  RegisterItemNumberReader();
  return true;
}();
}  // namespace

void RegisterItemNumberReader() {
  CEventLog::SetItemNumberReader(&ReadItemNumber);
}

// Copies at most size - 1 characters and always terminates. For example, size 4 and "abcdef" leave
// "abc". A size of 0 writes nothing at all.
void CopyItemText(char* field, size_t size, const char* text) {
  if (size == 0) return;
  if (text == nullptr) text = "";
  size_t length = strnlen(text, size - 1);
  memcpy(field, text, length);
  field[length] = '\0';
}

// Reset runs first, so stamping only changes the added time, the marks and the page variant. The
// refresh times are set with lock 0, which means the caller's lock. A current site with UK style
// pages gives variant 1, and no site leaves 0.
CAuctionItem::CAuctionItem(int stampAdded) {
  Reset();
  AddedTime = stampAdded ? CurrentTime() : TimeNotSet.Get();
  InitRefreshTimes(stampAdded, 0);
  if (stampAdded) {
    StatusFlags |= kStatusNewlyAdded | kStatusRefreshPending;
    const CEbaySite* site = GetServiceOptions().CurrentSite;
    if (site != nullptr) PageVariant = site->UkStyle ? 1 : 0;
  }
}

CAuctionItem::~CAuctionItem() = default;

// Every field becomes 0 or empty except a few. The state becomes open, the quantities 1,
// CheckBlocked 1 and HighBidderFeedback -1. PreviousBidCount is -1, the end time is far in the
// future, and the currency is FindCurrency(0).
void CAuctionItem::Reset() {
  ListingKind = HistoryKind = ActionFlags = 0;
  State = kStateOpen;
  Activity = ItemFlags = StatusFlags = 0;
  ItemNumber[0] = Title[0] = Subtitle[0] = '\0';
  CurrentPrice = BuyItNowPrice = StartPrice = StartBuyItNowPrice = 0;
  Currency = FindCurrency(0);
  BidCount = 0;
  // -1 marks the previous bid count as unknown, and SetBidCount raises no alert while it stays so.
  PreviousBidCount = -1;
  Quantity = 1;
  QuantityAvailable = BoughtCount = SoldCount = PreviousSoldCount = 0;
  // The far-future end marks an end not yet known; SetState replaces it when the auction closes.
  EndTime = TimeFarFuture;
  DeletedTime = TimeNotSet;
  AddedTime = TimeNotSet;
  Seller[0] = '\0';
  SellerFeedback = SellerPositive = TopRatedSeller = 0;
  HighBidder[0] = '\0';
  HighBidderFeedback = -1;
  Location[0] = ShipsTo[0] = '\0';
  ShippingCost = ShippingSource = GroupId = 0;
  Notes[0] = PictureUrl[0] = '\0';
  FlagId = ItemCost = EbayFees = PageVariant = 0;
  SnipeKind = MaxBid = 0;
  BidQuantity = 1;
  LeadSeconds = 0;
  BidUserId[0] = BidPassword[0] = '\0';
  PreparedKey[0] = PreparedUiid[0] = PreparedFilterId[0] = '\0';
  PreparedFormUrl.clear();
  PreparedPostData.clear();
  ConditionType = ConditionValue = 0;
  ConditionItem[0] = '\0';
  EndHandledFlags = 0;
  LastRefreshTime = TimeNotSet;
  NextRefreshTime = TimeNotSet;
  PreviousQuantity = PreviousPrice = 0;
  BidSubmitted = NotFoundCount = ParseResult = ManualRefresh = RefreshCount = 0;
  EndOutcomeUnread = EndReasks = GoneTold = 0;
  QueueMark = 0;
  EndReaskFrom = TimeNotSet;
  CheckBlocked = 1;
  PreparedResult = PreparedSignIn = PreparedAmount = 0;
  PreparedForMaxBid = PreparedForQuantity = 0;
  PreparedForUser[0] = '\0';
  StateBeforeRefresh = 0;
  AlertSettings.Reset();
  PendingAlert = AlertFlags = 0;
  AlertText.clear();
  AlertValue = 0;
  ResultText.clear();
  LastResult = StickyError = BidResultBits = 0;
  NoticeCode = NoticeFlags = 0;
  NoticeTime = TimeNotSet;
}

// ---- State and flags ----

int CAuctionItem::GetState(int lock) {
  CLockSwitch guard(this, lock);
  // 0 is no state code, so a caller can tell that the lock was not had.
  return guard.Held() ? State : 0;
}

void CAuctionItem::SetState(int state, int lock, int alerts) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  // Only a real change raises an alert, and it replaces any alert already pending. Setting outbid
  // twice raises it once; other states raise nothing.
  if (alerts && state != State) {
    if (state == kStateOutbid)
      PendingAlert = kAlertOutbid;
    else if (state == kStateWon)
      PendingAlert = kAlertWon;
    else if (state == kStateLost)
      PendingAlert = kAlertLost;
  }
  // Any state with the closed bit counts, for example won (4112 & 4096). An unknown end becomes
  // eBay's time when the clock is synchronised, otherwise the clock's Now.
  if (IsClosedState(state) && EndTime == TimeFarFuture.Get()) {
    CEbayClock& clock = GetEbayClock();
    if (clock.IsSynchronised())
      clock.GetEbayTime(EndTime);
    else
      EndTime = clock.Now();
  }
  State = state;
}

int CAuctionItem::GetItemFlags(int lock) {
  CLockSwitch guard(this, lock);
  return guard.Held() ? ItemFlags : 0;
}

void CAuctionItem::ModifyItemFlags(int set, int clear, int lock) {
  CLockSwitch guard(this, lock);
  // Bits are set first and then cleared, so a bit in both ends clear. For example, flags 5 with
  // set 2 and clear 4 give (5|2)&~4 = 3.
  if (guard.Held()) ItemFlags = (ItemFlags | set) & ~clear;
}

void CAuctionItem::SetIsHighBidder(int on) {
  if (on)
    ItemFlags |= kItemOwnHighBidder;
  else
    ItemFlags &= ~kItemOwnHighBidder;
}

void CAuctionItem::MarkIsHighBidder(int on) {
  if (on) ItemFlags |= kItemOwnHighBidder;
}

void CAuctionItem::SetPayPalAccepted(int on) {
  if (on)
    ItemFlags |= kItemPayPalAccepted;
  else
    ItemFlags &= ~kItemPayPalAccepted;
}

void CAuctionItem::SetImmediatePayment(int on) {
  if (on)
    ItemFlags |= kItemImmediatePayment;
  else
    ItemFlags &= ~kItemImmediatePayment;
}

// Any code other than -2 or -3 leaves the flags unchanged.
void CAuctionItem::ClearReserveOrBidderFlag(int code) {
  if (code == -2) ItemFlags &= ~kItemReserveNotMet;
  if (code == -3) ItemFlags &= ~kItemHighBidderUnknown;
}

int CAuctionItem::GetStatusFlags(int lock) {
  CLockSwitch guard(this, lock);
  return guard.Held() ? StatusFlags : 0;
}

void CAuctionItem::ModifyStatusFlags(int set, int clear, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) StatusFlags = (StatusFlags | set) & ~clear;
}

void CAuctionItem::SetRefreshPending(int on) {
  if (on)
    StatusFlags |= kStatusRefreshPending;
  else
    StatusFlags &= ~kStatusRefreshPending;
}

void CAuctionItem::SetBinCommitted(int on, int lock) {
  ModifyStatusFlags(on ? kStatusBinCommitted : 0, on ? 0 : kStatusBinCommitted, lock);
}

void CAuctionItem::SetActivity(int code, int lock) {
  CLockSwitch guard(this, lock);
  if (!guard.Held()) return;
  Activity = code;
  // Each switch to queued counts, even from queued to queued.
  if (code == kActivityQueued) ++QueueMark;
}

void CAuctionItem::NoteSnipeSet() {
  GoneTold = 0;
  ++QueueMark;
}

int CAuctionItem::GetActivity(int lock) {
  CLockSwitch guard(this, lock);
  return guard.Held() ? Activity : 0;
}

void CAuctionItem::SetEndHandledFlags(int bits, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) EndHandledFlags = bits;
}

// ---- Page data ----

void CAuctionItem::SetTitle(const char* text) {
  CopyItemText(Title, text);
}

void CAuctionItem::SetNotes(const char* text) {
  CopyItemText(Notes, text);
}

void CAuctionItem::SetCurrentPrice(int cents) {
  // A price alert is raised only when no alert is pending and the old and new prices are both
  // non-zero and differ. The snipe alert comes before the flagged one, which comes before the
  // watched one. For example, 1000 to 1250 with a snipe set gives kAlertPriceWithSnipe.
  if (PendingAlert == kAlertNone && cents != 0 && CurrentPrice != 0 && CurrentPrice != cents) {
    if (SnipeKind != kSnipeNone)
      PendingAlert = kAlertPriceWithSnipe;
    else if (FlagId != 0)
      PendingAlert = kAlertPriceFlagged;
    else
      PendingAlert = kAlertPriceWatched;
  }
  PreviousPrice = CurrentPrice;
  // The start price takes the first non-zero price that arrives and keeps it.
  if (StartPrice == 0) StartPrice = cents;
  CurrentPrice = cents;
}

void CAuctionItem::SetCurrentPriceFromDouble(double amount) {
  SetCurrentPrice(AmountToCents(amount));
}

void CAuctionItem::SetBuyItNowPrice(int cents) {
  if (StartBuyItNowPrice == 0) StartBuyItNowPrice = cents;
  BuyItNowPrice = cents;
}

void CAuctionItem::SetBuyItNowPriceFromDouble(double amount) {
  SetBuyItNowPrice(AmountToCents(amount));
}

void CAuctionItem::SetQuantity(int quantity, int available) {
  // Unlike the price alert, a quantity change replaces any other pending alert. A quantity of 0 on
  // either side raises nothing.
  if (PendingAlert != kAlertQuantity && quantity != 0 && Quantity != 0 && quantity != Quantity)
    PendingAlert = kAlertQuantity;
  PreviousQuantity = Quantity;
  Quantity = quantity;
  if (available != -1) QuantityAvailable = available;
}

void CAuctionItem::SetBidCount(int count, int notify) {
  // File reading sets both counts, so the first change after a load compares with the loaded
  // count.
  if (!notify) {
    BidCount = PreviousBidCount = count;
    return;
  }
  // After Reset, a first count of 3 raises nothing and leaves the previous count 0. A next count
  // of 4 then raises the alert.
  if (PendingAlert != kAlertBidCount && count != 0 && count != BidCount && PreviousBidCount != -1)
    PendingAlert = kAlertBidCount;
  PreviousBidCount = BidCount;
  BidCount = count;
}

void CAuctionItem::SetSoldCount(int count) {
  if (PendingAlert != kAlertSoldCount && count != 0 && SoldCount != 0 && count != SoldCount)
    PendingAlert = kAlertSoldCount;
  PreviousSoldCount = SoldCount;
  SoldCount = count;
}

void CAuctionItem::SetHighBidderEx(const char* id, int mode) {
  if (id == nullptr) id = "";
  while (*id == ' ') ++id;
  // The id is cut to 127 characters before trailing spaces are dropped. For example, "  Bob "
  // becomes "bob".
  size_t length = strnlen(id, sizeof(HighBidder) - 1);
  while (length > 0 && id[length - 1] == ' ') --length;
  for (size_t i = 0; i < length; ++i)
    HighBidder[i] = static_cast<char>(tolower(static_cast<unsigned char>(id[i])));
  HighBidder[length] = '\0';

  // The id is compared after lower-casing. A match sets the own-high-bidder flag, and no other id
  // clears it here.
  if (HighBidder[0] != '\0' && strcmp(HighBidder, BidUserId) == 0) ItemFlags |= kItemOwnHighBidder;
  // HighBidder is already lower case, so the private text matches whatever case the page used, and
  // it leaves the bid count alone.
  if (mode == 1 && strcmp(HighBidder, kPrivateBidder) == 0) return;
  if (HighBidder[0] == '\0') return;
  // A named high bidder means at least one bid, so a count of 0 becomes 1.
  if (BidCount == 0) BidCount = 1;
}

void CAuctionItem::SetPositiveFeedbackFromDouble(double percent) {
  SellerPositive = AmountToCents(percent);
}

void CAuctionItem::SetShippingCostFromDouble(double amount) {
  // The codes (free, to be calculated, digital, pick up) arrive as whole
  // negative numbers; as amounts they would become meaningless cents.
  for (int code = kShippingPickUp; code <= kShippingFree; ++code) {
    // Only exact whole codes match. For example, -2.0 stays the code -2, while -2.5 goes through
    // AmountToCents like an amount.
    if (amount == code) {
      ShippingCost = code;
      return;
    }
  }
  ShippingCost = AmountToCents(amount);
}

void CAuctionItem::SetEbayFeesFromDouble(double amount) {
  EbayFees = AmountToCents(amount);
}

void CAuctionItem::SetPageVariant(int variant, int lock) {
  CLockSwitch guard(this, lock);
  if (guard.Held()) PageVariant = variant;
}

int CAuctionItem::GetCurrencyId() const {
  // A record without a currency row answers 0.
  return Currency != nullptr ? Currency->CurrencyId : 0;
}
