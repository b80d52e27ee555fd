/*
 * Turns the pages of a bid or a Buy It Now purchase into numeric result codes by looking for texts
 * that eBay places on them, and records the outcome on the CParsedItem. Each parser cleans the
 * page in place and returns early when the listing is gone. It then starts from a default code
 * (480 on review pages, 580 on result pages), lets the error span and sign-in checks override it,
 * and lets the first matching entry of an ordered rule list override that in turn. Review parsers
 * also gather the uiid, key and form fields that the commit request posts. Result parsers mark the
 * item as high bidder when it wins.
 */
#include "engine/pages/BidPages.h"

#include "engine/pages/FormCollector.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/ItemStatus.h"
#include "engine/pages/PageTextTools.h"
#include "site/MoneyText.h"
#include "auctions/ResultCodes.h"

namespace {
// In ParseBidResultPage, a result page longer than this always goes through ResultFallback, even
// when a rule already matched.
constexpr int kLongResultPage = 60000;
// Capacity of the stack buffer that Between copies one extracted value into; one more byte is
// reserved for the terminator.
constexpr int kFormValueSize = 1024;

// An entry of a classification list: a text (or, with text null, the buyer
// requirements test) and the code it gives on review pages; result pages
// give their own code.
struct Rule {
  // Null only for the entry that runs the buyer requirements test; its code is not used then.
  const char* text;
  int code;
};

// 442, 445 or 446 on review pages (add 100 on result pages); 0 when the page
// shows no buyer requirements.
int BuyerRequirements(const std::string& page) {
  // A page without the heading never gets a requirements code, even if the later texts appear. The
  // country refusal is tested before the payment account refusal, and any other requirements page
  // gets the generic 446.
  if (!Contains(page, "Buyer Requirements")) return 0;
  if (Contains(page, "You are registered in a country to which the seller doesn't ship.")) return 442;
  if (PageHoldsAny(page, {"You either don't have a PayPal account", "your PayPal account is not linked"}))
    return 445;
  return 446;
}

// The first rule whose text is on the page; a null text stands for the
// buyer requirements test, whose code is adjusted by `offset`. 0 when none.
int FirstRule(const std::string& page, std::initializer_list<Rule> rules, int offset) {
  // The order of the list is its priority. On a Buy It Now review page holding both "Buy It Now"
  // and "Problem with quantity", 400 wins because its entry comes first. A null entry that finds
  // no requirements lets the loop go on to the later entries.
  for (const Rule& rule : rules) {
    if (!rule.text) {
      int code = BuyerRequirements(page);
      // On a result page the offset is 100, so a country refusal of 442 is returned as 542.
      if (code) return code + offset;
    } else if (Contains(page, rule.text)) {
      return rule.code;
    }
  }
  return 0;
}

// Shared by all four parsers: review pages map each entry to 430, result pages to 530. Some texts
// drop their first letter so that one entry matches it in either letter case.
const char* const kEndedTexts[] = {"Cannot proceed", "Auction ended",         "item has ended",
                                   "Listing ended",  "his listing has ended", "Bidding has ended"};

// Whether an error span holds "Your maximum bid:".
bool ErrorSpanAsksMore(const std::string& page, bool matching) {
  // Visits the error spans one after another. Each search starts at the end of the previous span,
  // so every span is checked once.
  int position = 0;
  std::string span;
  for (;;) {
    int end = -1;
    int r = matching ? FindMatchingElement(page, span, "class=\"error\">", "</span>", &end, position, 1)
                     : ExtractElement(page, span, "class=\"error\">", "</span>", &end, position, 1);
    // Stops when no span is left, or when the extractor did not move past position; this is what
    // keeps the loop from running forever.
    if (r != 0 || end <= position) return false;
    if (Contains(span, "Your maximum bid:")) return true;
    position = end;
  }
}

// The "Attention Buyer" block; returns the code, changed or not.
int AttentionBuyer(const std::string& page, int code, int offset) {
  // The two tests run in this order. The verification text sets 449, then a fired filter form, or
  // a code already at 480 plus offset, turns it into 444, overriding the 449. For example, a
  // result page with code 580 and offset 100 leaves with 544.
  if (Contains(page, "ou can increase the activity limits on your account by verifying")) code = 449 + offset;
  if (Contains(page, "name=\"firedFilterId") || code == 480 + offset) code = 444 + offset;
  return code;
}

void Prepare(std::string& page) {
  // Every parser calls this first. The caller's string is changed, so it holds the cleaned text
  // afterwards.
  CleanPageText(page);
  RemoveLineBreaks(page);
}

// Buy It Now pages are recorded with the bid request type as well.
void StoreResult(CParsedItem& item, int code) {
  item.LastResult = code;
  item.LastRequestType = kRequestBid;
}

// Returns false when ExtractBetween reports failure, leaving out unchanged.
bool Between(const std::string& page, const char* start, const char* end, std::string& out) {
  char buffer[kFormValueSize + 1];
  if (ExtractBetween(page, buffer, start, end, sizeof buffer, nullptr, 0) != 0) return false;
  out = buffer;
  return true;
}

// The bid or purchase met the listing gone from the site: an answer about
// the listing, counted as the refresh counts its own "not found"; nothing
// was prepared or sent.
bool MetMissingListing(const std::string& page, CParsedItem& item) {
  // Returning here skips the rest of the parser, so BidSubmitted and the prepared values keep
  // their earlier contents.
  if (!PageSaysItemUnavailable(page, item.ItemNumber)) return false;
  item.NotFoundCount = item.NotFoundCount != 0 ? item.NotFoundCount + 1 : 1;
  StoreResult(item, kResultItemNotFound);
  return true;
}

// The result page's fall-backs: eBay's message box, the status banner, the
// ended notice.
int ResultFallback(const std::string& page) {
  // ClassifyBidErrorBox gives 410 or 480, so this yields 510 or 580. Only 580 goes on to the
  // status banner, and only a 580 still left after that is checked for an ended listing (530).
  int code = ClassifyBidErrorBox(page) + 100;
  if (code == 580) code = StatusToBidResult(page);
  if (code == 580 && IsItemEnded(page)) code = 530;
  return code;
}
}  // namespace

// Several texts drop their first letter so that both capitalisations match.
bool IsSignInRequiredPage(const std::string& page) {
  return PageHoldsAny(page, {"To continue, register or sign in",
                             "eBay members, sign in to save time for bidding, selling, and other activities",
                             "Your sign in information is not valid", "ign in or register to continue",
                             "ign in to your account", "<form name=\"SignInForm", "<form name=\"signInForm"});
}

// Tries the message box list item first, then the sml-cnt div. Only when both extractions fail
// does it return 480 without looking at any text.
int ClassifyBidErrorBox(const std::string& page) {
  std::string text;
  int end = 0;
  if (ExtractBetweenFrom(page, text, "class=\"smsgb pbdB", "</li>", &end, 0, 0, 0) != 0 &&
      ExtractElement(page, text, "class=\"sml-cnt", "</div>", &end, 0, 0) != 0)
    return 480;
  // For example, a box reading "Enter US $5.00 or more" gives 410.
  if ((Contains(text, "Enter") && Contains(text, "or more")) || Contains(text, "enter more than")) return 410;
  return 480;
}

// Only the first "(Enter" counts. substr clamps the 128-character window at the end of the page.
double ParseMinimumBidHint(const std::string& page) {
  size_t at = page.find("(Enter");
  if (at == std::string::npos) return 0;
  std::string window = page.substr(at, 128);
  std::string span, text;
  int end = 0;
  // The amount is the first text node of the first styled span in the window; 0 when there is no
  // such span.
  if (ExtractElement(window, span, "<span style", "</span>", &end, 0, 1) != 0) return 0;
  FirstTextNode(span, text);
  double amount = 0;
  ParseAmount(&amount, text.c_str());
  return amount;
}

// Order matters: error span, then sign-in, then the rules, then the Attention Buyer or error box
// step, then the form values. Each step may overwrite the code set by the one before it.
int ParseBuyItNowReviewPage(std::string& page, CParsedItem& item) {
  Prepare(page);
  if (MetMissingListing(page, item)) return kResultItemNotFound;
  int code = 480;
  if (ErrorSpanAsksMore(page, false)) code = 410;
  if (IsSignInRequiredPage(page)) code = 443;
  int found = FirstRule(page,
                        {{"Quantity - Quantity must be", 420},
                         {"Buy It Now", 400},
                         {"Review and Commit to Buy", 400},
                         {"Your bid must be lower than", 411},
                         {"maximum bid is above or equal to the", 411},
                         {"Problem with bid amount", 410},
                         {"Your bid must be at least", 410},
                         {"Problem with quantity", 420},
                         {kEndedTexts[0], 430},
                         {kEndedTexts[1], 430},
                         {kEndedTexts[2], 430},
                         {kEndedTexts[3], 430},
                         {kEndedTexts[4], 430},
                         {kEndedTexts[5], 430},
                         {"Pre-approval Required", 440},
                         {"Transaction Blocked", 441},
                         {"requires immediate payment for this", 448},
                         {"This seller has set buyer requirements for this item", 446},
                         {nullptr, 0},
                         {"You have been blocked by CA Parental Controls", 447},
                         {"Sorry, we are experiencing a technical problem", 450},
                         {"Seller not accepting your bid", 451}},
                        0);
  // Either of the two 400 rules marks the page as a ready review page, which then must carry a
  // uiid.
  bool recognised = found == 400;
  if (found) code = found;
  // The error box is consulted only without an Attention Buyer block, and only for a code still at
  // 480.
  if (Contains(page, "Attention Buyer"))
    code = AttentionBuyer(page, code, 0);
  else if (code == 480)
    code = ClassifyBidErrorBox(page);

  std::string uiid;
  bool formValuesMissing = false;
  if (recognised) {
    std::string tag;
    // Looks first in the tag around name="uiid", then for the upper-case VALUE form. If both fail
    // the code is 490 and form collection is skipped.
    bool gotUiid = ExtractTagAround(page, tag, "name=\"uiid") == 0 && Between(tag, "value=\"", "\"", uiid);
    if (!gotUiid) gotUiid = Between(page, "name=\"uiid\" VALUE=\"", "\">", uiid);
    if (!gotUiid) {
      code = 490;
      formValuesMissing = true;
    }
  }
  if (!formValuesMissing) {
    // An unknown page or a 411 may still hold a committable reviewbin form, whose uiid then
    // replaces the one found above.
    if (code == 480 || code == 411) {
      std::string address, body, formUiid;
      int position = 0;
      code = CollectFormFields("reviewbin", page, address, body, &position, "uiid", &formUiid);
      // A form without its uiid cannot be committed: the review page
      // lacks its form values.
      if (code == 0) code = formUiid.empty() ? 490 : 400;
      if (code == 400) uiid = formUiid;
    }
    // Only a code still at 480 after form collection is checked for an ended listing.
    if (code == 480 && IsItemEnded(page)) code = 430;
  }

  // Set whatever the code is; only the early not-found return skips it.
  item.BidSubmitted = 1;
  // The uiid is kept only for a ready page, because only then is the commit posted.
  if (code == 400) CopyToBuffer(item.PreparedUiid, sizeof item.PreparedUiid, uiid);
  StoreResult(item, code);
  return code;
}

int ParseBuyItNowResultPage(std::string& page, CParsedItem& item) {
  Prepare(page);
  if (MetMissingListing(page, item)) return kResultItemNotFound;
  int code = 580;
  // The error span gives 510 and sign-in gives 543 as starting points; any matching rule below
  // overrides both.
  if (ErrorSpanAsksMore(page, false)) code = 510;
  if (IsSignInRequiredPage(page)) code = 543;
  int found = FirstRule(page,
                        {{"are the current high bidder", 500},
                         {"You bought this item", 500},
                         {"you just bought this item", 500},
                         {"Thanks! Please pay for your item", 500},
                         {"currently one of the high bidders", 500},
                         {"you're currently the highest bidder", 500},
                         {"re currently the high bidder", 500},
                         {"outbid you", 560},
                         {"you were outbid at the last minute", 560},
                         {"ou have been outbid", 560},
                         {"Your bid must be lower than", 511},
                         {"maximum bid is above or equal to the", 511},
                         {"Problem with bid amount", 510},
                         {"Problem with quantity", 520},
                         {kEndedTexts[0], 530},
                         {kEndedTexts[1], 530},
                         {kEndedTexts[2], 530},
                         {kEndedTexts[3], 530},
                         {kEndedTexts[4], 530},
                         {kEndedTexts[5], 530},
                         {"or password invalid", 561},
                         {"password is not valid", 561},
                         {"requires immediate payment for this", 548},
                         {"This seller has set buyer requirements for this item", 546},
                         {nullptr, 0},
                         {"Transaction Blocked", 541},
                         {"<input value=\"Commit to Buy", 510},
                         {"ReturnUserEmail&amp;requested=", 560},
                         {"You have been blocked by CA Parental Controls", 547},
                         {"Sorry, we are experiencing a technical problem", 550},
                         {"Seller not accepting your bid", 551}},
                        100);
  if (found) code = found;
  // Only one of the three branches runs. "Previously purchased" gives 544 only when there is no
  // Attention Buyer block, and the fall-backs run only for a code still at 580.
  if (Contains(page, "Attention Buyer"))
    code = AttentionBuyer(page, code, 100);
  else if (Contains(page, "You have previously purchased this item"))
    code = 544;
  else if (code == 580)
    code = ResultFallback(page);

  StoreResult(item, code);
  // On a win the bidding user becomes the high bidder, and the whole bid quantity counts as
  // bought.
  if (code == 500) {
    item.IsHighBidder = 1;
    item.State = kStateHighBidder;
    item.HighBidder = item.BiddingUser();
    item.BoughtQuantity = item.BidQuantity;
  }
  // An answer we cannot read says nothing about who is high bidder: the
  // refresh that follows finds out.
  item.BuyItNowCommitted = 1;
  return code;
}

int ParseBidReviewPage(std::string& page, CParsedItem& item, int storeSignInResult) {
  Prepare(page);
  if (MetMissingListing(page, item)) return kResultItemNotFound;
  int code = 480;
  // Bid review pages search the error spans with the matching-element variant; the other three
  // parsers use ExtractElement.
  if (ErrorSpanAsksMore(page, true)) code = 410;
  if (IsSignInRequiredPage(page)) code = 443;
  // The hint is read only when the error span asked for more and the page is not a sign-in page.
  double hint = code == 410 ? ParseMinimumBidHint(page) : 0;

  // The presence of the key input alone marks the page as ready; the rule list is skipped.
  bool recognised = Contains(page, "name=\"key\"");
  if (recognised) {
    code = 400;
  } else if (!Contains(page, "Confirm that your bid is correct")) {
    int found = FirstRule(page,
                          {{"Your bid must be lower than", 411},
                           {"maximum bid is above or equal to the", 411},
                           {"Problem with bid amount", 410},
                           {"Your bid must be at least", 410},
                           {"Increase your maximum bid", 410},
                           {"Problem with quantity", 420},
                           {kEndedTexts[0], 430},
                           {kEndedTexts[1], 430},
                           {kEndedTexts[2], 430},
                           {kEndedTexts[3], 430},
                           {kEndedTexts[4], 430},
                           {kEndedTexts[5], 430},
                           {"Pre-approval Required", 440},
                           {"Transaction Blocked", 441},
                           {"This seller has set buyer requirements for this item", 446},
                           {nullptr, 0},
                           {"You have been blocked by CA Parental Controls", 447},
                           {"Sorry, we are experiencing a technical problem", 450},
                           {"Seller not accepting your bid", 451}},
                          0);
    if (found) code = found;
  }
  // Without an Attention Buyer block, "previously purchased" turns any code into 444, even 400.
  if (!Contains(page, "Attention Buyer")) {
    if (Contains(page, "You have previously purchased this item")) code = 444;
  } else {
    code = AttentionBuyer(page, code, 0);
  }

  std::string key, uiid, address, body;
  bool formValuesMissing = false;
  // Both the key and the uiid must be present; if either is missing the code is 490 and no form is
  // collected.
  if (recognised && (!Between(page, "name=\"key\" value=\"", "\">", key) ||
                     !Between(page, "name=\"uiid\" VALUE=\"", "\">", uiid))) {
    code = 490;
    formValuesMissing = true;
  }
  if (!formValuesMissing) {
    if (code == 480) code = ClassifyBidErrorBox(page);
    // Tries the forms in this order and keeps the first one collected. It counts as ready only
    // when its body carries maxbid=; otherwise the address and body are cleared so nothing
    // unusable is stored below.
    if (code == 480 || code == 411) {
      bool collected = false;
      for (const char* form : {"PlaceBid", "reviewbid", "reviewbin"}) {
        int position = 0;
        address.clear();
        body.clear();
        if (CollectFormFields(form, page, address, body, &position) == 0) {
          collected = true;
          break;
        }
      }
      if (collected && Contains(body, "maxbid=")) {
        code = 400;
      } else {
        address.clear();
        body.clear();
      }
    }
    if (code == 480 && IsItemEnded(page)) code = 430;
  }

  // The prepared values are written for every outcome; the address and body stay empty unless a
  // form with maxbid= was found.
  item.BidSubmitted = 1;
  item.PreparedResult = code;
  item.PreparedAmount = hint;
  item.PreparedFormUrl = address;
  item.PreparedPostData = body;
  // A ready page stores its key and uiid and clears the filter id; its 400 is not stored as the
  // last result.
  if (code == 400) {
    CopyToBuffer(item.PreparedKey, sizeof item.PreparedKey, key);
    CopyToBuffer(item.PreparedUiid, sizeof item.PreparedUiid, uiid);
    item.PreparedFilterId[0] = '\0';
  } else if (code != 443 || storeSignInResult) {
    StoreResult(item, code);
  }
  return code;
}

int ParseBidResultPage(std::string& page, CParsedItem& item) {
  Prepare(page);
  if (MetMissingListing(page, item)) return kResultItemNotFound;
  int code = 580;
  double hint = 0;
  // The hint is read only when an error span asks for a higher bid.
  if (ErrorSpanAsksMore(page, false)) {
    code = 510;
    hint = ParseMinimumBidHint(page);
  }
  if (IsSignInRequiredPage(page)) code = 543;
  int found = FirstRule(page,
                        {{"are the current high bidder", 500},
                         {"ou are the high bidder", 500},
                         {"ou're the first bidder", 500},
                         {"ou're currently the highest bidder", 500},
                         {"ou're the high bidder", 500},
                         {"ou won the item", 500},
                         {"currently one of the high bidders", 500},
                         {"re currently the high bidder", 500},
                         {"ou have been outbid on some items", 562},
                         {"outbid you", 560},
                         {"been outbid by another bidder", 560},
                         {"ou have been outbid", 560},
                         {"you were outbid at the last minute", 560},
                         {"ou've just been outbid", 560},
                         {"Your bid must be lower than", 511},
                         {"maximum bid is above or equal to the", 511},
                         {"Problem with bid amount", 510},
                         {"Your bid must be at least", 510},
                         {"Increase your maximum bid", 510},
                         {"Problem with quantity", 520},
                         {kEndedTexts[0], 530},
                         {kEndedTexts[1], 530},
                         {kEndedTexts[2], 530},
                         {kEndedTexts[3], 530},
                         {kEndedTexts[4], 530},
                         {kEndedTexts[5], 530},
                         {"or password invalid", 561},
                         {"password is not valid", 561},
                         {"Transaction Blocked", 541},
                         {"This seller has set buyer requirements for this item", 546},
                         {nullptr, 0},
                         {"ReturnUserEmail&amp;requested=", 560},
                         {"You have been blocked by CA Parental Controls", 547},
                         {"Sorry, we are experiencing a technical problem", 550},
                         {"Seller not accepting your bid", 551}},
                        100);
  if (found) code = found;
  if (Contains(page, "Attention Buyer")) code = AttentionBuyer(page, code, 100);
  // This replaces even a matched code. For example, a page over 60000 characters that matched
  // "outbid you" (560) ends with whatever ResultFallback reads from it.
  if (page.size() > kLongResultPage || code == 580) code = ResultFallback(page);

  StoreResult(item, code);
  // Overwrites any earlier prepared amount; it is 0 unless the error span asked for more.
  item.PreparedAmount = hint;
  // 562 (outbid on some items) still marks the item as high bidder, but only 500 sets the high
  // bidder's name.
  if (code == 500 || code == 562) {
    item.IsHighBidder = 1;
    item.State = kStateHighBidder;
  }
  if (code == 500) item.HighBidder = item.BiddingUser();
  return code;
}
