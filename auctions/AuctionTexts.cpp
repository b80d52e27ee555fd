/*
 * Turns an auction record's fields into the short texts and icon codes the windows show, and
 * deletes its retained picture file. The buffer formatters return the buffer untouched when size
 * is 0; otherwise they write through SafeConcat or SafeFormat, bounded by size, so an early return
 * leaves an empty string. StateText and StateIcon map the plain state to a base label or icon.
 * FormatItemStatus and GetItemStateIcon then layer the auction's flags, listing kind and activity
 * over that base.
 */
#include "auctions/AuctionTexts.h"

#include <string>

#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "site/CountryTable.h"
#include "site/Currency.h"
#include "site/DateText.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "base/ItemNumber.h"
#include "base/MarkupText.h"
#include "base/Money.h"
#include "site/MoneyText.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

namespace {

// Label for a state already reduced by PlainState. An unknown state gives an empty label, so the
// status line then carries only its prefix and remarks.
const char* StateText(int state) {
  switch (state) {
    case kStateOpen: return "Open Item";
    case kStateBidPlaced: return "Open Item, My bid placed";
    case kStateOutbid: return "Open Item, Outbid";
    case kStateHighBidder: return "Open Item, High bid";
    case kStatePending: return "Open Item, Pending bid";
    case kStateSellingOpen: return "Open selling item";
    case kStateClosed: return "Closed Item ";
    case kStateWon: return "Closed Item , You Won";
    case kStateLost: return "Closed Item , Outbid";
    case kStateSellingClosed: return "Closed selling item";
    default: return "";
  }
}

// Base image index for the plain state. A pending bid picks 9 when a condition is attached and 7
// otherwise; an unknown state falls back to 27.
int StateIcon(const CAuctionItem* auction) {
  switch (PlainState(auction->State)) {
    case kStateOpen:
    case kStateSellingOpen: return 1;
    case kStateOutbid: return 4;
    case kStateHighBidder: return 3;
    case kStatePending: return auction->ConditionType != 0 ? 9 : 7;
    case kStateClosed:
    case kStateSellingClosed: return 2;
    case kStateWon: return 5;
    case kStateLost: return 6;
    default: return 27;
  }
}

}  // namespace

// The state is read once through GetState(1), and every remark is tested against that one value.
// For example, an open fixed-price item with a conditional bid gives the plain text "Open Item,
// Conditional Bid, fixed price".
char* FormatItemStatus(CAuctionItem* auction, char* buffer, size_t size, int plain) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  if (!plain) SafeConcat(buffer, " <font color=\"black\">(", size);
  const int state = auction->GetState(1);
  const bool open = IsOpenState(state);
  if (IsDeletedState(state)) SafeConcat(buffer, "Deleted ", size);
  SafeConcat(buffer, StateText(PlainState(state)), size);
  if (auction->StatusFlags & kStatusNewlyAdded) SafeConcat(buffer, " - New added", size);
  // A not-found count is reported only while the item is open; a closed item keeps its plain
  // closed text.
  if (auction->NotFoundCount != 0 && open) SafeConcat(buffer, ", Removed", size);
  if (auction->ConditionType != 0) SafeConcat(buffer, ", Conditional Bid", size);
  if (auction->ListingKind == kListingLive)
    SafeConcat(buffer, ", eBay live auction", size);
  else if (auction->ListingKind == kListingClassified)
    SafeConcat(buffer, ", eBay Classified Ads", size);
  else if (auction->ListingKind == kListingFixedPrice)
    SafeConcat(buffer, ", fixed price", size);
  // These remarks start with a newline, so each sits on its own line below the one-line state
  // text.
  if (auction->StatusFlags & kStatusOverBidLimit)
    SafeConcat(buffer, "\nThis bid is over bid limit and will be cancelled", size);
  if (auction->ItemFlags & kItemReserveNotMet) SafeConcat(buffer, "\nReserve not met", size);
  if (auction->ItemFlags & kItemHighBidderUnknown) SafeConcat(buffer, "\nUknown high bidder", size);
  if (!plain) {
    SafeConcat(buffer, ")</font><b> ", size);
    SafeConcat(buffer, auction->ItemNumber, size);
    SafeConcat(buffer, "</b> <font color=\"blue\"><b>", size);
    SafeConcat(buffer, EscapeMarkup(auction->Title).c_str(), size);
    SafeConcat(buffer, "</b></font>", size);
  }
  return buffer;
}

// Later checks overwrite earlier ones, so their order sets the priority. The over-limit mark beats
// deleted, deleted beats removed, and removed beats the listing kinds and the base icon. When
// withActivity is set, a matching activity replaces all of them. A group adds 12 to whatever came
// before: an outbid auction in a group gives 4 + 12 = 16, and an open fixed-price one gives 8 + 12
// = 20.
int GetItemStateIcon(CAuctionItem* auction, int withActivity) {
  if (auction == nullptr) return 16;
  const bool open = IsOpenState(auction->State);
  int icon = StateIcon(auction);
  if (open && auction->IsFixedPrice()) icon = 8;
  if (auction->GroupId != 0) icon += 12;
  if (auction->ListingKind == kListingLive) icon = 11;
  if (auction->ListingKind == kListingClassified) icon = 12;
  if (auction->NotFoundCount != 0 && open) icon = 10;
  if (IsDeletedState(auction->State)) icon = 'A';
  if (open && (auction->StatusFlags & kStatusOverBidLimit)) icon = '%';
  if (withActivity) {
    switch (auction->Activity) {
      case kActivityRefreshing: icon = 34; break;
      case kActivityBidding: icon = 29; break;
      case kActivityQueued: icon = 42; break;
      case kActivityIdle:
        // An idle auction that is due for a refresh shows the blank character code, except a
        // classified ad.
        if (auction->NeedsRefresh(0, 0) && auction->ListingKind != kListingClassified) icon = ' ';
        break;
      default: break;
    }
  }
  return icon;
}

// Amounts are in cents: an amount of 1250 with shipping of 499 gives "Total: " plus the symbol and
// 17.49. Calculated shipping has no figure to add, so only the amount is shown, followed by "+
// shipping". Without a currency no symbol is written.
char* FormatItemTotal(CAuctionItem* auction, char* buffer, size_t size, int amount, int bold) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  if (amount == -1) amount = auction->MaxBid;
  const char* prefix = bold ? "<b>" : "";
  const char* suffix = bold ? "</b>" : "";
  const char* symbol = auction->Currency != nullptr ? auction->Currency->DisplaySymbol : "";
  int shipping = auction->ShippingCost;
  if (shipping == kShippingCalculate) {
    SafeFormat(buffer, size, "%sTotal: %s%.2f + shipping%s", prefix, symbol, CentsToAmount(amount), suffix);
    return buffer;
  }
  // Free, digital and pick-up items cost the amount alone.
  if (shipping < 0) shipping = 0;
  SafeFormat(buffer, size, "%sTotal: %s%.2f%s", prefix, symbol, CentsToAmount(AddCents(amount, shipping)),
             suffix);
  return buffer;
}

// SellerPositive holds hundredths of a percent, so 9875 prints as 98.75%. The two parts are
// separated by CRLF.
char* FormatSellerFeedback(const CAuctionItem* auction, char* buffer, size_t size) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  if (auction->SellerFeedback == -1) return buffer;
  SafeFormat(buffer, size, "Feedback Score: %d\r\nPositive Feedback: %.2f%%", auction->SellerFeedback,
             auction->SellerPositive / 100.0);
  return buffer;
}

// Shipping codes map to fixed words, and the unknown code gives an empty text. Any other value is
// a real amount and goes through FormatItemAmount's shipping column, with convert passed on.
char* FormatShippingCost(const CAuctionItem* auction, char* buffer, size_t size, int ignored, int longForm,
                         int convert) {
  (void)ignored;
  if (size == 0) return buffer;
  buffer[0] = '\0';
  const char* word = nullptr;
  switch (auction->ShippingCost) {
    case kShippingUnknown: return buffer;
    case kShippingFree: word = "FREE"; break;
    case kShippingCalculate: word = "Calculate"; break;
    case kShippingDigital: word = longForm ? "Digital delivery" : "Digital"; break;
    case kShippingPickUp: word = "Pick up"; break;
    default: break;
  }
  if (word != nullptr) {
    SafeFormat(buffer, size, "%s", word);
    return buffer;
  }
  ItemAmounts amounts;
  auction->GetAmounts(&amounts);
  return FormatItemAmount(kColumnShipping, amounts, buffer, static_cast<int>(size), convert);
}

char* FormatEndDate(const CAuctionItem* auction, char* buffer, size_t size) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  // An end time equal to the far-future placeholder means the end is not known, so the text stays
  // empty.
  if (auction->EndTime == TimeFarFuture.Get()) return buffer;
  CTime shown;
  GetEbayClock().ToDisplayTime(shown, auction->EndTime);
  return FormatDateTime(shown, 1, buffer, static_cast<int>(size), "%m %d,%y");
}

char* FormatTimeRemaining(const CAuctionItem* auction, char* buffer, size_t size) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  // A closed auction gets a fixed word. Only an open one asks the eBay clock for the time left
  // until EndTime.
  if (IsClosedState(auction->State)) {
    SafeFormat(buffer, size, "%s",
               (auction->ItemFlags & kItemRemovedFromEbay) ? "Item Removed" : "Item Ended");
    return buffer;
  }
  return GetEbayClock().GetTimeLeftText(buffer, static_cast<int>(size), auction->EndTime, 1, 1);
}

char* FormatBuyerLocation(const CAuctionItem* auction, char* buffer, size_t size) {
  if (size == 0) return buffer;
  const CAppSettings& settings = GetAppSettings();
  int country = settings.ShipCountry;
  const char* zip = settings.ShipZipCode;
  // The bidding account is looked up only when BidUserId is set. Its country and postal code
  // replace the settings' defaults only when it keeps its own settings.
  const CEbayAccount* account = auction->BidUserId[0] != '\0' ? settings.ReadAccountsOnUiThread().FindAccount(
                                                                    auction->BidUserId, 0, nullptr)
                                                              : nullptr;
  if (account != nullptr && account->OwnSettings) {
    country = account->Country;
    zip = account->PostalCode;
  }
  SafeFormat(buffer, size, "%s %s", GetCountryName(country), zip);
  return buffer;
}

int DeletePictureFile(const CAuctionItem* auction) {
  // Only an item number that passes IsItemNumber is used to build a path. An empty data folder, or
  // a path that would not fit in MAX_PATH, returns 0 without deleting anything.
  if (!IsItemNumber(auction->ItemNumber)) return 0;
  char path[MAX_PATH];
  const std::string& folder = GetAppSettings().GetDataFolder();
  if (folder.empty() || SafeFormat(path, sizeof(path), "%s\\%s", folder.c_str(), auction->ItemNumber) >=
                            static_cast<int>(sizeof(path)))
    return 0;
  return ::DeleteFileA(path) ? 1 : 0;
}
