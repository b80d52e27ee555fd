/*
 * Reads eBay's status banner and ended notices from a page. ReadItemStatusBanner takes the first
 * banner form found, lowercases it and gives the kBidResult value of the first known text it
 * holds. StatusToBidResult folds those values into four bid result codes. IsItemEnded checks the
 * first status box found for an ended text.
 */
#include "engine/pages/ItemStatus.h"

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"

namespace {
struct ElementForm {
  const char* marker;
  const char* endTag;
};

// The first element found among the forms, tags included; false when none.
bool FirstElement(const std::string& page, std::initializer_list<ElementForm> forms, std::string& out) {
  for (const ElementForm& form : forms) {
    int end = 0;
    // Forms are tried in list order, each searched from the start of the page, so an earlier form
    // wins even when a later one stands earlier on the page.
    if (ExtractElement(page, out, form.marker, form.endTag, &end, 0, 1) == 0) return true;
  }
  return false;
}

struct TextCode {
  const char* text;
  int code;
};
}  // namespace

int ReadItemStatusBanner(const std::string& page) {
  std::string banner;
  if (!FirstElement(page,
                    {{"id=\"v4-1-msg\"", "</div>"},
                     {"id=\"vi-container", "</div>"},
                     {"class=\"vi-tm-pbt10", "</div>"},
                     {"class=\"msgTextAlign", "</span>"}},
                    banner))
    return 0;
  // The banner is lowercased so that the table, whose texts are all lowercase, matches banners in
  // any case.
  banner = ToLower(banner);
  // The first entry in table order that the banner holds decides: a banner holding both "you
  // didn't win this auction." and "idding has ended on this" gives kBidResultNotWon.
  static const TextCode kTexts[] = {
      {"you're the highest bidder", kBidResultLeading},
      {"you bought this item", kBidResultLeading},
      {"has turned down your offer of", kBidResultOfferDeclined},
      {"you've been outbid.", kBidResultOutbid},
      {"ou won this auction.", kBidResultWon},
      {"you didn't win this auction.", kBidResultNotWon},
      {"you didn't win this item", kBidResultNotWon},
      // The item was not sold: its high bidder did not win it.
      {"you are the high bidder on this item, but the reserve was not met", kBidResultNotWon},
      {"accepted your offer of", kBidResultWon},
      {"idding has ended on this", kBidResultEnded},
      {"this buy it now listing has ended", kBidResultEnded},
      {"this listing was ended by the seller", kBidResultEnded},
  };
  for (const TextCode& t : kTexts)
    if (Contains(banner, t.text)) return t.code;
  return 0;
}

int StatusToBidResult(const std::string& page) {
  // A page without a banner, or with no known text in it, reads 0 and so gives 580.
  switch (ReadItemStatusBanner(page)) {
    case 33:
    case 65:
    case 129: return 500;
    case 258:
    case 514:
    case 2050: return 510;
    case 1026: return 563;
    default: return 580;
  }
}

int FindEndedText(const std::string& text) {
  static const char* const kTexts[] = {"tem has ended",
                                       "his listing has ended",
                                       "his listing was ended",
                                       "This Buy It Now listing has ended",
                                       "Bidding has ended for this item",
                                       "Bidding has ended on this item",
                                       "you didn't win the item.",
                                       "You won the item",
                                       "pics/viewitem/imgEndedCvi_96x96.png",
                                       "class=\"vi-end-lb\" alt=\"Item Ended\""};
  // Texts are matched with their case as listed, and the one first in the list wins, so the
  // position returned is not always the earliest ended text.
  for (const char* t : kTexts) {
    size_t at = text.find(t);
    if (at != std::string::npos) return static_cast<int>(at);
  }
  return -1;
}

bool IsItemEnded(const std::string& page) {
  std::string box;
  if (!FirstElement(
          page,
          {{"id=\"blueStripComp", "</div>"}, {"class=\"msg yellow", "</div>"}, {"class=\"msgPad", "</div>"}},
          box))
    return false;
  // Only the first box form found is read; a box of another form further down is not looked at.
  return FindEndedText(box) >= 0 || Contains(box, "ou can find more items just like it below");
}
