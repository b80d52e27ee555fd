// CAuctionItem: one auction that the user watches, bids on or sells: what
// eBay's pages said about it, the user's bid settings, the state derived from
// both, the form values of a prepared bid, the refresh bookkeeping and the
// alert and notice waiting for the windows.
//
// Owned by the auction collection. Lock #1 (the data lock) guards every
// record: accessors with a trailing `lock` switch take it themselves when the
// switch is non-zero (0 means the caller already holds it); everything else,
// including direct field access, runs under the caller's lock #1. Workers,
// the bid pass, the auction file and the windows all follow this rule.
//
// Making a record reads the settings object (GetAppSettings) for the
// refresh options, so a test program calls UseTestDataRoot before it makes
// its first record.
#pragma once
#include <string>

#include "framework/Time.h"
#include "settings/AlertSettings.h"
#include "auctions/AuctionFlags.h"
#include "base/Lockable.h"

struct CurrencyRow;
struct ItemAmounts;

class CAuctionItem : public CLockable {
public:
  // stampAdded: the user or an import adds the auction now (new-item and
  // refresh-pending marks, added time now, the current site's page variant);
  // without it the record is being read from the auction file.
  explicit CAuctionItem(int stampAdded = 0);
  ~CAuctionItem() override;

  // Records come from CAuctionItemPool (AuctionItemPool.h): a file of
  // thousands of auctions is loaded, freed and loaded again, and the system
  // heap is slow with that many blocks of this size.
  static void* operator new(size_t size);
  static void operator delete(void* record, size_t size);
  // Every field to its empty value (see the .cpp for the few that are not 0).
  void Reset() override;

  // ---- State and flags ----
  int GetState(int lock);
  // With alerts a change to outbid, won or lost raises that alert. A closed
  // state whose end is still unknown takes now as its end.
  void SetState(int state, int lock, int alerts);
  int GetItemFlags(int lock);
  void ModifyItemFlags(int set, int clear, int lock);
  void AddItemFlags(int bits) { ItemFlags |= bits; }
  void SetIsHighBidder(int on);
  // Sets the own-high-bidder flag; never clears it.
  void MarkIsHighBidder(int on);
  void SetPayPalAccepted(int on);
  bool IsPayPalAccepted() const { return (ItemFlags & kItemPayPalAccepted) != 0; }
  void SetImmediatePayment(int on);
  bool IsImmediatePayment() const { return (ItemFlags & kItemImmediatePayment) != 0; }
  // -2 clears reserve-not-met, -3 clears high-bidder-unknown.
  void ClearReserveOrBidderFlag(int code);
  int GetStatusFlags(int lock);
  void ModifyStatusFlags(int set, int clear, int lock);
  void ClearStatusFlags(int bits, int lock) { ModifyStatusFlags(0, bits, lock); }
  void SetRefreshPending(int on);
  void SetBinCommitted(int on, int lock);
  bool IsBinCommitted() const { return (StatusFlags & kStatusBinCommitted) != 0; }
  void ModifyActionFlags(int set, int clear) { ActionFlags = (ActionFlags | set) & ~clear; }
  // The queue's "queued" (kActivityQueued) also counts in QueueMark.
  void SetActivity(int code, int lock);
  // A snipe or Buy It Now was set or changed: the next "not found" of the
  // listing tells it (GoneTold cleared), and a decision that looked at the
  // record before sees the change (QueueMark). Lock #1 held by the caller.
  void NoteSnipeSet();
  int GetActivity(int lock);
  void SetEndHandledFlags(int bits, int lock);

  // ---- Page data ----
  void SetTitle(const char* text);
  void SetNotes(const char* text);
  void SetEndTime(const CTime& time) { EndTime = time; }
  CTime GetEndTime() const { return EndTime; }
  // Price changes keep the old price and raise the price alert that fits.
  void SetCurrentPrice(int cents);
  void SetCurrentPriceFromDouble(double amount);
  void SetBuyItNowPrice(int cents);
  void SetBuyItNowPriceFromDouble(double amount);
  // available -1 keeps QuantityAvailable.
  void SetQuantity(int quantity, int available);
  // notify 0 sets both counts (file reading); else a change raises the
  // bid-count alert once the previous count is known.
  void SetBidCount(int count, int notify);
  void SetSoldCount(int count);
  // Stores the id lower-cased and trimmed (127 characters). Mode 1 treats
  // "user id kept private" as no bidder.
  void SetHighBidderEx(const char* id, int mode);
  void SetHighBidder(const char* id) { SetHighBidderEx(id, 0); }
  void SetPositiveFeedbackFromDouble(double percent);
  // -1 to -4 are the shipping codes and stay codes; other values are amounts.
  void SetShippingCostFromDouble(double amount);
  void SetEbayFeesFromDouble(double amount);
  void SetPageVariant(int variant, int lock);
  bool IsFixedPrice() const { return ListingKind == kListingFixedPrice; }
  int GetCurrencyId() const;

  // ---- Bid settings ----
  void SetSnipeKind(int kind, int lock);
  void SetGroupId(int id, int lock);
  void SetFlagId(int id, int lock);
  // markChanged records that the user chose another bidding account.
  void SetBidUserId(const char* id, int markChanged);
  void SetCondition(int type, const char* itemNumber, int lock);
  void ClearCondition(int lock);
  int GetLeadSeconds() const { return LeadSeconds; }
  // The end less the lead seconds for an open snipe with lead seconds; else
  // the not-set time.
  CTime GetBidTime() const;
  // The least bid eBay accepts: the price while there are no bids, else the
  // price plus the currency's bid increment.
  int GetMinimumBid(int lock);
  bool MaxBidReachesMinimum();
  bool HasActiveBid() const;

  // ---- Prepared bid ----
  void ClearPreparedBid(int lock, int clearAmount);
  // PreparedResult, or with count the number of non-empty form values (0-3).
  int GetPreparedBidStatus(int count) const;
  void SetPreparedBidResult(int result) { PreparedResult = result; }
  void SetPreparedSignIn(int on) { PreparedSignIn = on; }
  int GetPreparedSignIn() const { return PreparedSignIn; }
  void SetPreparedBidForm(const char* url, const char* body);
  void SetPreparedBidAmountFromDouble(double amount);
  // Records what a ready confirmation was prepared for; a confirmation is
  // used only while the maximum bid, quantity and account are still those.
  void SetPreparedFor(int maxBid, int quantity, const char* user);
  bool IsPreparedFor(int maxBid, int quantity, const char* user) const;

  // ---- Refresh bookkeeping ----
  bool NeedsRefresh(int mode, int ageTest) const;
  bool IsRefreshable() const;
  void SetLastRefreshTime(const CTime& time, int lock);
  void SetNextRefreshTime(const CTime& time, int lock);
  void InitRefreshTimes(int stampAdded, int lock);
  int GetStateBeforeRefresh(int lock);
  void SetStateBeforeRefresh(int state, int lock);
  // -1 adds one.
  void SetRefreshCount(int count);
  void SetManualRefresh(int on, int lock);

  // ---- Results, alerts, notices ----
  // clearSticky forgets the kept error first; a non-zero code is kept.
  void SetLastResult(int requestType, int code, int lock, int clearSticky);
  // The message of LastResult, or with sticky of StickyError.
  const char* GetResultMessage(int* severity, int sticky);
  void SetPendingAlert(int kind, int lock);
  void SetAlertText(int value, const char* text, int lock);
  void ModifyAlertFlags(int set, int clear, int lock);
  void SetAlertSettings(const CAlertSettings& block) { AlertSettings = block; }
  void SetNotice(int code, int flags, int lock);
  // Price less cost and fees for a selling item or one with fees; else 0.
  int GetProfit() const;
  // The money fields that the grid's money columns show.
  void GetAmounts(ItemAmounts* out) const;

  // ---- Fields, in record order ----
  int ListingKind;
  int HistoryKind;
  int ActionFlags;
  int State;
  int Activity;
  int ItemFlags;
  int StatusFlags;
  char ItemNumber[32];
  char Title[512];
  char Subtitle[512];
  int CurrentPrice;
  int BuyItNowPrice;
  int StartPrice;
  int StartBuyItNowPrice;
  const CurrencyRow* Currency;
  int BidCount;
  int PreviousBidCount;
  int Quantity;
  int QuantityAvailable;
  int BoughtCount;
  int SoldCount;
  int PreviousSoldCount;
  CTime EndTime;
  CTime DeletedTime;
  CTime AddedTime;
  char Seller[512];
  int SellerFeedback;
  int SellerPositive;
  int TopRatedSeller;
  char HighBidder[128];
  int HighBidderFeedback;
  char Location[512];
  char ShipsTo[512];
  int ShippingCost;
  int ShippingSource;
  int GroupId;
  char Notes[512];
  char PictureUrl[512];
  int FlagId;
  int ItemCost;
  int EbayFees;
  int PageVariant;
  int SnipeKind;
  int MaxBid;
  int BidQuantity;
  int LeadSeconds;
  char BidUserId[128];
  char BidPassword[128];
  char PreparedKey[128];
  char PreparedUiid[128];
  char PreparedFilterId[128];
  std::string PreparedFormUrl;
  std::string PreparedPostData;
  int ConditionType;
  int ConditionValue;
  char ConditionItem[32];
  int EndHandledFlags;
  CTime LastRefreshTime;
  CTime NextRefreshTime;
  int PreviousQuantity;
  int PreviousPrice;
  int BidSubmitted;
  int NotFoundCount;
  int ParseResult;
  // Run-time only: the refresh that was to tell how the ended auction went
  // could not read it (1), how many times it has been asked again since
  // (ItemState.h's schedule), and the moment that schedule counts from when
  // not the end: the first unread answer, when it came after the
  // schedule's first ask was due (the program was started, or the file
  // loaded, after the end), so that the asks keep their spacing. Cleared by
  // any refresh that reads its page.
  int EndOutcomeUnread;
  int EndReasks;
  CTime EndReaskFrom;
  // What the user was told of the site's no longer having this listing
  // (GoneListing.h's GoneToldMark), so that no other answer of "not found"
  // tells it again. Cleared by a refresh that reads the page and by a snipe
  // or Buy It Now set anew; the auction file keeps it beside the not-found
  // count (in bits of the stored item flags).
  int GoneTold;
  // Run-time only: counts the requests the queue takes for the record
  // (it marks each queued under lock #1, while it holds lock #2) and the
  // snipes set on it, so that a decision that looked at the queue before
  // taking lock #1 again sees what came in between.
  unsigned QueueMark;
  int ManualRefresh;
  int RefreshCount;
  int CheckBlocked;
  int PreparedResult;
  int PreparedSignIn;
  int PreparedAmount;
  int PreparedForMaxBid;
  int PreparedForQuantity;
  char PreparedForUser[128];
  int StateBeforeRefresh;
  CAlertSettings AlertSettings;
  int PendingAlert;
  int AlertFlags;
  std::string AlertText;
  int AlertValue;
  std::string ResultText;
  int LastResult;
  int StickyError;
  int BidResultBits;
  int NoticeCode;
  int NoticeFlags;
  CTime NoticeTime;
};

// Hands the event log the reader of an auction's item number. Runs by itself
// while the program's static objects are made; tests that replaced the
// reader call it to put it back.
void RegisterItemNumberReader();

// Copies text into a record's fixed field: at most size - 1 characters,
// always terminated; a null text empties the field.
void CopyItemText(char* field, size_t size, const char* text);
template <size_t N>
void CopyItemText(char (&field)[N], const char* text) {
  CopyItemText(field, N, text);
}
