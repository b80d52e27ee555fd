/*
 * Reads single fields of a full item page into a CParsedItem by trying several known HTML forms
 * for each field in a fixed order. The public readers delegate to helpers in the anonymous
 * namespace. Numbers pass through StoreCount or StorePercent, which reject negative or
 * non-positive values, so a failed read leaves the earlier field value in place. ReadSeller must
 * fill item.Seller before ReadSellerFeedback runs, because the feedback link is built from that
 * name. The page is only read, never changed.
 */
#include "engine/pages/ItemFieldReaders.h"

#include <algorithm>
#include <cstdio>

#include "engine/pages/HtmlText.h"
#include "engine/pages/ItemPageText.h"
#include "engine/pages/PageTextTools.h"
#include "base/Money.h"
#include "settings/TextCodecs.h"

namespace {
// The text after this prefix, up to the next quote and cut at the first slash or question mark, is
// taken as the seller name.
const char* const kMemberPageLink = "http://myworld.ebay.com/";
// Any occurrence of this path anywhere on the page counts as PayPal being accepted.
const char* const kPayPalPicturePath = "pics.ebaystatic.com/aw/pics/paypal/";
// How far before a "Positive feedback" label its percentage may stand.
constexpr size_t kFeedbackLookBack = 200;
// How far after a bid-history link its count may stand.
constexpr size_t kBidCountLookAhead = 200;

// Returns a trimmed copy, so callers can test for blank text and still return the untrimmed
// original.
std::string Trimmed(std::string text) {
  TrimPageText(text);
  return text;
}

// The earliest of several texts from `from`; npos when none is there.
size_t EarliestOf(const std::string& page, std::initializer_list<const char*> texts, size_t from) {
  // Starting from npos works because npos is the largest size_t, so any real find wins. For
  // example, finds at 40 and npos give 40.
  size_t best = std::string::npos;
  for (const char* t : texts) best = std::min(best, page.find(t, from));
  return best;
}

// A negative count means no number was read. Returning false makes the caller move on to its next
// page form instead of storing anything.
bool StoreCount(CParsedItem& item, int count) {
  if (count < 0) return false;
  StoreBidCount(item, count);
  return true;
}

// The main form: the "vi-is-bid" box names what is counted and holds the count.
bool ReadBidBox(const std::string& page, CParsedItem& item) {
  std::string element;
  int end = 0, markerPos = 0;
  if (ExtractElement(page, element, "class=\"vi-is-bid", "</span>", &end, 0, 1, &markerPos) != 0)
    return false;
  // HistoryKind is chosen from the box's own wording, with the bidders-list wording checked first.
  // When no wording matches, HistoryKind keeps its old value, even if a count is stored below.
  if (Contains(element, "Bidders list"))
    item.HistoryKind = 3;
  else if (PageHoldsAny(element, {"Purchases", "Purchased"}))
    item.HistoryKind = 2;
  else if (PageHoldsAny(element, {"Bids", "bids"}))
    item.HistoryKind = 1;
  std::string count;
  if (ElementFrom(element, "id=\"v4-14", "</span>", count))
    return StoreCount(item, ReadDigits(FirstTextOf(count)));
  // Fallback when the box has no v4-14 span: the count is read from the first '>'-to-'</span>'
  // text, starting 30 bytes before the tag opening that precedes markerPos. For example, a '<' at
  // 1000 gives a start of 970, and one before 30 gives 0.
  size_t open = page.rfind('<', static_cast<size_t>(markerPos));
  size_t from = open == std::string::npos || open < 30 ? 0 : open - 30;
  return TextBetween(page, ">", "</span>", count, from) && StoreCount(item, ReadDigits(count));
}

// Tries four layouts in order and stops at the first that yields a non-negative count. These are
// the bid-history link text for this item number, a vi-is-tes span near a 'Bid' label, the text
// between a vi-is-bidt span and the next 'Purchased' or 'Bid', and finally the ViewBids link or
// the text just after it.
bool ReadBidCountForms(const std::string& page, CParsedItem& item) {
  std::string text, element;
  // Tried only when the item number is known, because the link text is keyed by it.
  if (item.ItemNumber[0] &&
      TextBetween(page, std::string("ViewBids&amp;item=") + item.ItemNumber + "\">", " bid", text) &&
      StoreCount(item, ReadDigits(text)))
    return true;

  size_t at = page.find("bidt\">Bid");
  if (at != std::string::npos) {
    // The window runs from 100 bytes before the label to 40 bytes after it. When the label lies
    // within the first 100 bytes, the window is simply bytes 0 to 139.
    std::string window = page.substr(at >= 100 ? at - 100 : 0, 140);
    if (ElementFrom(window, "class=\"vi-is-tes", "</span>", element) &&
        StoreCount(item, ReadDigits(FirstTextOf(element))))
      return true;
  }

  at = page.find("class=\"vi-is-bidt");
  // When the class is absent, npos is carried through rather than used as a search start.
  size_t span = at == std::string::npos ? at : page.find("<span", at + 1);
  if (span != std::string::npos) {
    size_t stop = EarliestOf(page, {"Purchased", "Bid"}, span);
    // The 4096-byte limit stops a distant 'Bid' from pulling a large stretch of the page into the
    // digit read.
    if (stop != std::string::npos && stop - span <= 4096 &&
        StoreCount(item, ReadDigits(TextWithoutTags(page.substr(span, stop - span)))))
      return true;
  }

  int linkEnd = 0;
  if (ExtractElement(page, element, "/eBayISAPI.dll?ViewBids", "</a>", &linkEnd, 0, 1) == 0) {
    std::string quantity;
    std::string linkText =
        ElementFrom(element, "qty-test", "</span>", quantity) ? FirstTextOf(quantity) : FirstTextOf(element);
    if (StoreCount(item, ReadDigits(linkText))) return true;
    // When the link text holds no number, the next 200 bytes are searched instead, cut at the
    // first bid or sold word.
    std::string after = page.substr(static_cast<size_t>(linkEnd), kBidCountLookAhead);
    size_t stop = EarliestOf(after, {"bid", " bids", " sold", "<span>bid"}, 0);
    if (stop != std::string::npos && StoreCount(item, ReadDigits(TextWithoutTags(after.substr(0, stop)))))
      return true;
  }
  return false;
}

// Tries name sources in a fixed order inside the seller block and returns the first one that is
// not blank, without trimming it; ReadSeller trims and URL-decodes the result. The last resort
// searches the whole page for a '&seller=' parameter.
std::string SellerName(const std::string& page, const std::string& block) {
  std::string name, element;
  if (TextBetween(block, kMemberPageLink, "\"", name)) {
    size_t slash = name.find_first_of("/?");
    if (slash != std::string::npos) name.resize(slash);
    if (!Trimmed(name).empty()) return name;
  }
  if (ElementFrom(block, "class=\"mbg", "</span>", element) && !Trimmed(FirstTextOf(element)).empty())
    return FirstTextOf(element);
  if (TextBetween(block, "title=\"", "\"", name) && !Trimmed(name).empty()) return name;
  if (ElementFrom(block, "class=\"mbg-nw\"", "</span>", element) && !Trimmed(FirstTextOf(element)).empty())
    return FirstTextOf(element);
  struct Form {
    const char* start;
    const char* end;
  };
  static const Form kForms[] = {{"Seller:", "</a><img src"},
                                {"userid=", "&amp;"},
                                {"Seller:", ":feedback:"},
                                {"Seller information:", "</a><img src"}};
  for (const Form& form : kForms) {
    if (!TextBetween(block, form.start, form.end, element)) continue;
    // A match that holds markup is reduced to its first text; a plain match is used whole.
    name = Contains(element, "<") ? FirstTextOf(element + "<") : element;
    if (!Trimmed(name).empty()) return name;
  }
  if (TextBetween(page, "&seller=", "\",", name)) return name;
  return std::string();
}

bool StorePercent(CParsedItem& item, const std::string& text) {
  int hundredths = AmountToCents(ParseLeadingNumber(Trimmed(text).c_str()));
  // A result of zero or less is rejected, so an earlier SellerPositive value survives.
  if (hundredths <= 0) return false;
  item.SellerPositive = hundredths;
  return true;
}

// The percentage standing just before one of the "Positive feedback" labels:
// in an "s-gray" element, else in the text of the "<div " that holds it.
bool PercentBeforeLabel(const std::string& page, CParsedItem& item) {
  // Four spellings are tried in order. A label whose window yields no percentage does not stop the
  // next spelling from being tried.
  for (const char* label : {"&#160;Positive feedback", "&nbsp;Positive feedback", "&#160;Positive Feedback",
                            "&nbsp;Positive Feedback"}) {
    size_t at = page.find(label);
    if (at == std::string::npos) continue;
    // The window covers at most 200 bytes and ends just before the label. For example, a label at
    // 150 gives bytes 0 to 149.
    size_t start = at >= kFeedbackLookBack ? at - kFeedbackLookBack : 0;
    std::string window = page.substr(start, at - start);
    // rfind picks the gray element nearest the label, and ElementFrom is started there so an
    // earlier gray element is not read.
    size_t gray = window.rfind("class=\"s-gray");
    std::string element;
    if (gray != std::string::npos && ElementFrom(window, "class=\"s-gray", "</span>", element, gray) &&
        StorePercent(item, FirstTextOf(element)))
      return true;
    // Otherwise the tag-stripped text after the last div opening in the window is read.
    size_t div = window.rfind("<div ");
    if (div != std::string::npos) {
      size_t close = window.find('>', div);
      if (close != std::string::npos && StorePercent(item, TextWithoutTags(window.substr(close + 1))))
        return true;
    }
  }
  return false;
}
}  // namespace

// BidCountChanged is set even when the new count equals the stored one.
void StoreBidCount(CParsedItem& item, int count) {
  if (count < 0) return;
  item.BidCount = count;
  item.BidCountChanged = 1;
}

// Example: 'More than 1,234 available' loses ' available', then 'More than' (setting more), then
// spaces and commas, which leaves '1234'. That gives Quantity 1234 and MoreAvailable 1.
bool ReadQuantityText(std::string text, const std::string& page, CParsedItem& item) {
  RemoveAll(text, " available");
  for (const char* gone : {"<nobr>", "lots", "|", "/"}) RemoveAll(text, gone);
  int more = 0;
  if (Contains(text, "More than")) {
    RemoveAll(text, "More than");
    more = 1;
  }
  RemoveAll(text, " ");
  RemoveAll(text, ",");
  TrimPageText(text);
  // With nothing left, the page must hold 'More than 10 available' for the read to count; that
  // phrase gives Quantity 10 and MoreAvailable 1.
  if (text.empty()) {
    if (!Contains(page, "More than 10 available")) return false;
    item.Quantity = 10;
    item.MoreAvailable = 1;
    return true;
  }
  // Leftover non-digits, for example '3 of 5' becoming '3of5', reject the text and leave both
  // fields unchanged.
  if (!IsAllDigits(text)) return false;
  item.Quantity = ReadDigits(text);
  item.MoreAvailable = more;
  return true;
}

// The qtySubTxt span is preferred; the mqtyDiv one is used only when qtySubTxt is missing.
void ReadQuantity(const std::string& page, CParsedItem& item) {
  std::string element;
  if (!ElementFrom(page, "qtySubTxt", "</span>", element) &&
      !ElementFrom(page, "mqtyDiv", "</span>", element))
    return;
  ReadQuantityText(FirstTextOf(element), page, item);
}

// For example, link text '12 sold' becomes 12. Any other wording leaves SoldCount unchanged.
void ReadSoldCount(const std::string& page, CParsedItem& item) {
  std::string element;
  if (!ElementFrom(page, "dll?ViewBidsLogin", "</a>", element)) return;
  std::string text = FirstTextOf(element);
  RemoveAll(text, "sold");
  TrimPageText(text);
  if (IsAllDigits(text)) item.SoldCount = ReadDigits(text);
}

void ReadBidCount(const std::string& page, CParsedItem& item) {
  // The older forms run only when the vi-is-bid box is missing or holds no count. In that case the
  // box may still have set HistoryKind.
  if (!ReadBidBox(page, item)) ReadBidCountForms(page, item);
}

void ReadSeller(const std::string& page, CParsedItem& item) {
  std::string block;
  // Without a seller content block the whole page is searched, so the looser name forms may match
  // anywhere on it.
  if (!ElementFrom(page, "class=\"si-content\">", "</div>", block)) block = page;
  std::string name = Trimmed(SellerName(page, block));
  if (!name.empty()) item.Seller = UrlDecode(name);
  // The top-rated mark is cleared when absent, unlike the name, which keeps its old value when
  // nothing is found.
  item.TopRatedSeller = Contains(block, "topratedsellers/index.html\">") ? 1 : 0;
  // Must run after the name is stored, because the feedback link is built from item.Seller.
  ReadSellerFeedback(page, item);
  ReadPositiveFeedback(page, item);
}

void ReadSellerFeedback(const std::string& page, CParsedItem& item) {
  std::string score, element;
  // The link is built from the stored, decoded name. With an empty name this form is skipped.
  std::string link = "eBayISAPI.dll?ViewFeedback&amp;userid=" + item.Seller;
  if (!item.Seller.empty() && ElementFrom(page, link.c_str(), "</a>", element)) score = FirstTextOf(element);
  // Each label is tried only while no score has been found. The first label drops its leading
  // letter, so it matches either capitalisation.
  for (const char* after : {"eedback Score Of</b> ", ">Feedback Score Of</b> ", ">Feedback score of</b> "})
    if (score.empty()) TextBetween(page, after, "<", score);
  if (score.empty() && ElementFrom(page, "title=\"Feedback Score:", "</a>", element))
    score = FirstTextOf(element);
  RemoveAll(score, "&#160;");
  RemoveAll(score, "&nbsp;");
  int value = ReadDigits(score);
  // A score of zero or no number keeps the earlier SellerFeedback.
  if (value > 0) item.SellerFeedback = value;
}

void ReadPositiveFeedback(const std::string& page, CParsedItem& item) {
  std::string text, element;
  // Tries three forms in order: the text after a 'Positive feedback:' label, then a gray span
  // inside the s-details block, then the search before the feedback labels.
  if (TextBetween(page, "Positive feedback:", "<span><a", text) && StorePercent(item, TextWithoutTags(text)))
    return;
  std::string details;
  if (ElementFrom(page, "class=\"s-details\">", "</div>", details) &&
      ElementFrom(details, "class=\"s-gray\"", "</span>", element) &&
      StorePercent(item, FirstTextOf(element)))
    return;
  PercentBeforeLabel(page, item);
}

void ReadLocation(const std::string& page, CParsedItem& item) {
  std::string text;
  // Only the first label found in this list is used. The value comes from whichever of the next td
  // or div elements opens first after the label's end.
  for (const char* label : {"class=\"titlePurchase\">Item location:", "\">Item location:",
                            "\">Item Location:", "Item location:</div>", "Item Location:</div>"}) {
    size_t at = page.find(label);
    if (at == std::string::npos) continue;
    size_t from = at + std::string(label).size();
    std::string td, div;
    bool haveTd = ElementFrom(page, "<td", "</td>", td, from);
    bool haveDiv = ElementFrom(page, "<div", "</div>", div, from);
    // Example: with the label ending at 500, '<td' at 520 and '<div' at 510, the div text is used.
    // A missing td with a div present also takes the div.
    if (haveTd && (!haveDiv || page.find("<td", from) < page.find("<div", from)))
      text = FirstTextOf(td);
    else if (haveDiv)
      text = FirstTextOf(div);
    break;
  }
  std::string element;
  // These fallback forms run only when the labelled forms gave blank text.
  if (Trimmed(text).empty() && ElementFrom(page, "class=\"sh-DlvryDtl\">Item location: ", "</div>", element))
    text = FirstTextOf(element);
  if (Trimmed(text).empty() && ElementFrom(page, "class=\"sh-loc\"", "</div>", element))
    text = FirstTextOf(element);
  // Label words carried into the text are removed before storing. A blank result leaves Location
  // unchanged.
  RemoveAll(text, "Item location: ");
  RemoveAll(text, "Item Location: ");
  TrimPageText(text);
  if (!text.empty()) item.Location = text;
}

void ReadShipsTo(const std::string& page, CParsedItem& item) {
  std::string text;
  // As in ReadLocation, only the first label found is used. Here the td is searched from the
  // label's start rather than its end, and div elements are not considered.
  for (const char* label : {"class=\"titlePurchase\">Ships to:", "class=\"titlePurchase\">Post to:",
                            "class=\"titlePurchase\">Posts to:", "\">Ships to:", "\">Posts to:"}) {
    size_t at = page.find(label);
    if (at == std::string::npos) continue;
    std::string td;
    if (ElementFrom(page, "<td", "</td>", td, at)) text = FirstTextOf(td);
    break;
  }
  std::string element;
  if (Trimmed(text).empty() && TextBetween(page, ">Shipping to: ", "</div>", element))
    text = FirstTextOf("<x>" + element + "<");
  if (Trimmed(text).empty() && TextBetween(page, "class=\"sh-DlvryDtl\">Post to: ", "</div>", element)) {
    RemoveAll(element, "<span></span>");
    text = FirstTextOf("<x>" + element + "<");
  }
  if (Trimmed(text).empty() && OwnElement(page, "vi-shp-pdg-rt\"", element)) text = FirstTextOf(element);
  TrimPageText(text);
  if (!text.empty()) item.ShipsTo = text;
}

void ReadPicture(const std::string& page, CParsedItem& item) {
  std::string url, element;
  // Sources in order: the main picture container in two class forms, the og:image meta tag, a
  // script variable, the preview box image, and the JSON image data. The first non-empty URL wins.
  for (const char* marker : {"class=\"ic-m", "class=\"ic-w300 ic-m"})
    if (url.empty() && ElementFrom(page, marker, "</div>", element))
      TextBetween(element, "src=\"", "\"", url);
  std::string tag;
  // ExtractTagAround returns 0 when it found the tag.
  if (url.empty() && ExtractTagAround(page, tag, "property=\"og:image\"") == 0)
    TextBetween(tag, " content=\"", "\"", url);
  if (url.empty()) TextBetween(page, "var selfHostedIMAGEURL = '", "';var", url);
  if (url.empty() && ExtractTagAround(page, tag, "ItemPreviewBox_img") == 0)
    TextBetween(tag, "src=\"", "\"", url);
  if (url.empty()) TextBetween(page, "imgData\":{\"src\":\"", "\",\"", url);
  if (url.empty()) return;
  // Escaped ampersands are turned back into '&' so that the URL's query parameters stay separate.
  item.PictureUrl = ReplaceAll(url, "&amp;", "&");
}

void ReadPaymentFlags(const std::string& page, CParsedItem& item) {
  // Both flags are always written: set when any of their signs appear, cleared otherwise.
  item.ImmediatePayment = PageHoldsAny(page, {"immediatepayment-buyer.html\">immediate payment required</a>",
                                              "Immediate payment required for this item"})
                              ? 1
                              : 0;
  std::string element;
  // Acceptance is shown by any one of three signs: the logo path anywhere on the page, a payment
  // block that lists PayPal, or the account-required phrase.
  bool payPal =
      Contains(page, kPayPalPicturePath) ||
      (ElementFrom(page, "class=\"on_pay\">", "</div>", element) && Contains(element, ">PayPal<")) ||
      Contains(page, "PayPal account required");
  item.PayPalAccepted = payPal ? 1 : 0;
}
