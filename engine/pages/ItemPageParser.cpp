/*
 * Parses a full item page into a CParsedItem and turns the outcome into a numeric result code.
 * ProcessItemPage is the entry point: it removes a fixed separator text, flags classified ads,
 * calls ParseItemPage, checks blocking notices and the status banner, then hands over to
 * FinishItemRefresh. ParseItemPage rejects error and unavailable pages first, then reads the
 * title, the open or closed state, the listing format, the reserve flag and the prices, which must
 * succeed. After the prices it reads the single fields through the field readers and finally the
 * end time. The price reader uses a CPageScan for its many repeated marker searches over one page.
 */
#include "engine/pages/ItemPageParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/pages/EndTimeReaders.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ItemFieldReaders.h"
#include "engine/pages/ItemPageText.h"
#include "engine/pages/ItemStatus.h"
#include "engine/pages/PageTextTools.h"
#include "site/EbayClock.h"
#include "settings/TextCodecs.h"

namespace {
// Number of bytes read after a price label or marker when looking for the price element.
constexpr size_t kPriceWindow = 764;
// Once NotFoundCount goes above this value, a failed refresh of an open item closes it.
constexpr int kMaxNotFoundBeforeClosing = 20;

// Font-wrapped text is joined with what follows it, then the money text is read into cents and a
// currency code.
bool PriceFromElement(std::string element, int* cents, int* currency) {
  std::string text;
  if (!ReadPriceText(element, text)) return false;
  return ReadMoneyText(text, cents, currency);
}

// Whether marker lies wholly inside the `length` bytes from `at`.
bool MarkerWithin(CPageScan& scan, const char* marker, size_t at, size_t length) {
  // Example: with at 0 and length 764, a 5-byte marker found at 760 ends at 765 and so counts as
  // outside.
  size_t found = scan.Find(marker, at);
  return found != std::string::npos && found + std::strlen(marker) <= at + length;
}

bool EndsWith(const std::string& text, const char* tail) {
  std::string t = tail;
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

// Changes element in place, turning the pound entity into 'GBP' for the money reader. With a font
// tag, the tag's first text and the text after it up to the span end are joined by one space, so
// 'US' and '  $5.00' give 'US $5.00'. Without a font tag the first text is used, or else the raw
// element.
bool ReadPriceText(std::string& element, std::string& text) {
  ReplaceAll(element, "&#163;", "GBP");
  std::string font;
  if (ElementFrom(element, "<font", "</font>", font)) {
    std::string rest;
    TextBetween(element, "</font>", "</span>", rest);
    size_t first = rest.find_first_not_of(' ');
    text = FirstTextOf(font) + " " + (first == std::string::npos ? "" : rest.substr(first));
  } else {
    text = FirstTextOf(element);
    if (text.empty()) text = element;
  }
  return !text.empty();
}

// On the first miss, an unset end time takes the site's current time, but only when the clock is
// synchronised. Later misses just increase NotFoundCount. Every call records 220 as the last
// result and returns it, so callers can pass it on.
int MarkItemUnavailable(CParsedItem& item) {
  item.RefreshPending = 0;
  item.LastRefreshTime = CTime::GetCurrentTime();
  if (item.NotFoundCount != 0) {
    ++item.NotFoundCount;
  } else {
    CEbayClock& clock = GetEbayClock();
    if (!IsTimeSet(item.EndTime) && clock.IsSynchronised()) clock.GetEbayTime(item.EndTime);
    item.NotFoundCount = 1;
  }
  item.LastResult = 220;
  item.LastRequestType = kRequestRefreshNew;
  return 220;
}

bool PageSaysItemUnavailable(const std::string& page, const char* itemNumber) {
  char gone[96];
  // The text starts at 'tem' so that it matches both 'Item' and 'item'.
  std::snprintf(gone, sizeof gone, "tem %s is no longer available", itemNumber);
  return PageHoldsAny(page, {"This Listing Is Unavailable", "Item Unavailable -- Seller Currently Away",
                             "has been removed, or this item is not"}) ||
         (itemNumber[0] && Contains(page, gone));
}

int IsItemUnavailable(const std::string& page, CParsedItem& item) {
  if (PageSaysItemUnavailable(page, item.ItemNumber)) return MarkItemUnavailable(item);
  return 0;
}

// Tails are checked in list order, and each is removed at most once. For example, 'Lamp | eBay UK'
// matches only '| eBay UK' and becomes 'Lamp ', and the trailing space is then cut. The result is
// decoded with a limit of 512.
std::string& CleanItemTitle(std::string& title) {
  ReplaceAll(title, "&amp;", "&");
  TrimPageText(title);
  for (const char* tail : {"- eBay", "on eBay", "| eBay", "| eBay UK", ":eBay Motors"})
    if (EndsWith(title, tail)) title.resize(title.size() - std::string(tail).size());
  RemoveAll(title, "- eBay Mobile");
  size_t last = title.find_last_not_of(' ');
  title.resize(last == std::string::npos ? 0 : last + 1);
  return DecodePageText(title, 512);
}

// Title sources in order: the og:title content, the h1 inside the main content, the page title,
// then the item title heading. When none gives text, title stays empty and 205 is returned.
int ParseItemTitle(const std::string& page, std::string& title) {
  title.clear();
  std::string element;
  if (ElementFrom(page, "property=\"og:title\"", "</meta>", element))
    TextBetween(element, "content=\"", "\">", title);
  if (title.empty() && ElementFrom(page, "id=\"mainContent\"", "</b>", element)) {
    std::string h1;
    if (ElementFrom(element, "<h1", "</h1>", h1)) title = FirstTextOf(h1);
  }
  if (title.empty() && ElementFrom(page, "<title>", "</title>", element)) title = FirstTextOf(element);
  if (title.empty() && ElementFrom(page, "class=\"vi-is1-titleH1", "</h1>", element))
    title = FirstTextOf(element);
  if (title.empty()) return 205;
  CleanItemTitle(title);
  return 0;
}

// A bid link makes the listing an auction. A Buy It Now link without a bid link makes it fixed
// price, and both together keep it an auction with the Buy It Now flag. Only the bid flag is ever
// cleared here; the Buy It Now and best offer flags are only set.
int ReadListingFormat(const std::string& page, CParsedItem& item) {
  bool bidLink = false;
  size_t makeBid = page.find("ws/eBayISAPI.dll?MakeBid");
  // The condition makeBid > 200 keeps the 400-byte window, which starts 200 bytes before the link,
  // inside the page; a link nearer the start falls to the JSON bidURL form. 'resume bidding' near
  // the link means no bid form.
  if (makeBid != std::string::npos && makeBid > 200) {
    bidLink = !Contains(ToLower(page.substr(makeBid - 200, 400)), "resume bidding");
  } else {
    std::string url;
    bidLink = TextBetween(page, ",\"bidURL\":", "\",", url) && Contains(url, "eBayISAPI.dll?MakeBid");
  }
  if (bidLink) {
    item.ActionFlags |= kActionBidForm;
    item.ListingKind = kListingAuction;
  } else {
    item.ActionFlags &= ~kActionBidForm;
  }

  std::string element, url;
  bool binLink =
      (ElementFrom(page, "/ws/eBayISAPI.dll?XOProcessor", "</a>", element) &&
       Contains(ToLower(FirstTextOf(element)), "buy it now")) ||
      (TextBetween(page, ",\"binUrl\":", "\",", url) && Contains(url, "ws/eBayISAPI.dll?XOProcessor")) ||
      PageHoldsAny(page, {"eBayISAPI.dll?BinController", "eBayISAPI.dll?BinConfirm"});
  if (binLink) {
    item.ActionFlags |= kActionBuyItNow;
    if (!bidLink) item.ListingKind = kListingFixedPrice;
  }
  if (Contains(page, "eBayISAPI.dll?MakeBestOffer")) item.ActionFlags |= kActionBestOffer;
  return 0;
}

// A bid price found here sets CurrentPrice and Currency. A Buy It Now price sets BuyItNowPrice,
// and also sets CurrentPrice and Currency only when no bid price was found. Returns 205 when
// neither price was found.
int ParseItemPrice(const std::string& page, CParsedItem& item) {
  bool bidPrice = false;
  int cents = 0, currency = 0;
  // 1. The price next to a bid label.
  static const struct {
    const char* marker;
    const char* endTag;
  } kBidForms[] = {{"class=\"vi-is-prcp", "</span>"},
                   {"class=\"vi-is1-prcp", "</span>"},
                   {"id=\"w1-13-_bidPrice", "</span>"},
                   {"id=\"w1-11-_bidPrice", "</span>"},
                   {"id=\"w1-9-_bidPrice", "</span>"},
                   {" vi-price-np", "</div>"},
                   {"-_bidPrice", "</span>"}};
  // The labels and the bid price marker may repeat many times; the scan
  // keeps each search from going over the page again.
  CPageScan scan(page);
  size_t from = 0;
  // Walks the bid labels in page order. For each label, the first form whose element is found
  // inside the window decides; if its price read fails, the loop moves to the next label, not the
  // next form.
  while (!bidPrice) {
    size_t at = std::string::npos;
    for (const char* label : {"urrent bid:", "inning bid:", "tarting bid:"})
      at = std::min(at, scan.Find(label, from));
    if (at == std::string::npos) break;
    std::string window, element;
    for (const auto& form : kBidForms) {
      // A form whose marker is not in the window cannot match there; the
      // window is cut only for one that is.
      if (!MarkerWithin(scan, form.marker, at, kPriceWindow)) continue;
      if (window.empty()) window = page.substr(at, kPriceWindow);
      if (!ElementFrom(window, form.marker, form.endTag, element)) continue;
      if (PriceFromElement(element, &cents, &currency)) bidPrice = true;
      break;
    }
    // Stepping past the label's start moves on to the next label even when the same text repeats.
    from = at + 5;
  }
  // 2. Any bid price element, else the page's data. Each element is read
  // only inside its price window, and once: markers repeated inside one
  // element (a seller's description can hold any number) all name the
  // element the first of them did.
  size_t lastOpen = std::string::npos;
  for (size_t at = scan.Find("-_bidPrice", 0); !bidPrice && at != std::string::npos;
       at = scan.Find("-_bidPrice", at + 1)) {
    const size_t open = scan.TagOpenBefore(at);
    if (open == lastOpen) continue;
    lastOpen = open;
    // An element whose end tag is beyond the window cannot be read in it.
    const size_t close = scan.Find("</span>", at);
    if (close == std::string::npos || close >= at + kPriceWindow) continue;
    // The window starts at the tag opening when that lies within 764 bytes before the marker,
    // otherwise 30 bytes before the marker. Example: marker at 5000 and opening at 4900 give start
    // 4900 and a search offset of 100.
    const size_t start = at - open <= kPriceWindow ? open : at - std::min<size_t>(at, 30);
    const std::string window = page.substr(start, at - start + kPriceWindow);
    std::string element;
    if (ElementFrom(window, "-_bidPrice", "</span>", element, at - start))
      bidPrice = PriceFromElement(element, &cents, &currency);
  }
  std::string text;
  // Last resort: a bidPrice value in the page's script data.
  if (!bidPrice && TextBetween(page, "bidPrice\":\"", "\",", text))
    bidPrice = ReadMoneyText(text, &cents, &currency);
  if (bidPrice) {
    item.Currency = currency;
    item.CurrentPrice = cents;
  }

  // 3. The Buy It Now price.
  int binCents = 0, binCurrency = 0;
  bool bin = false;
  std::string element;
  // The sale price is tried before the original price, so a discounted price wins.
  for (const char* marker : {"id=\"mm-saleDscPrc\"", "id=\"mm-saleOrgPrc\""})
    if (!bin && ElementFrom(page, marker, "</span>", element))
      bin = PriceFromElement(element, &binCents, &binCurrency);
  // An offers element that holds a bid price is skipped, so the bid is not taken as the Buy It Now
  // price.
  if (!bin && ElementFrom(page, "itemprop=\"offers\"", "</span>", element) &&
      !Contains(element, "_bidPrice")) {
    std::string inner;
    if (TextBetween(element, "iscounted price</b>", "</span>", text))
      bin = ReadMoneyText(text, &binCents, &binCurrency);
    if (!bin && ElementFrom(element, "itemprop=\"price\"", "</span>", inner))
      bin = PriceFromElement(inner, &binCents, &binCurrency);
  }
  if (!bin && TextBetween(page, ",\"binPrice\":\"", "\",", text))
    bin = ReadMoneyText(text, &binCents, &binCurrency);
  // A generic JSON price counts as the Buy It Now price only when nothing more specific was found.
  if (!bin && TextBetween(page, ",\"price\":\"", "\",", text))
    bin = ReadMoneyText(text, &binCents, &binCurrency);

  // 4. Labelled fixed prices.
  if (!bin) {
    // Each label adds only its first occurrence, and the labels drop their first letter to match
    // either case. The starts are sorted so the earliest window on the page is read first.
    std::vector<size_t> starts;
    for (const char* label : {"tarts at:", "old for:", "old For:", "rice:", "Was:"}) {
      size_t at = page.find(label);
      if (at != std::string::npos) starts.push_back(at);
    }
    size_t w29 = page.find("w29 vi-price");
    if (w29 != std::string::npos) starts.push_back(w29 >= 10 ? w29 - 10 : 0);
    size_t solid = page.find("vi-is1-solid vi-is1-tbll");
    if (!bidPrice && solid != std::string::npos) starts.push_back(solid);
    std::sort(starts.begin(), starts.end());
    for (size_t at : starts) {
      if (bin) break;
      std::string window = page.substr(at, kPriceWindow);
      for (const char* marker :
           {"class=\"vi-is1-prcd", "class=\"vi-is-prcd", "class=\"vi-is-prcp", "class=\"vi-is1-prcp",
            "id=\"mm-saleDscPrc\"", "id=\"mm-saleOrgPrc\"", "id=\"prcIsum"}) {
        if (!ElementFrom(window, marker, "</span>", element)) continue;
        // In a discounted element the bold label is removed first, so only the amount is read.
        if (Contains(element, "Discounted price")) {
          std::string bold;
          if (ElementFrom(element, "<b", "</b>", bold)) RemoveAll(element, bold.c_str());
        }
        bin = PriceFromElement(element, &binCents, &binCurrency);
        break;
      }
      if (!bin && ElementFrom(window, "class=\"mm-dp u-flL", "</div>", element) &&
          TextBetween(element, "price</span>", "</div>", text))
        bin = PriceFromElement("<tag>" + text + "</tag>", &binCents, &binCurrency);
    }
  }
  if (bin) {
    item.BuyItNowPrice = binCents;
    if (!bidPrice) {
      item.CurrentPrice = binCents;
      item.Currency = binCurrency;
    }
  }
  return bidPrice || bin ? 0 : 205;
}

// Site error pages and unavailable pages return before any field is read; only the unavailable
// bookkeeping is updated. A failed price read returns before the single fields and the end time
// are read. state may be null.
int ParseItemPage(const std::string& page, CParsedItem& item, int* state) {
  if (PageHoldsAny(page, {"Page Not Responding", "This Page Is No Longer Available",
                          "This page may have moved or is no longer available",
                          "Sorry, this page is not available at this time",
                          "Please refresh this page on your browser or try again later"}))
    return 219;
  if (Contains(page, "currently experiencing technical difficulties and are unable to comple")) return 269;
  if (PageHoldsAny(page, {"Identity Assurance - Place Your Credit Card on File",
                          "Place your credit card on file for identity assurance purposes"}))
    return 268;
  if (Contains(page, "A system connection error has occured. Please try again in a few moments")) return 263;
  if (IsItemUnavailable(page, item) != 0) return 220;

  std::string title;
  // The title is replaced only by a non-empty title that differs from the stored one.
  if (ParseItemTitle(page, title) == 0 && !title.empty() && title != item.Title) item.Title = title;

  // The listing format is read only for open items, so a closed page keeps the earlier action
  // flags and kind.
  if (IsItemEnded(page)) {
    if (state) *state = kStateClosed;
  } else {
    if (state) *state = kStateOpen;
    ReadListingFormat(page, item);
  }
  // A live auction records its last result, but parsing continues.
  if (Contains(page, "ALT=\"eBay Live Auctions\"")) {
    item.LastResult = 262;
    item.LastRequestType = kRequestRefreshNew;
    item.ListingKind = item.HistoryKind = kListingLive;
  }
  item.ReserveNotMet = PageHoldsAny(page, {">Reserve not met<", ">reserve not met<",
                                           ">Reserve <b class=\"g-hdn\">price</b>not met<"})
                           ? 1
                           : 0;
  int code = ParseItemPrice(page, item);
  if (code != 0) return code;

  ReadQuantity(page, item);
  ReadSoldCount(page, item);
  ReadBidCount(page, item);
  ReadSeller(page, item);
  ReadLocation(page, item);
  ReadShipsTo(page, item);
  ReadPicture(page, item);
  ReadPaymentFlags(page, item);

  // The UK end-time form is tried only when the US form fails. When no end time is read, live,
  // classified and fixed price listings still succeed, and every other kind gives 204.
  if (ParseUsEndTime(page, item) == 0 || ParseUkEndTime(page, item) == 0) {
    item.NotFoundCount = 0;
    return 0;
  }
  if (item.ListingKind == kListingLive || item.ListingKind == kListingClassified ||
      item.ListingKind == kListingFixedPrice)
    return 0;
  return 204;
}

// Changes page in place by removing the separator text before any search. Classified ads get a
// far-future end time before parsing, and for them a missing price (205) counts as success.
int ProcessItemPage(std::string& page, CParsedItem& item) {
  int state = item.State;
  RemoveAll(page, "\r\n2000\r\n");
  bool classified = PageHoldsAny(
      page, {"for Classified Ads", "imgClassifiedAd.gif", "lassified ad</a> listing", "lassified ad price"});
  if (classified) {
    item.Subtitle = "Classified Ads";
    item.ListingKind = item.HistoryKind = kListingClassified;
    item.EndTime = TimeFarFuture;
  }
  int code = ParseItemPage(page, item, &state);
  // The seller-ended notice turns any failure into 219 and skips the refresh bookkeeping.
  if (code != 0 &&
      Contains(page, "The seller ended this listing early because the item is no longer available for sale"))
    return 219;
  if (classified && code == 205) code = 0;

  // A blocking notice returns 274 the first time and 275 when PageVariant is already 1, in both
  // cases without finishing the refresh.
  if (PageHoldsAny(page, {"View the original listing</a> on eBay and buy this item on eBay",
                          "This item is not available for purchase on eBay",
                          "item has been blocked due to legal restrictions in some countries"})) {
    if (item.PageVariant == 1) return 275;
    item.PageVariant = 1;
    return 274;
  }
  // A non-zero banner replaces BidResultBits; zero leaves the old bits.
  int banner = ReadItemStatusBanner(page);
  if (banner) item.BidResultBits = banner;
  return FinishItemRefresh(item, code, state);
}

// A closed state without an end time takes the site's current time. On success the refresh is
// stamped and the not-found count is cleared. On failure the only change is closing an open item
// whose NotFoundCount is above 20. The code is returned unchanged.
int FinishItemRefresh(CParsedItem& item, int code, int state) {
  if ((state & kStateClosed) && !IsTimeSet(item.EndTime)) GetEbayClock().GetSiteTime(item.EndTime);
  if (code == 0) {
    item.LastRefreshTime = CTime::GetCurrentTime();
    item.RefreshPending = 0;
    ++item.RefreshCount;
    item.StateBeforeRefresh = state;
    item.NotFoundCount = 0;
    item.PageRead = 1;
  } else if (item.NotFoundCount > kMaxNotFoundBeforeClosing && (state & kStateOpen)) {
    item.State = kStateClosed;
  }
  return code;
}
