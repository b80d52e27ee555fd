/*
 * Builds the markup strings that the auction detail windows show, from one auction record or from
 * a selection, without touching any window. Small helpers format into a fixed buffer, build item
 * links through the settings and put the currency symbol in front of amounts.
 * MakeAuctionDetailTexts fills the labels for one auction, and MakePriceBlock sums prices across a
 * selection in a single currency. MakeConditionText looks up the condition's other auction in the
 * auction list. Text taken from the records passes through EscapeMarkup before it is placed in
 * markup.
 */
#include "app/itemdialogs/AuctionDetailText.h"

#include "framework/Wnd.h"

#include <climits>
#include <cstdarg>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionTexts.h"
#include "auctions/ConditionText.h"
#include "base/MarkupText.h"
#include "base/Money.h"
#include "base/SafeText.h"
#include "resources/itemdetail_ids.h"
#include "settings/AppSettings.h"
#include "site/Currency.h"
#include "site/EbayUrls.h"

namespace {
constexpr int kIconReserve = 324;
constexpr int kIconUnknownBidder = 447;

// Formats through SafeFormatV into a 2048-byte stack buffer. The attribute lets the compiler check
// each call's arguments against its format string.
__attribute__((format(gnu_printf, 1, 2))) std::string Format(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  SafeFormatV(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// The settings build each kind of link (item page, bid history, seller items) from the auction's
// item number, seller and bidder id.
std::string Url(int kind, const CAuctionItem* auction) {
  std::string url;
  GetAppSettings().BuildItemUrl(kind, url, auction->ItemNumber, auction->Seller, auction->BidUserId);
  return url;
}

// String 1149 with a link target and its (already escaped) text.
std::string Link(const std::string& url, const std::string& text) {
  // A missing string-table entry gives an empty string, and then the built-in anchor format is
  // used. Both formats take the url first, then the text.
  std::string format = LoadResourceText(IDS_INFO_LINK);
  if (format.empty()) format = "<a href='%s'><font color=\"blue\"><u>%s</u></font></a>";
  return Format(format.c_str(), url.c_str(), text.c_str());
}

const char* Symbol(const CurrencyRow* row) {
  // A null row or a row with no symbol gives an empty symbol rather than a null argument to the
  // format.
  return row != nullptr && row->DisplaySymbol != nullptr ? row->DisplaySymbol : "";
}

std::string Money(const char* prefix, const CurrencyRow* row, int cents) {
  return Format("%s%s%.2f", prefix, Symbol(row), CentsToAmount(cents));
}
}  // namespace

std::string LoadResourceText(unsigned id) {
  // LoadStringA leaves the zero-filled buffer empty when the id is missing, so callers can test
  // empty(). Longer strings are cut to fit the 1024-byte buffer.
  char text[1024] = "";
  ::LoadStringA(GetResourceInstance(), id, text, sizeof(text));
  return text;
}

std::string MakeSelectionSummary(size_t count) {
  // The cast to long matches %ld, since size_t and long need not be the same size.
  return Format("<b>Select %ld auctions</b>", static_cast<long>(count));
}

std::string MakeTimeLeftText(CAuctionItem* auction) {
  char buffer[256];
  // The time remaining goes into the result first, because the same buffer is then reused for the
  // end date. The end date is added in parentheses only when it is not empty.
  std::string text = Format("<b>%s </b>", FormatTimeRemaining(auction, buffer, sizeof(buffer)));
  FormatEndDate(auction, buffer, sizeof(buffer));
  if (buffer[0] != '\0') text += Format(" (%s)", buffer);
  return text;
}

AuctionDetailTexts MakeAuctionDetailTexts(CAuctionItem* auction) {
  AuctionDetailTexts t;
  // A null auction gives the default texts: empty strings, both flags false and no icon.
  if (auction == nullptr) return t;
  const CurrencyRow* currency = auction->Currency;
  t.refreshing = auction->Activity == kActivityRefreshing;
  t.needsSync = (auction->ItemFlags & kItemWebSyncNeeded) != 0;

  // A start price of 0 adds no history line, and neither does an unchanged price.
  if (auction->StartPrice != 0 && auction->StartPrice != auction->CurrentPrice)
    t.historyTip =
        Format("History:\r\nStarting bid: %s%.2f -> %s%.2f", Symbol(currency),
               CentsToAmount(auction->StartPrice), Symbol(currency), CentsToAmount(auction->CurrentPrice));
  if (auction->StartBuyItNowPrice != 0 && auction->StartBuyItNowPrice != auction->BuyItNowPrice) {
    // The Buy It Now line gets a heading only when there is no starting-bid line; otherwise a line
    // break joins the two.
    t.historyTip += t.historyTip.empty() ? "History\r\n" : "\r\n";
    t.historyTip += Format("Starting BuyItNow: %s%.2f -> %s%.2f", Symbol(currency),
                           CentsToAmount(auction->StartBuyItNowPrice), Symbol(currency),
                           CentsToAmount(auction->BuyItNowPrice));
  }

  t.title = Format(
      "<a href='%s'><font size=\"+4\" color=\"black\"><b>&nbsp;%s</b></font><font "
      "color=\"black\"><br>&nbsp;%s</"
      "font></a>",
      Url(kUrlItemPage, auction).c_str(), EscapeMarkup(auction->Title).c_str(),
      EscapeMarkup(auction->Subtitle).c_str());

  t.time = MakeTimeLeftText(auction);

  // When both flags are set, reserve-not-met is chosen, because the button shows a single icon and
  // tooltip.
  if (auction->ItemFlags & kItemReserveNotMet) {
    t.reserveTip = "Reserve not met";
    t.reserveIcon = kIconReserve;
  } else if (auction->ItemFlags & kItemHighBidderUnknown) {
    t.reserveTip = "Uknown high bidder";
    t.reserveIcon = kIconUnknownBidder;
  }

  // With no bids there is no history to link to, so the text stays plain. bidsLinked tells the
  // dialog to add the link's tooltip.
  if (auction->BidCount == 0) {
    t.bids = "0 bids";
  } else {
    t.bids = Link(Url(kUrlBidHistory, auction), std::to_string(auction->BidCount));
    t.bidsLinked = true;
  }

  // A "+" marks that more items are available. For example, Quantity 3, QuantityAvailable 2 and
  // SoldCount 5 give "3+ / 5 sold".
  t.quantity = Format("%d%s", auction->Quantity, auction->QuantityAvailable > 0 ? "+" : "");
  if (auction->SoldCount != 0) t.quantity += Format(" / %d sold", auction->SoldCount);

  t.seller = Link(Url(kUrlSellerItems, auction), EscapeMarkup(auction->Seller));
  // Feedback -1 skips the count. The positive share is divided by 100 and shown with two decimals,
  // so 9870 gives "98.70%".
  if (auction->SellerFeedback != -1)
    t.seller += Format(" (%d | %.2f%%)", auction->SellerFeedback, auction->SellerPositive / 100.0);
  else if (auction->SellerPositive != 0)
    t.seller += Format(" (%.2f%%)", auction->SellerPositive / 100.0);

  t.highBidder = EscapeMarkup(auction->HighBidder);
  if (auction->HighBidderFeedback != -1) t.highBidder += Format(" (%d)", auction->HighBidderFeedback);
  t.location = EscapeMarkup(auction->Location);
  t.shipsTo = EscapeMarkup(auction->ShipsTo);
  t.notes = EscapeMarkup(auction->Notes);
  t.itemNumber = Format("Item #: %s", auction->ItemNumber);
  if (auction->IsImmediatePayment())
    t.immediatePayment = "<font color=\"blue\">immediate payment required</font>";
  return t;
}

PriceBlockTexts MakePriceBlock(const std::vector<CAuctionItem*>& auctions, bool displaySwitch) {
  PriceBlockTexts p;
  // An empty selection returns the defaults: empty texts, sameGroup true and groupId 0.
  if (auctions.empty()) return p;
  const CAppSettings& settings = GetAppSettings();
  // The sums stay in the first auction's currency when every auction shares it. Otherwise they use
  // the row from GetSiteCurrency(-1), and each amount is converted into it before it is added.
  bool sameCurrency = true;
  for (const CAuctionItem* a : auctions) {
    if (a->Currency != auctions.front()->Currency) sameCurrency = false;
    if (a->GroupId != auctions.front()->GroupId) p.sameGroup = false;
  }
  p.groupId = p.sameGroup ? auctions.front()->GroupId : -1;
  const CurrencyRow* sumRow = sameCurrency ? auctions.front()->Currency : settings.GetSiteCurrency(-1);

  // The sums are kept in long long, so adding many large amounts cannot overflow int before the
  // clamp.
  long long shipping = 0, price = 0, buyItNow = 0, maxBid = 0;
  for (const CAuctionItem* a : auctions) {
    // Negative shipping costs are left out of the sum. A lone auction with one is shown as a
    // formatted shipping text further down.
    if (a->ShippingCost > 0) shipping += settings.ConvertAmount(a->ShippingCost, a->Currency, sumRow);
    price += settings.ConvertAmount(a->CurrentPrice, a->Currency, sumRow);
    buyItNow += settings.ConvertAmount(a->BuyItNowPrice, a->Currency, sumRow);
    maxBid += settings.ConvertAmount(a->MaxBid, a->Currency, sumRow);
  }
  // Clamps to int's range. For example, two prices of 1,500,000,000 cents sum to 3,000,000,000,
  // which is stored as INT_MAX.
  auto clamp = [](long long v) {
    return static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
  };
  p.shippingSum = clamp(shipping);
  p.priceSum = clamp(price);
  p.buyItNowSum = clamp(buyItNow);
  p.maxBidSum = clamp(maxBid);

  const CurrencyRow* shownRow = sumRow;
  const char* prefix = "";
  const CurrencyRow* display =
      settings.DisplayCurrency != 0 ? FindCurrency(settings.DisplayCurrency) : nullptr;
  // Sums are converted only when a display currency is set and found, the panel toggle or the
  // ShowInCurrency setting asks for it, and its rate does not round to zero. The "~ " prefix then
  // marks the amounts as converted.
  if (display != nullptr && (displaySwitch || settings.ShowInCurrency != 0) &&
      RoundMoney(display->RateToUsd) != 0.0) {
    p.shippingSum = ConvertCents(p.shippingSum, sumRow, display);
    p.priceSum = ConvertCents(p.priceSum, sumRow, display);
    p.buyItNowSum = ConvertCents(p.buyItNowSum, sumRow, display);
    p.maxBidSum = ConvertCents(p.maxBidSum, sumRow, display);
    shownRow = display;
    prefix = "~ ";
    p.converted = true;
  }

  const char* link = "<a href=\"app:MESSAGE_NOTIFY\"> ( customize )</a>";
  const CAuctionItem* first = auctions.front();
  // For a single auction with a negative cost, FormatShippingCost's text replaces the amount. Both
  // branches end with the customize link, which the dialog answers with its custom-shipping code.
  if (auctions.size() == 1 && first->ShippingCost < 0) {
    char code[64];
    FormatShippingCost(first, code, sizeof(code), 0, 1, 0);
    p.shipping = std::string(code) + link;
  } else {
    p.shipping = Money(prefix, shownRow, p.shippingSum) + link;
  }
  char location[128];
  // The tooltip starts with the buyer's location and a line break when there is a location, then
  // the link's hint.
  FormatBuyerLocation(first, location, sizeof(location));
  p.shippingTip = location;
  if (!p.shippingTip.empty()) p.shippingTip += "\r\n";
  p.shippingTip += "click here to enter custom shipping";

  // The total adds the shipping sum to the price sum through AddCents.
  p.price = "<b>" + Money(prefix, shownRow, p.priceSum) +
            " </b> | Total: " + Money(prefix, shownRow, AddCents(p.priceSum, p.shippingSum));
  if (p.buyItNowSum != 0)
    p.buyItNow = Money(prefix, shownRow, p.buyItNowSum) +
                 " | Total: " + Money(prefix, shownRow, AddCents(p.buyItNowSum, p.shippingSum));
  if (p.maxBidSum != 0) {
    // The unclosed "<b>" is the label's own markup; the label tolerates it.
    p.maxBid = "<font color=\"blue\"><b>" + Money(prefix, shownRow, p.maxBidSum) + " <b></font>";
    p.maxBidTotal = "<font color=\"blue\"><b>" +
                    Money(prefix, shownRow, AddCents(p.maxBidSum, p.shippingSum)) + " <b></font>";
  }
  // The bid quantity is shown only for a single auction and only when it is not 1. The purchase
  // note is appended even when that quantity text is empty.
  if (auctions.size() == 1) {
    if (first->BidQuantity != 1) p.bidQuantity = std::to_string(first->BidQuantity);
    if (first->BoughtCount != 0)
      p.bidQuantity +=
          Format(" - <font color=\"blue\"><b>Purchase %d item(s)</b></font>", first->BoughtCount);
  }
  return p;
}

std::string MakeConditionText(const CAuctionItem* auction) {
  if (auction == nullptr) return "";
  // Type 3 needs no other auction. Types 1 and 2 name another auction, and give an empty line when
  // the list no longer has it. Any other type shows nothing.
  const int type = auction->ConditionType;
  if (type == 3)
    return Format("<font color=\"blue\">If %s Cancel snipe bid for this auction </font>",
                  GetConditionText(3));
  if (type != 1 && type != 2) return "";
  const CAuctionItem* other = GetAuctionList().LookupAuction(auction->ConditionItem);
  if (other == nullptr) return "";
  return Format("<font color=\"blue\">If %s %s %s </font>", GetConditionText(type), other->ItemNumber,
                EscapeMarkup(other->Title).c_str());
}
