/*
 * Reads an item page's HTML into a CParsedItem by plain text search. Each field has a list of
 * markers tried in order; the first one that yields a value wins, and a field with no match keeps
 * its old value unless its reader resets it. ProcessItemPage is the entry point: it strips a fixed
 * text, marks classified listings, runs ParseItemPage, then maps blocked listings to their codes
 * and updates the refresh bookkeeping. ParseItemPage rejects error pages first, then reads the
 * title, open or closed state, listing format, prices, detail fields and end time. A result of 0
 * means success; other values are codes.
 */
#include "engine/ItemPageParser.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>

#include "engine/AttributeReader.h"
#include "engine/EndTimeReaders.h"
#include "engine/HtmlText.h"
#include "engine/ItemStatus.h"
#include "engine/PageTextTools.h"
#include "model/EbayClock.h"
#include "model/MoneyText.h"
#include "model/TextCodecs.h"

namespace {
// The number of characters, counted from a price label, that are searched for the price element;
// substr cuts the window short at the end of the page.
constexpr int kPriceWindow = 764;
// On a failed parse, an open item is closed once NotFoundCount rises above this, that is from the
// 21st count on.
constexpr int kMaxNotFoundBeforeClosing = 20;
const char* const kMemberPageLink = "http://myworld.ebay.com/";
const char* const kPayPalPicturePath = "pics.ebaystatic.com/aw/pics/paypal/";

std::string FirstText(const std::string& markup) {
  std::string text;
  FirstTextNode(markup, text);
  return text;
}

// Returns true at the first text found in the page, and false for an empty list.
bool HoldsAny(const std::string& page, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (Contains(page, t)) return true;
  return false;
}

// True only when ExtractElement returns 0 for the marker and end tag searched from from; the end
// position it reports is dropped.
bool Element(const std::string& page, const char* marker, const char* endTag, std::string& out, int from = 0) {
  int end = 0;
  return ExtractElement(page, out, marker, endTag, &end, from, 1) == 0;
}

// Gives the text strictly between the first start at or after from and the next end. For example,
// "a=5;b" with start "a=" and end ";" gives "5". It returns false, leaving out unchanged, when
// either part is missing or the span is longer than 4096 characters, so a far-off end tag cannot
// pull in a large part of the page.
bool Between(const std::string& page, const std::string& start, const char* end, std::string& out,
             size_t from = 0) {
  size_t at = page.find(start, from);
  if (at == std::string::npos) return false;
  size_t begin = at + start.size();
  size_t stop = page.find(end, begin);
  if (stop == std::string::npos || stop - begin > 4096) return false;
  out = page.substr(begin, stop - begin);
  return true;
}

// Reads a price text into cents and currency; false for a zero amount.
bool ReadMoney(const std::string& text, int* cents, int* currency) {
  // On false, cents and currency are left untouched. Currency becomes 0 when ParseMoney returns no
  // currency row.
  int value = 0;
  CurrencyRow* row = ParseMoney(&value, text.c_str());
  if (value == 0) return false;
  *cents = value;
  *currency = row ? row->CurrencyId : 0;
  return true;
}

// The element is taken by value because ReadPriceText rewrites it.
bool PriceFromElement(std::string element, int* cents, int* currency) {
  std::string text;
  if (!ReadPriceText(element, text)) return false;
  return ReadMoney(text, cents, currency);
}

bool EndsWith(const std::string& text, const char* tail) {
  std::string t = tail;
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// For example, "More than 10 available" loses " available", then "More than" (which sets
// MoreAvailable), then its spaces, leaving "10". "1,234" becomes 1234. Text that is not all digits
// leaves Quantity as it was.
void ReadQuantity(const std::string& page, CParsedItem& item) {
  std::string element;
  if (!Element(page, "qtySubTxt", "</span>", element) && !Element(page, "mqtyDiv", "</span>", element)) return;
  std::string text = FirstText(element);
  RemoveAll(text, " available");
  for (const char* gone : {"<nobr>", "lots", "|", "/"}) RemoveAll(text, gone);
  if (Contains(text, "More than")) {
    RemoveAll(text, "More than");
    item.MoreAvailable = 1;
  }
  RemoveAll(text, " ");
  RemoveAll(text, ",");
  // When stripping leaves nothing, only the exact phrase "More than 10 available" anywhere on the
  // page sets a quantity.
  if (text.empty()) {
    if (Contains(page, "More than 10 available")) {
      item.Quantity = 10;
      item.MoreAvailable = 1;
    }
    return;
  }
  if (IsAllDigits(text)) item.Quantity = std::atoi(text.c_str());
}

// For example, "25 sold" becomes "25", then 25; text that is not all digits leaves SoldCount as it
// was.
void ReadSoldCount(const std::string& page, CParsedItem& item) {
  std::string element;
  if (!Element(page, "dll?ViewBidsLogin", "</a>", element)) return;
  std::string text = FirstText(element);
  RemoveAll(text, "sold");
  TrimPageText(text);
  if (IsAllDigits(text)) item.SoldCount = std::atoi(text.c_str());
}

// A negative count is ignored, and BidCount and its changed flag stay as they were.
void StoreBidCount(CParsedItem& item, int count) {
  if (count < 0) return;
  item.BidCount = count;
  item.BidCountChanged = 1;
}

// The label text picks HistoryKind: a bidders list gives 3, purchases give 2 and bids give 1. The
// count comes from the v4-14 span, then from the first span text near the marker, then from the
// ViewBids link of this item.
void ReadBidCount(const std::string& page, CParsedItem& item) {
  std::string element;
  int end = 0, markerPos = 0;
  if (ExtractElement(page, element, "class=\"vi-is-bid", "</span>", &end, 0, 1, &markerPos) == 0) {
    if (Contains(element, "Bidders list")) item.HistoryKind = 3;
    else if (HoldsAny(element, {"Purchases", "Purchased"})) item.HistoryKind = 2;
    else if (HoldsAny(element, {"Bids", "bids"})) item.HistoryKind = 1;
    std::string count;
    if (Element(element, "id=\"v4-14", "</span>", count)) {
      StoreBidCount(item, ReadDigits(FirstText(count)));
      return;
    }
    size_t open = page.rfind('<', static_cast<size_t>(markerPos));
    // Starts 30 characters before the last '<' before the marker, or at 0 when there is no '<' or
    // it lies within the first 30 characters.
    size_t from = open == std::string::npos || open < 30 ? 0 : open - 30;
    if (Between(page, ">", "</span>", count, from)) {
      StoreBidCount(item, ReadDigits(count));
      return;
    }
  }
  std::string text;
  // For example, a link ending in item=123"> followed by "5 bids" gives "5".
  if (Between(page, std::string("ViewBids&amp;item=") + item.ItemNumber + "\">", " bid", text))
    StoreBidCount(item, ReadDigits(text));
}

// Searches the seller content block, or the whole page when that block is missing. The name comes
// from the member page path (cut at the first '/' or '?'), then from two badge classes, the
// "Seller:" link, the userid parameter and finally the page's seller value. TopRatedSeller is
// reset on every call.
void ReadSeller(const std::string& page, CParsedItem& item) {
  std::string block;
  if (!Element(page, "class=\"si-content\">", "</div>", block)) block = page;
  std::string name, element;
  if (Between(block, kMemberPageLink, "\"", name)) {
    size_t slash = name.find_first_of("/?");
    if (slash != std::string::npos) name.resize(slash);
  }
  if (name.empty() && Element(block, "class=\"mbg-nw\"", "</span>", element)) name = FirstText(element);
  if (name.empty() && Element(block, "class=\"mbg", "</span>", element)) name = FirstText(element);
  if (name.empty() && Between(block, "Seller:", "</a><img src", element)) name = FirstText(element + "<");
  if (name.empty()) Between(block, "userid=", "&amp;", name);
  if (name.empty()) Between(page, "&seller=", "\",", name);
  TrimPageText(name);
  if (!name.empty()) item.Seller = UrlDecode(name);
  item.TopRatedSeller = Contains(block, "topratedsellers/index.html\">") ? 1 : 0;

  std::string score;
  char marker[160];
  // Uses the Seller just stored, or the earlier one when no name was found; snprintf cuts the
  // marker at 159 characters.
  std::snprintf(marker, sizeof marker, "eBayISAPI.dll?ViewFeedback&amp;userid=%s", item.Seller.c_str());
  if (Element(page, marker, "</a>", element)) score = FirstText(element);
  for (const char* after : {"eedback Score Of</b> ", ">Feedback Score Of</b> ", ">Feedback score of</b> "})
    if (score.empty()) Between(page, after, "<", score);
  if (score.empty() && Element(page, "title=\"Feedback Score:", "</a>", element)) score = FirstText(element);
  RemoveAll(score, "&#160;");
  RemoveAll(score, "&nbsp;");
  int value = ReadDigits(score);
  // Only a positive score replaces SellerFeedback.
  if (value > 0) item.SellerFeedback = value;

  std::string positive;
  if (Between(page, "Positive feedback:", "<span><a", positive)) {
    // Wrapping the text in a tag lets FirstText find it as a text node. Rounding to hundredths
    // turns "99.5" into 9950, and only a positive result is stored.
    double percent = std::atof(FirstText("<x>" + positive + "<").c_str());
    if (percent == 0) percent = ParseLeadingNumber(positive.c_str());
    int hundredths = static_cast<int>(percent * 100 + 0.5);
    if (hundredths > 0) item.SellerPositive = hundredths;
  }
}

// The first label found decides the location, even when it yields no text; the value is taken from
// whichever of td or div starts first after the label.
void ReadLocation(const std::string& page, CParsedItem& item) {
  std::string text;
  for (const char* label : {"class=\"titlePurchase\">Item location:", "\">Item location:", "\">Item Location:",
                            "Item location:</div>", "Item Location:</div>"}) {
    size_t at = page.find(label);
    if (at == std::string::npos) continue;
    int from = static_cast<int>(at + std::string(label).size());
    std::string td, div;
    bool haveTd = Element(page, "<td", "</td>", td, from);
    bool haveDiv = Element(page, "<div", "</div>", div, from);
    // haveTd means "<td" exists after from, so its position is real; with no div the td is taken
    // at once.
    if (haveTd && (!haveDiv || page.find("<td", from) < page.find("<div", from))) text = FirstText(td);
    else if (haveDiv) text = FirstText(div);
    break;
  }
  std::string element;
  // These class fallbacks run only when no label gave any text.
  if (text.empty() && Element(page, "class=\"sh-DlvryDtl\">Item location: ", "</div>", element)) text = FirstText(element);
  if (text.empty() && Element(page, "class=\"sh-loc\"", "</div>", element)) text = FirstText(element);
  RemoveAll(text, "Item location: ");
  RemoveAll(text, "Item Location: ");
  TrimPageText(text);
  if (!text.empty()) item.Location = text;
}

// The td is searched from the label's own start, not from its end; the first label found decides.
void ReadShipsTo(const std::string& page, CParsedItem& item) {
  std::string text;
  for (const char* label : {"class=\"titlePurchase\">Ships to:", "class=\"titlePurchase\">Post to:",
                            "class=\"titlePurchase\">Posts to:", "\">Ships to:", "\">Posts to:"}) {
    size_t at = page.find(label);
    if (at == std::string::npos) continue;
    std::string td;
    if (Element(page, "<td", "</td>", td, static_cast<int>(at))) text = FirstText(td);
    break;
  }
  std::string element;
  if (text.empty() && Between(page, ">Shipping to: ", "</div>", element)) text = FirstText("<x>" + element + "<");
  TrimPageText(text);
  if (!text.empty()) item.ShipsTo = text;
}

// Tries the image div's src, then the og:image tag's content, then two script values. With no url,
// PictureUrl keeps its old value.
void ReadPicture(const std::string& page, CParsedItem& item) {
  std::string url, element;
  for (const char* marker : {"class=\"ic-m", "class=\"ic-w300 ic-m"})
    if (url.empty() && Element(page, marker, "</div>", element)) Between(element, "src=\"", "\"", url);
  if (url.empty()) {
    std::string tag;
    if (ExtractTagAround(page, tag, "property=\"og:image\"") == 0) Between(tag, " content=\"", "\"", url);
  }
  if (url.empty()) Between(page, "var selfHostedIMAGEURL = '", "';var", url);
  if (url.empty()) Between(page, "imgData\":{\"src\":\"", "\",\"", url);
  if (url.empty()) return;
  item.PictureUrl = ReplaceAll(url, "&amp;", "&");
}

// Both flags are recomputed on every call, so a page without the markers clears them.
void ReadPaymentFlags(const std::string& page, CParsedItem& item) {
  item.ImmediatePayment =
      HoldsAny(page, {"immediatepayment-buyer.html\">immediate payment required</a>",
                      "Immediate payment required for this item"}) ? 1 : 0;
  std::string element;
  bool payPal = Contains(page, kPayPalPicturePath) ||
                (Element(page, "class=\"on_pay\">", "</div>", element) && Contains(element, ">PayPal<")) ||
                Contains(page, "PayPal account required");
  item.PayPalAccepted = payPal ? 1 : 0;
}
}  // namespace

// Rewrites element in place. With a font element, the text is the font's text, a space, and the
// text after </font> up to </span> with its leading spaces dropped. Otherwise it is the first text
// node, or the raw element when there is none. It returns false only for empty text.
bool ReadPriceText(std::string& element, std::string& text) {
  ReplaceAll(element, "&#163;", "GBP");
  std::string font;
  if (Element(element, "<font", "</font>", font)) {
    std::string rest;
    Between(element, "</font>", "</span>", rest);
    size_t first = rest.find_first_not_of(' ');
    text = FirstText(font) + " " + (first == std::string::npos ? "" : rest.substr(first));
  } else {
    text = FirstText(element);
    if (text.empty()) text = element;
  }
  return !text.empty();
}

// Only the first miss records an end time, taken from the eBay clock when none is set and the
// clock is synchronised; later misses just count. For example, NotFoundCount 0 becomes 1 and the
// end time is set, while 3 becomes 4. The code is stored on the item and also returned.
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
  item.LastRequestType = kRequestTypeRefresh;
  return 220;
}

int IsItemUnavailable(const std::string& page, CParsedItem& item) {
  char gone[96];
  // Leaving out the leading letter matches both "Item" and "item"; this phrase is checked only
  // when ItemNumber is not empty.
  std::snprintf(gone, sizeof gone, "tem %s is no longer available", item.ItemNumber);
  if (HoldsAny(page, {"This Listing Is Unavailable", "Item Unavailable -- Seller Currently Away",
                      "has been removed, or this item is not"}) ||
      (item.ItemNumber[0] && Contains(page, gone)))
    return MarkItemUnavailable(item);
  return 0;
}

// Each suffix is tested once, in list order. For example, "Lamp | eBay UK" matches only "| eBay
// UK" and becomes "Lamp", with the trailing space trimmed. The result is decoded by DecodePageText
// with 512.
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

int ParseItemTitle(const std::string& page, std::string& title) {
  // Cleared first so that a failed parse leaves an empty title.
  title.clear();
  std::string element;
  if (Element(page, "property=\"og:title\"", "</meta>", element)) Between(element, "content=\"", "\">", title);
  if (title.empty() && Element(page, "id=\"mainContent\"", "</b>", element)) {
    std::string h1;
    if (Element(element, "<h1", "</h1>", h1)) title = FirstText(h1);
  }
  if (title.empty() && Element(page, "<title>", "</title>", element)) title = FirstText(element);
  if (title.empty() && Element(page, "class=\"vi-is1-titleH1", "</h1>", element)) title = FirstText(element);
  if (title.empty()) return 205;
  CleanItemTitle(title);
  return 0;
}

// A bid link is the MakeBid URL when it lies past the first 200 characters and the 400 characters
// around it do not say "resume bidding"; otherwise it is the page's bidURL value. Buy It Now and
// best offer only ever set their flags, and fixed price is chosen only when there is no bid link.
// Always returns 0.
int ReadListingFormat(const std::string& page, CParsedItem& item) {
  bool bidLink = false;
  size_t makeBid = page.find("ws/eBayISAPI.dll?MakeBid");
  if (makeBid != std::string::npos && makeBid > 200) {
    bidLink = !Contains(ToLower(page.substr(makeBid - 200, 400)), "resume bidding");
  } else {
    std::string url;
    bidLink = Between(page, ",\"bidURL\":", "\",", url) && Contains(url, "eBayISAPI.dll?MakeBid");
  }
  if (bidLink) {
    item.ActionFlags |= kActionBid;
    item.ListingKind = kListingAuction;
  } else {
    item.ActionFlags &= ~kActionBid;
  }

  std::string element, url;
  bool binLink = (Element(page, "/ws/eBayISAPI.dll?XOProcessor", "</a>", element) &&
                  Contains(ToLower(FirstText(element)), "buy it now")) ||
                 (Between(page, ",\"binUrl\":", "\",", url) && Contains(url, "ws/eBayISAPI.dll?XOProcessor")) ||
                 HoldsAny(page, {"eBayISAPI.dll?BinController", "eBayISAPI.dll?BinConfirm"});
  if (binLink) {
    item.ActionFlags |= kActionBuyItNow;
    if (!bidLink) item.ListingKind = kListingFixedPrice;
  }
  if (Contains(page, "eBayISAPI.dll?MakeBestOffer")) item.ActionFlags |= kActionBestOffer;
  return 0;
}

// Works in stages: the price next to a bid label, then any bid price element or the page's
// bidPrice value, then Buy It Now sources, then labelled fixed prices. A Buy It Now price stands
// in for the current price when no bid price was found. Returns 205 when neither price is found.
int ParseItemPrice(const std::string& page, CParsedItem& item) {
  bool bidPrice = false;
  int cents = 0, currency = 0;
  // 1. The price next to a bid label.
  static const struct { const char* marker; const char* endTag; } kBidForms[] = {
      {"class=\"vi-is-prcp", "</span>"}, {"class=\"vi-is1-prcp", "</span>"},
      {"id=\"w1-13-_bidPrice", "</span>"}, {"id=\"w1-11-_bidPrice", "</span>"},
      {"id=\"w1-9-_bidPrice", "</span>"}, {" vi-price-np", "</div>"}, {"-_bidPrice", "</span>"}};
  size_t from = 0;
  while (!bidPrice) {
    size_t at = std::string::npos;
    // npos is the largest value, so min keeps the earliest label found. For example, a current bid
    // at 500 and a starting bid at 900 give 500. The labels leave out their first letter to match
    // either case.
    for (const char* label : {"urrent bid:", "inning bid:", "tarting bid:"}) at = std::min(at, page.find(label, from));
    if (at == std::string::npos) break;
    std::string window = page.substr(at, kPriceWindow), element;
    for (const auto& form : kBidForms) {
      // The first form found in the window decides, even when it holds a zero amount.
      if (!Element(window, form.marker, form.endTag, element)) continue;
      if (PriceFromElement(element, &cents, &currency)) bidPrice = true;
      break;
    }
    // Moves past this label so that the next pass finds a later one; the loop ends when no label
    // is left.
    from = at + 5;
  }
  // 2. Any bid price element, else the page's data.
  for (size_t at = page.find("-_bidPrice"); !bidPrice && at != std::string::npos; at = page.find("-_bidPrice", at + 1)) {
    std::string element;
    // The element search starts 30 characters before each occurrence, or at 0 near the start of
    // the page.
    if (Element(page, "-_bidPrice", "</span>", element, static_cast<int>(at >= 30 ? at - 30 : 0)))
      bidPrice = PriceFromElement(element, &cents, &currency);
  }
  std::string text;
  if (!bidPrice && Between(page, "bidPrice\":\"", "\",", text)) bidPrice = ReadMoney(text, &cents, &currency);
  if (bidPrice) {
    item.Currency = currency;
    item.CurrentPrice = cents;
  }

  // 3. The Buy It Now price.
  int binCents = 0, binCurrency = 0;
  bool bin = false;
  std::string element;
  for (const char* marker : {"id=\"mm-saleDscPrc\"", "id=\"mm-saleOrgPrc\""})
    if (!bin && Element(page, marker, "</span>", element)) bin = PriceFromElement(element, &binCents, &binCurrency);
  // An offers span that holds a bid price is skipped so that it is not read as a Buy It Now price.
  if (!bin && Element(page, "itemprop=\"offers\"", "</span>", element) && !Contains(element, "_bidPrice")) {
    std::string inner;
    if (Between(element, "iscounted price</b>", "</span>", text)) bin = ReadMoney(text, &binCents, &binCurrency);
    if (!bin && Element(element, "itemprop=\"price\"", "</span>", inner))
      bin = PriceFromElement(inner, &binCents, &binCurrency);
  }
  if (!bin && Between(page, ",\"binPrice\":\"", "\",", text)) bin = ReadMoney(text, &binCents, &binCurrency);
  if (!bin && Between(page, ",\"price\":\"", "\",", text)) bin = ReadMoney(text, &binCents, &binCurrency);

  // 4. Labelled fixed prices.
  if (!bin) {
    std::vector<size_t> starts;
    for (const char* label : {"tarts at:", "old for:", "old For:", "rice:", "Was:"}) {
      size_t at = page.find(label);
      if (at != std::string::npos) starts.push_back(at);
    }
    size_t w29 = page.find("w29 vi-price");
    if (w29 != std::string::npos) starts.push_back(w29 >= 10 ? w29 - 10 : 0);
    size_t solid = page.find("vi-is1-solid vi-is1-tbll");
    // This start is added only when no bid price was found.
    if (!bidPrice && solid != std::string::npos) starts.push_back(solid);
    // Sorted so that windows are tried from the earliest label on the page onward, stopping at the
    // first price.
    std::sort(starts.begin(), starts.end());
    for (size_t at : starts) {
      if (bin) break;
      std::string window = page.substr(at, kPriceWindow);
      for (const char* marker : {"class=\"vi-is1-prcd", "class=\"vi-is-prcd", "class=\"vi-is-prcp",
                                 "class=\"vi-is1-prcp", "id=\"mm-saleDscPrc\"", "id=\"mm-saleOrgPrc\"",
                                 "id=\"prcIsum"}) {
        if (!Element(window, marker, "</span>", element)) continue;
        if (Contains(element, "Discounted price")) {
          std::string bold;
          // Drops the bold "Discounted price" label so that only the amount is read.
          if (Element(element, "<b", "</b>", bold)) RemoveAll(element, bold.c_str());
        }
        bin = PriceFromElement(element, &binCents, &binCurrency);
        break;
      }
      if (!bin && Element(window, "class=\"mm-dp u-flL", "</div>", element) &&
          Between(element, "price</span>", "</div>", text))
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

// Error pages return their codes before the item changes, except for an unavailable item, which
// IsItemUnavailable marks. A closed page skips ReadListingFormat, so the action flags stay as they
// were. A price failure returns before the detail readers run. state may be null.
int ParseItemPage(const std::string& page, CParsedItem& item, int* state) {
  if (HoldsAny(page, {"Page Not Responding", "This Page Is No Longer Available",
                      "This page may have moved or is no longer available",
                      "Sorry, this page is not available at this time",
                      "Please refresh this page on your browser or try again later"}))
    return 219;
  if (Contains(page, "currently experiencing technical difficulties and are unable to comple")) return 269;
  if (HoldsAny(page, {"Identity Assurance - Place Your Credit Card on File",
                      "Place your credit card on file for identity assurance purposes"}))
    return 268;
  if (Contains(page, "A system connection error has occured. Please try again in a few moments")) return 263;
  if (IsItemUnavailable(page, item) != 0) return 220;

  std::string title;
  // The title is replaced only when it was found and differs from the current one.
  if (ParseItemTitle(page, title) == 0 && !title.empty() && title != item.Title) item.Title = title;

  if (IsItemEnded(page)) {
    if (state) *state = kStateClosed;
  } else {
    if (state) *state = kStateOpen;
    ReadListingFormat(page, item);
  }
  if (Contains(page, "ALT=\"eBay Live Auctions\"")) {
    item.LastResult = 262;
    item.LastRequestType = kRequestTypeRefresh;
    item.ListingKind = item.HistoryKind = kListingLive;
  }
  item.ReserveNotMet = HoldsAny(page, {">Reserve not met<", ">reserve not met<",
                                       ">Reserve <b class=\"g-hdn\">price</b>not met<"}) ? 1 : 0;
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

  // An end time from either reader resets NotFoundCount. Live, classified and fixed-price listings
  // succeed without one; any other kind returns 204.
  if (ParseUsEndTime(page, item) == 0 || ParseUkEndTime(page, item) == 0) {
    item.NotFoundCount = 0;
    return 0;
  }
  if (item.ListingKind == kListingLive || item.ListingKind == kListingClassified ||
      item.ListingKind == kListingFixedPrice)
    return 0;
  return 204;
}

// state starts from item.State, and ParseItemPage may overwrite it. A classified listing gets a
// far-future end time before parsing, so the end-time check passes, and a missing price (205) is
// excused.
int ProcessItemPage(std::string& page, CParsedItem& item) {
  int state = item.State;
  // Every occurrence of this exact text is removed before any search.
  RemoveAll(page, "\r\n2000\r\n");
  bool classified = HoldsAny(page, {"for Classified Ads", "imgClassifiedAd.gif", "lassified ad</a> listing",
                                    "lassified ad price"});
  if (classified) {
    item.Subtitle = "Classified Ads";
    item.ListingKind = item.HistoryKind = kListingClassified;
    item.EndTime = TimeFarFuture;
  }
  int code = ParseItemPage(page, item, &state);
  if (code != 0 &&
      Contains(page, "The seller ended this listing early because the item is no longer available for sale"))
    return 219;
  if (classified && code == 205) code = 0;

  if (HoldsAny(page, {"View the original listing</a> on eBay and buy this item on eBay",
                      "This item is not available for purchase on eBay",
                      "item has been blocked due to legal restrictions in some countries"})) {
    // The first blocked page sets PageVariant and returns 274; a repeat with PageVariant already 1
    // returns 275. This is checked whatever the parse code was.
    if (item.PageVariant == 1) return 275;
    item.PageVariant = 1;
    return 274;
  }
  int banner = ReadItemStatusBanner(page);
  if (banner) item.BidResultBits = banner;
  // A closed item with no end time takes the site time.
  if ((state & kStateClosed) && !IsTimeSet(item.EndTime)) GetEbayClock().GetSiteTime(item.EndTime);
  // Success stamps the refresh, counts it and records the state it saw. On failure, only an open
  // item past kMaxNotFoundBeforeClosing misses is closed.
  if (code == 0) {
    item.LastRefreshTime = CTime::GetCurrentTime();
    item.RefreshPending = 0;
    ++item.RefreshCount;
    item.StateBeforeRefresh = state;
    if (item.NotFoundCount) item.NotFoundCount = 0;
  } else if (item.NotFoundCount > kMaxNotFoundBeforeClosing && (state & kStateOpen)) {
    item.State = kStateClosed;
  }
  return code;
}
