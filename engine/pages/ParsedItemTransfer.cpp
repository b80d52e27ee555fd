/*
 * Copies an auction record into a CParsedItem snapshot for the page parsers and writes back only
 * the fields a parser changed. CopyAuctionToParsed fills the snapshot: it converts cent amounts
 * with CentsToAmount, reduces bits of the item and status flag words to 0/1 fields, and clears the
 * two signals a parser may raise. ApplyParsedToAuction then compares that untouched snapshot with
 * the parser's copy, field by field. Each difference goes through the record's own setter where
 * one exists, or into the field directly. The "not found" count, the last result and the state get
 * rules of their own.
 */
#include "engine/pages/ParsedItemTransfer.h"

#include <cstring>

#include "auctions/ResultCodes.h"
#include "settings/AppSettings.h"
#include "site/Currency.h"
#include "base/Money.h"

namespace {
// Reduces one bit of a flag word to a plain 0 or 1, so both copies of a flag compare equal
// whenever the bit agrees; e.g. word 0x6 with bit 0x4 gives 1, with bit 0x1 gives 0.
int FlagOf(int word, int bit) {
  return (word & bit) != 0 ? 1 : 0;
}
}  // namespace

std::string ReadParsersDefaultUser() {
  return GetAppSettings().GetDefaultUserName();
}

// Fills every field the apply step compares, so an unchanged field reads as equal in both copies
// and is never written back; PageRead is not set here and stays as the item already holds it.
void CopyAuctionToParsed(const CAuctionItem& auction, CParsedItem& item) {
  CopyItemText(item.ItemNumber, auction.ItemNumber);
  item.EbayUser = auction.BidUserId;
  item.BidQuantity = auction.BidQuantity;
  // The record keeps bid amounts in cents; the parsed item holds them as amounts, and the apply
  // step converts PreparedAmount back through SetPreparedBidAmountFromDouble.
  item.MaxBid = CentsToAmount(auction.MaxBid);

  item.Title = auction.Title;
  item.Subtitle = auction.Subtitle;
  item.ListingKind = auction.ListingKind;
  item.HistoryKind = auction.HistoryKind;
  item.ActionFlags = auction.ActionFlags;
  item.ReserveNotMet = FlagOf(auction.ItemFlags, kItemReserveNotMet);
  item.ImmediatePayment = FlagOf(auction.ItemFlags, kItemImmediatePayment);
  item.PayPalAccepted = FlagOf(auction.ItemFlags, kItemPayPalAccepted);
  item.Currency = auction.GetCurrencyId();
  item.CurrentPrice = auction.CurrentPrice;
  item.BuyItNowPrice = auction.BuyItNowPrice;
  item.Quantity = auction.Quantity;
  item.MoreAvailable = auction.QuantityAvailable;
  item.SoldCount = auction.SoldCount;
  item.BidCount = auction.BidCount;
  // Cleared so that a nonzero value after the parse can only come from a parser;
  // ApplyParsedToAuction then takes the SetBidCount path instead of a silent copy.
  item.BidCountChanged = 0;
  item.Seller = auction.Seller;
  item.SellerFeedback = auction.SellerFeedback;
  item.SellerPositive = auction.SellerPositive;
  item.TopRatedSeller = auction.TopRatedSeller;
  item.Location = auction.Location;
  item.ShipsTo = auction.ShipsTo;
  item.PictureUrl = auction.PictureUrl;
  item.EndTime = auction.EndTime;
  item.NotFoundCount = auction.NotFoundCount;
  item.LastResult = auction.LastResult;
  // Cleared so that a nonzero request type after the parse means a parser made a request; its
  // result is then stored even when LastResult itself did not change.
  item.LastRequestType = 0;
  item.State = auction.State;
  item.BidResultBits = auction.BidResultBits;
  item.PageVariant = auction.PageVariant;
  item.LastRefreshTime = auction.LastRefreshTime;
  item.RefreshPending = FlagOf(auction.StatusFlags, kStatusRefreshPending);
  item.RefreshCount = auction.RefreshCount;
  item.StateBeforeRefresh = auction.StateBeforeRefresh;

  item.HighBidder = auction.HighBidder;
  item.HighBidderFeedback = auction.HighBidderFeedback;
  item.IsHighBidder = FlagOf(auction.ItemFlags, kItemOwnHighBidder);
  item.UnknownHighBidder = FlagOf(auction.ItemFlags, kItemHighBidderUnknown);
  item.ShippingCost = auction.ShippingCost;
  item.ShippingSource = auction.ShippingSource;
  item.EbayFees = auction.EbayFees;

  item.BoughtQuantity = auction.BoughtCount;
  // Kept as 0 or 1 so that it compares the same way as the other flag fields.
  item.BuyItNowCommitted = auction.IsBinCommitted() ? 1 : 0;
  item.BidSubmitted = auction.BidSubmitted;
  item.PreparedResult = auction.PreparedResult;
  item.PreparedAmount = CentsToAmount(auction.PreparedAmount);
  item.PreparedFormUrl = auction.PreparedFormUrl;
  item.PreparedPostData = auction.PreparedPostData;
  // These three are fixed character arrays, not strings; the apply step compares them with strcmp.
  CopyItemText(item.PreparedKey, auction.PreparedKey);
  CopyItemText(item.PreparedUiid, auction.PreparedUiid);
  CopyItemText(item.PreparedFilterId, auction.PreparedFilterId);
}

// Every field is written only if `after` differs from `before`, never when it merely differs from
// the record, so a value set on the record during the parse stays unless the parser changed that
// same field.
void ApplyParsedToAuction(const CParsedItem& before, const CParsedItem& after, CAuctionItem& auction) {
  // Uses only operator==, so it serves strings, numbers and any field type that defines equality.
  auto changed = [](const auto& a, const auto& b) { return !(a == b); };
  // Passes the bit as ModifyItemFlags' first argument when `on` is nonzero and as its second when
  // it is zero, with 0 in the other place.
  auto setFlag = [&auction](int on, int bit) { auction.ModifyItemFlags(on ? bit : 0, on ? 0 : bit, 0); };

  if (changed(before.Title, after.Title)) auction.SetTitle(after.Title.c_str());
  if (changed(before.Subtitle, after.Subtitle)) CopyItemText(auction.Subtitle, after.Subtitle.c_str());
  if (changed(before.ListingKind, after.ListingKind)) auction.ListingKind = after.ListingKind;
  if (changed(before.HistoryKind, after.HistoryKind)) auction.HistoryKind = after.HistoryKind;
  if (changed(before.ActionFlags, after.ActionFlags)) auction.ActionFlags = after.ActionFlags;
  if (changed(before.ReserveNotMet, after.ReserveNotMet)) setFlag(after.ReserveNotMet, kItemReserveNotMet);
  if (changed(before.ImmediatePayment, after.ImmediatePayment))
    auction.SetImmediatePayment(after.ImmediatePayment);
  if (changed(before.PayPalAccepted, after.PayPalAccepted)) auction.SetPayPalAccepted(after.PayPalAccepted);
  // The parsed item holds a currency id; FindCurrency turns it back into the record's currency.
  if (changed(before.Currency, after.Currency)) auction.Currency = FindCurrency(after.Currency);
  if (changed(before.CurrentPrice, after.CurrentPrice)) auction.SetCurrentPrice(after.CurrentPrice);
  if (changed(before.BuyItNowPrice, after.BuyItNowPrice)) auction.SetBuyItNowPrice(after.BuyItNowPrice);
  // Quantity and the "more available" count go through one setter, so a change in either passes
  // both values.
  if (changed(before.Quantity, after.Quantity) || changed(before.MoreAvailable, after.MoreAvailable))
    auction.SetQuantity(after.Quantity, after.MoreAvailable);
  if (changed(before.SoldCount, after.SoldCount)) auction.SetSoldCount(after.SoldCount);
  // A count a parser marked as new goes through SetBidCount with 1; a count that changed without
  // the mark is copied into the field directly.
  if (after.BidCountChanged)
    auction.SetBidCount(after.BidCount, 1);
  else if (changed(before.BidCount, after.BidCount))
    auction.BidCount = after.BidCount;
  if (changed(before.Seller, after.Seller)) CopyItemText(auction.Seller, after.Seller.c_str());
  if (changed(before.SellerFeedback, after.SellerFeedback)) auction.SellerFeedback = after.SellerFeedback;
  if (changed(before.SellerPositive, after.SellerPositive)) auction.SellerPositive = after.SellerPositive;
  if (changed(before.TopRatedSeller, after.TopRatedSeller)) auction.TopRatedSeller = after.TopRatedSeller;
  if (changed(before.Location, after.Location)) CopyItemText(auction.Location, after.Location.c_str());
  if (changed(before.ShipsTo, after.ShipsTo)) CopyItemText(auction.ShipsTo, after.ShipsTo.c_str());
  if (changed(before.PictureUrl, after.PictureUrl))
    CopyItemText(auction.PictureUrl, after.PictureUrl.c_str());
  if (changed(before.EndTime, after.EndTime)) auction.SetEndTime(after.EndTime);
  // The mark follows the last answer applied. A page read whole says the
  // listing is there, even when another refresh stored a "not found" while
  // this one ran; a "not found" counts once, on top of what the record
  // holds now (another answer may have counted or cleared meanwhile).
  const bool readWhole = after.PageRead != 0 || (before.NotFoundCount != 0 && after.NotFoundCount == 0);
  if (readWhole)
    auction.NotFoundCount = 0;
  else if (after.NotFoundCount > before.NotFoundCount)
    auction.NotFoundCount += after.NotFoundCount - before.NotFoundCount;
  else if (changed(before.NotFoundCount, after.NotFoundCount))
    auction.NotFoundCount = after.NotFoundCount;
  // A parser that made a request (nonzero LastRequestType) has its result stored even when it
  // equals the old one, so that the request type is recorded with it.
  if (after.LastRequestType != 0 || changed(before.LastResult, after.LastResult))
    auction.SetLastResult(after.LastRequestType, after.LastResult, 0, 0);
  // The page was read: the listing is there after all. A "not found" kept
  // from before is over, so that no later notice acts on it, and a later
  // "not found" is told again.
  if (readWhole) {
    // Only a stored "item not found" is replaced, by result 0; any other result a refresh stored
    // stays.
    if (auction.LastResult == kResultItemNotFound) auction.SetLastResult(after.LastRequestType, 0, 0, 0);
    auction.GoneTold = 0;
  }
  // A page's state (closed after too many "not found" answers, high
  // bidder after a bid) keeps the deleted bits: the record stays in the
  // Deleted view the user put it in.
  if (changed(before.State, after.State))
    auction.SetState(after.State | (auction.State & kStateDeletedBits), 0, 1);
  if (changed(before.BidResultBits, after.BidResultBits)) auction.BidResultBits = after.BidResultBits;
  if (changed(before.PageVariant, after.PageVariant)) auction.SetPageVariant(after.PageVariant, 0);
  if (changed(before.LastRefreshTime, after.LastRefreshTime))
    auction.SetLastRefreshTime(after.LastRefreshTime, 0);
  if (changed(before.RefreshPending, after.RefreshPending)) auction.SetRefreshPending(after.RefreshPending);
  if (changed(before.RefreshCount, after.RefreshCount)) auction.SetRefreshCount(after.RefreshCount);
  if (changed(before.StateBeforeRefresh, after.StateBeforeRefresh))
    auction.SetStateBeforeRefresh(after.StateBeforeRefresh, 0);

  // SetHighBidderEx is passed 1 as its second argument.
  if (changed(before.HighBidder, after.HighBidder)) auction.SetHighBidderEx(after.HighBidder.c_str(), 1);
  if (changed(before.HighBidderFeedback, after.HighBidderFeedback))
    auction.HighBidderFeedback = after.HighBidderFeedback;
  if (changed(before.IsHighBidder, after.IsHighBidder)) auction.SetIsHighBidder(after.IsHighBidder);
  if (changed(before.UnknownHighBidder, after.UnknownHighBidder))
    setFlag(after.UnknownHighBidder, kItemHighBidderUnknown);
  if (changed(before.ShippingCost, after.ShippingCost)) auction.ShippingCost = after.ShippingCost;
  if (changed(before.ShippingSource, after.ShippingSource)) auction.ShippingSource = after.ShippingSource;
  if (changed(before.EbayFees, after.EbayFees)) auction.EbayFees = after.EbayFees;

  if (changed(before.BoughtQuantity, after.BoughtQuantity)) auction.BoughtCount = after.BoughtQuantity;
  if (changed(before.BuyItNowCommitted, after.BuyItNowCommitted))
    auction.SetBinCommitted(after.BuyItNowCommitted, 0);
  if (changed(before.BidSubmitted, after.BidSubmitted)) auction.BidSubmitted = after.BidSubmitted;
  if (changed(before.PreparedResult, after.PreparedResult))
    auction.SetPreparedBidResult(after.PreparedResult);
  if (changed(before.PreparedAmount, after.PreparedAmount))
    auction.SetPreparedBidAmountFromDouble(after.PreparedAmount);
  if (changed(before.PreparedFormUrl, after.PreparedFormUrl) ||
      changed(before.PreparedPostData, after.PreparedPostData))
    auction.SetPreparedBidForm(after.PreparedFormUrl.c_str(), after.PreparedPostData.c_str());
  // The prepared key, uiid and filter id are character arrays, so they are compared by content
  // with strcmp; comparing them with == would compare pointers.
  if (std::strcmp(before.PreparedKey, after.PreparedKey) != 0)
    CopyItemText(auction.PreparedKey, after.PreparedKey);
  if (std::strcmp(before.PreparedUiid, after.PreparedUiid) != 0)
    CopyItemText(auction.PreparedUiid, after.PreparedUiid);
  if (std::strcmp(before.PreparedFilterId, after.PreparedFilterId) != 0)
    CopyItemText(auction.PreparedFilterId, after.PreparedFilterId);
}
