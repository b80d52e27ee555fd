// The bid and Buy It Now page classifiers, the status banner and the ended
// test: each text gives its code, the earlier of two texts wins, the
// fall-backs and the prepared form values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pages/BidPages.h"
#include "engine/pages/ItemStatus.h"
#include "tests/support/FakeSitePages.h"

namespace {
// One classifier expectation: the page text and the code it must produce.
struct Rule {
  const char* text;
  int code;
};

using Classifier = int (*)(std::string&, CParsedItem&);

// Adapts ParseBidReviewPage to the two-argument Classifier signature by fixing its third argument
// at 1, so CheckOrder can drive it like the other parsers.
int BidReview(std::string& page, CParsedItem& item) {
  return ParseBidReviewPage(page, item, 1);
}

// Each text alone gives its code; the text with every later one after it
// still gives its own code.
void CheckOrder(Classifier classify, const std::vector<Rule>& rules, const std::string& extra = "") {
  // For rule i, two pages are built: one holding only its text plus extra, and one holding the
  // texts of every rule from the last down to i, so rule i's text comes last. Getting rule i's
  // code from the second page shows that list order, not position on the page, decides which text
  // wins.
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(rules[i].text);
    CParsedItem item;
    // Each text sits in its own paragraph inside html, with extra appended after it so a
    // classifier that needs a form still finds one.
    std::string page = std::string("<html><p>") + rules[i].text + "</p>" + extra + "</html>";
    EXPECT_EQ(classify(page, item), rules[i].code);
    std::string both = "<html>";
    // The post-decrement in the condition runs j from the last index down to i. With three rules
    // and i = 0, the page holds texts 2, 1, 0 in that order.
    for (size_t j = rules.size(); j-- > i;) both += std::string("<p>") + rules[j].text + "</p>";
    both += extra + "</html>";
    // A fresh item for the second call keeps fields set by the first call from affecting it.
    CParsedItem second;
    EXPECT_EQ(classify(both, second), rules[i].code);
  }
}
}  // namespace

// Review-page texts in priority order: bid-amount problems before quantity, then ended-listing
// texts, approval and blocking. The buyer-requirement variants follow, with the specific ones
// ahead of the bare "Buyer Requirements". Parental control, technical problem and seller refusal
// come last.
TEST(BidPages, BidReviewTextsInOrder) {
  CheckOrder(BidReview,
             {{"Your bid must be lower than", 411},
              {"maximum bid is above or equal to the", 411},
              {"Problem with bid amount", 410},
              {"Your bid must be at least", 410},
              {"Increase your maximum bid", 410},
              {"Problem with quantity", 420},
              {"Cannot proceed", 430},
              {"Auction ended", 430},
              {"item has ended", 430},
              {"Listing ended", 430},
              {"his listing has ended", 430},
              {"Bidding has ended", 430},
              {"Pre-approval Required", 440},
              {"Transaction Blocked", 441},
              {"This seller has set buyer requirements for this item", 446},
              {"Buyer Requirements: You are registered in a country to which the seller doesn't ship.", 442},
              {"Buyer Requirements: You either don't have a PayPal account", 445},
              {"Buyer Requirements: your PayPal account is not linked", 445},
              {"Buyer Requirements", 446},
              {"You have been blocked by CA Parental Controls", 447},
              {"Sorry, we are experiencing a technical problem", 450},
              {"Seller not accepting your bid", 451}});
}

// The result page keeps the review page's error order but in the 5xx range, with the high-bidder
// texts first at 500. The outbid texts (562, 560) rank ahead of the bid-amount errors. Password
// failures give 561, and a "ReturnUserEmail" link gives 560.
TEST(BidPages, BidResultTextsInOrder) {
  CheckOrder(ParseBidResultPage,
             {{"are the current high bidder", 500},
              {"You are the high bidder", 500},
              {"You're the first bidder", 500},
              {"you're currently the highest bidder", 500},
              {"You're the high bidder", 500},
              {"You won the item", 500},
              {"currently one of the high bidders", 500},
              {"you're currently the high bidder", 500},
              {"You have been outbid on some items", 562},
              {"outbid you", 560},
              {"been outbid by another bidder", 560},
              {"You have been outbid", 560},
              {"you were outbid at the last minute", 560},
              {"You've just been outbid", 560},
              {"Your bid must be lower than", 511},
              {"maximum bid is above or equal to the", 511},
              {"Problem with bid amount", 510},
              {"Your bid must be at least", 510},
              {"Increase your maximum bid", 510},
              {"Problem with quantity", 520},
              {"Cannot proceed", 530},
              {"Auction ended", 530},
              {"item has ended", 530},
              {"Listing ended", 530},
              {"his listing has ended", 530},
              {"Bidding has ended", 530},
              {"User ID or password invalid", 561},
              {"password is not valid", 561},
              {"Transaction Blocked", 541},
              {"This seller has set buyer requirements for this item", 546},
              {"Buyer Requirements: You are registered in a country to which the seller doesn't ship.", 542},
              {"Buyer Requirements: You either don't have a PayPal account", 545},
              {"Buyer Requirements", 546},
              {"ReturnUserEmail&amp;requested=", 560},
              {"You have been blocked by CA Parental Controls", 547},
              {"Sorry, we are experiencing a technical problem", 550},
              {"Seller not accepting your bid", 551}});
}

// Buy It Now results put the purchase texts first at 500. "requires immediate payment" (548) ranks
// ahead of the buyer-requirement texts. A "Commit to Buy" button still on the page gives 510.
TEST(BidPages, BuyItNowResultTextsInOrder) {
  CheckOrder(ParseBuyItNowResultPage, {{"are the current high bidder", 500},
                                       {"You bought this item", 500},
                                       {"you just bought this item", 500},
                                       {"Thanks! Please pay for your item", 500},
                                       {"currently one of the high bidders", 500},
                                       {"you're currently the highest bidder", 500},
                                       {"you're currently the high bidder", 500},
                                       {"outbid you", 560},
                                       {"you were outbid at the last minute", 560},
                                       {"You have been outbid", 560},
                                       {"Your bid must be lower than", 511},
                                       {"maximum bid is above or equal to the", 511},
                                       {"Problem with bid amount", 510},
                                       {"Problem with quantity", 520},
                                       {"Cannot proceed", 530},
                                       {"Auction ended", 530},
                                       {"item has ended", 530},
                                       {"Listing ended", 530},
                                       {"his listing has ended", 530},
                                       {"Bidding has ended", 530},
                                       {"User ID or password invalid", 561},
                                       {"password is not valid", 561},
                                       {"requires immediate payment for this", 548},
                                       {"This seller has set buyer requirements for this item", 546},
                                       {"Buyer Requirements: your PayPal account is not linked", 545},
                                       {"Buyer Requirements", 546},
                                       {"Transaction Blocked", 541},
                                       {"<input value=\"Commit to Buy", 510},
                                       {"ReturnUserEmail&amp;requested=", 560},
                                       {"You have been blocked by CA Parental Controls", 547},
                                       {"Sorry, we are experiencing a technical problem", 550},
                                       {"Seller not accepting your bid", 551}});
}

TEST(BidPages, BuyItNowReviewTextsInOrder) {
  // Every code but a recognised review page; 411 goes on to the reviewbin
  // form, which this page carries with a uiid.
  const std::string form =
      "<form name=\"reviewbin\" action=\"/bin\"><input type=\"hidden\" name=\"uiid\" value=\"u1\"></form>";
  // Here "Quantity - Quantity must be" ranks first at 420, and the "must be lower than" texts give
  // 400 rather than the 411 of the bid review page.
  CheckOrder(ParseBuyItNowReviewPage,
             {{"Quantity - Quantity must be", 420},
              {"Your bid must be lower than", 400},
              {"maximum bid is above or equal to the", 400},
              {"Problem with bid amount", 410},
              {"Your bid must be at least", 410},
              {"Problem with quantity", 420},
              {"Cannot proceed", 430},
              {"Listing ended", 430},
              {"Pre-approval Required", 440},
              {"Transaction Blocked", 441},
              {"requires immediate payment for this", 448},
              {"This seller has set buyer requirements for this item", 446},
              {"Buyer Requirements: You are registered in a country to which the seller doesn't ship.", 442},
              {"Buyer Requirements", 446},
              {"You have been blocked by CA Parental Controls", 447},
              {"Sorry, we are experiencing a technical problem", 450},
              {"Seller not accepting your bid", 451}},
             form);
}

// Whatever the outcome, each case checks BidSubmitted 1, LastResult equal to the returned code,
// and LastRequestType kRequestBid. A recognised review gives 400 only when a uiid input is read,
// matched with either "value" or "VALUE", and 490 without one. A quantity error outranks the
// review text, an empty uiid in the reviewbin form also gives 490, and a sign-in prompt gives 443.
TEST(BidPages, BuyItNowReviewRecognisedNeedsItsUiid) {
  struct Case {
    const char* page;
    int code;
    const char* uiid;
  };
  const Case cases[] = {
      {"<p>Buy It Now</p><input type=\"hidden\" name=\"uiid\" value=\"abc\">", 400, "abc"},
      {"<p>Review and Commit to Buy</p><input name=\"uiid\" VALUE=\"xyz\">", 400, "xyz"},
      {"<p>Buy It Now</p>", 490, ""},
      {"<p>Quantity - Quantity must be 1</p><p>Buy It Now</p>", 420, ""},
      {"<p>Nothing known</p>", 205, ""},  // no reviewbin form to fall back on
      {"<p>Nothing</p><form name=\"reviewbin\" action=\"/b\"><input type=\"hidden\" name=\"uiid\" "
       "value=\"\"></form>",
       490, ""},
      {"<p>To continue, register or sign in</p>", 443, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::string page = c.page;
    CParsedItem item;
    EXPECT_EQ(ParseBuyItNowReviewPage(page, item), c.code);
    EXPECT_STREQ(item.PreparedUiid, c.uiid);
    EXPECT_EQ(item.BidSubmitted, 1);
    EXPECT_EQ(item.LastResult, c.code);
    EXPECT_EQ(item.LastRequestType, kRequestBid);
  }
}

// "Attention Buyer" outranks other errors. With a firedFilterId input, review gives 444 and result
// gives 544, even beside "Problem with bid amount". The activity-limits text gives 449 or 549, and
// a previous purchase gives 444 or 544. Each call gets its own copy of the page because the
// parsers take it by non-const reference.
TEST(BidPages, AttentionBuyerWinsOnBothKindsOfPage) {
  std::string review = "<p>Attention Buyer</p><input name=\"firedFilterId\"><p>Problem with bid amount</p>";
  std::string result = review;
  CParsedItem a, b;
  EXPECT_EQ(ParseBidReviewPage(review, a, 1), 444);
  EXPECT_EQ(ParseBidResultPage(result, b), 544);
  std::string limits =
      "<p>Attention Buyer</p><p>You can increase the activity limits on your account by verifying</p>";
  std::string limits2 = limits, limits3 = limits;
  CParsedItem c, d, e;
  EXPECT_EQ(ParseBidReviewPage(limits, c, 1), 449);
  EXPECT_EQ(ParseBidResultPage(limits2, d), 549);
  EXPECT_EQ(ParseBuyItNowResultPage(limits3, e), 549);
  std::string previously = "<p>You have previously purchased this item</p>";
  std::string previously2 = previously;
  CParsedItem f, g;
  EXPECT_EQ(ParseBidReviewPage(previously, f, 1), 444);
  EXPECT_EQ(ParseBuyItNowResultPage(previously2, g), 544);
}

// A ready review stores the key and uiid inputs and PreparedResult 400 but leaves LastResult at 0.
// A too-low bid gives 410 and keeps the page's minimum bid 12.50 in PreparedAmount.
TEST(BidPages, BidReviewKeepsFormValuesAndMinimumBid) {
  std::string page = LoadFixturePage("bid_review_ready.html");
  CParsedItem item;
  EXPECT_EQ(ParseBidReviewPage(page, item, 1), 400);
  EXPECT_STREQ(item.PreparedKey, "K123");
  EXPECT_STREQ(item.PreparedUiid, "U456");
  EXPECT_EQ(item.PreparedResult, 400);
  EXPECT_EQ(item.LastResult, 0);  // a ready review is not a result yet

  std::string low = LoadFixturePage("bid_review_too_low.html");
  CParsedItem lowItem;
  EXPECT_EQ(ParseBidReviewPage(low, lowItem, 1), 410);
  EXPECT_DOUBLE_EQ(lowItem.PreparedAmount, 12.50);
  EXPECT_EQ(lowItem.LastResult, 410);

  // A key input without a uiid is not a ready review and gives 490.
  std::string keyOnly = "<input name=\"key\" value=\"K\">";
  CParsedItem missing;
  EXPECT_EQ(ParseBidReviewPage(keyOnly, missing, 1), 490);

  // A review page holding a form gives its action as PreparedFormUrl and its fields as
  // PreparedPostData, each pair prefixed by '&'.
  std::string form = LoadFixturePage("bid_review_form.html");
  CParsedItem formItem;
  EXPECT_EQ(ParseBidReviewPage(form, formItem, 1), 400);
  EXPECT_EQ(formItem.PreparedFormUrl, "/placebid");
  EXPECT_EQ(formItem.PreparedPostData, "&item=110011223344&maxbid=5.00");

  // With 0 as the third argument, a sign-in page returns 443 without overwriting the preset
  // LastResult 7.
  std::string signIn = "<p>Sign in to your account</p>";
  CParsedItem quiet;
  quiet.LastResult = 7;
  EXPECT_EQ(ParseBidReviewPage(signIn, quiet, 0), 443);
  EXPECT_EQ(quiet.LastResult, 7);
}

// Every case checks that LastResult equals the returned code. A 500 also names the own user as
// HighBidder with state kStateHighBidder; any other code leaves IsHighBidder 0.
TEST(BidPages, BidResultFallbacks) {
  struct Case {
    std::string page;
    int code;
  };
  std::string longPage = "<p>You are the high bidder</p>";
  // The 30-character text is padded with 59971 'x's to reach exactly 60001 characters, enough to
  // turn a text that would give 500 into 580.
  longPage += std::string(60001 - longPage.size(), 'x');
  // The fallbacks are read from the page's blocks when no listed text matches. A v4-1-msg banner
  // gives 500, an ended msgPad gives 530, an error box with a minimum gives 510, and "didn't win"
  // in vi-container gives 563. A page with none of these, empty included, gives 580.
  const Case cases[] = {
      {longPage, 580},  // too long to trust its texts
      {"<div id=\"v4-1-msg\">You're the highest bidder</div>", 500},
      {"<div class=\"msgPad\">This listing has ended.</div>", 530},
      {"<ul><li class=\"smsgb pbdB\">Enter US $3.00 or more</li></ul>", 510},
      {"<div id=\"vi-container\">You didn't win this auction.</div>", 563},
      {"<p>Nothing at all</p>", 580},
      {"", 580},
  };
  for (const Case& c : cases) {
    // Only the first 60 characters go into the trace, keeping the padded page out of failure
    // messages.
    SCOPED_TRACE(c.page.substr(0, 60));
    std::string page = c.page;
    CParsedItem item;
    item.EbayUser = "me";
    EXPECT_EQ(ParseBidResultPage(page, item), c.code);
    EXPECT_EQ(item.LastResult, c.code);
    if (c.code == 500) {
      EXPECT_EQ(item.HighBidder, "me");
      EXPECT_EQ(item.State, kStateHighBidder);
    } else {
      EXPECT_EQ(item.IsHighBidder, 0);  // an unreadable answer never claims the lead
    }
  }
}

// A page that says nothing, empty included, gives 580 and neither sets IsHighBidder nor copies
// DefaultUser into HighBidder.
TEST(BidPages, UnknownBuyItNowResultDoesNotClaimTheItem) {
  for (std::string page : {std::string("<p>Nothing at all</p>"), std::string()}) {
    CParsedItem item;
    item.DefaultUser = "buyer1";
    EXPECT_EQ(ParseBuyItNowResultPage(page, item), 580);
    EXPECT_EQ(item.IsHighBidder, 0);
    EXPECT_EQ(item.HighBidder, "");
  }
}

// A purchase result returns 500, copies DefaultUser into HighBidder and BidQuantity 2 into
// BoughtQuantity, and sets IsHighBidder and BuyItNowCommitted to 1.
TEST(BidPages, BuyItNowResultStoresThePurchase) {
  std::string page = LoadFixturePage("bin_result_bought.html");
  CParsedItem item;
  item.DefaultUser = "buyer1";
  item.BidQuantity = 2;
  EXPECT_EQ(ParseBuyItNowResultPage(page, item), 500);
  EXPECT_EQ(item.HighBidder, "buyer1");
  EXPECT_EQ(item.BoughtQuantity, 2);
  EXPECT_EQ(item.IsHighBidder, 1);
  EXPECT_EQ(item.BuyItNowCommitted, 1);
}

// Both error-box markups give 410 for "Please enter more than" and "Enter ... or more", and 480
// for other text or no box. ParseMinimumBidHint reads the amount only from a span after "(Enter";
// the same amount without the span gives 0.
TEST(BidPages, ErrorBoxAndHint) {
  EXPECT_EQ(ClassifyBidErrorBox("<li class=\"smsgb pbdB\">Please enter more than US $1</li>"), 410);
  EXPECT_EQ(ClassifyBidErrorBox("<div class=\"sml-cnt\">Enter 4.00 or more</div>"), 410);
  EXPECT_EQ(ClassifyBidErrorBox("<div class=\"sml-cnt\">Something else</div>"), 480);
  EXPECT_EQ(ClassifyBidErrorBox(""), 480);
  EXPECT_DOUBLE_EQ(ParseMinimumBidHint("x (Enter <span style=\"b\">US $12.50</span> or more)"), 12.50);
  EXPECT_DOUBLE_EQ(ParseMinimumBidHint("x (Enter US $12.50 or more)"), 0);
}

// Banner texts in priority order, each with the value ReadItemStatusBanner returns. Unlike
// CheckOrder, the later texts go in front of text i inside the same v4-1-msg div, separated by
// spaces.
TEST(ItemStatus, BannerTextsInOrder) {
  const Rule rules[] = {
      {"You're the highest bidder", 33},
      {"You bought this item", 33},
      {"The seller has turned down your offer of", 2050},
      {"You've been outbid.", 258},
      {"You won this auction.", 65},
      {"You didn't win this auction.", 1026},
      {"you didn't win this item", 1026},
      {"You are the high bidder on this item, but the reserve was not met", 1026},
      {"The seller accepted your offer of", 65},
      {"Bidding has ended on this", 4096},
      {"This Buy It Now listing has ended", 4096},
      {"This listing was ended by the seller", 4096},
  };
  const int n = sizeof rules / sizeof rules[0];
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(rules[i].text);
    std::string later;
    // j runs from the last rule down to i + 1, so for i = 0 with twelve rules, "later" holds texts
    // 11 down to 1.
    for (int j = n - 1; j > i; --j) later += std::string(rules[j].text) + " ";
    EXPECT_EQ(ReadItemStatusBanner(std::string("<div id=\"v4-1-msg\">") + rules[i].text + "</div>"),
              rules[i].code);
    EXPECT_EQ(ReadItemStatusBanner("<div id=\"v4-1-msg\">" + later + rules[i].text + "</div>"),
              rules[i].code);
  }
  // The banner is also read from a msgTextAlign span written in capitals, while a div with another
  // id gives 0. StatusToBidResult turns a banner into a bid result: lower-case "didn't win" in
  // vi-tm-pbt10 gives 563, outbid gives 510, and an empty page gives 580.
  EXPECT_EQ(ReadItemStatusBanner("<span class=\"msgTextAlign\">YOU DIDN'T WIN THIS AUCTION.</span>"), 1026);
  EXPECT_EQ(StatusToBidResult("<div class=\"vi-tm-pbt10\">you didn't win this auction.</div>"), 563);
  EXPECT_EQ(ReadItemStatusBanner("<div id=\"other\">You're the highest bidder</div>"), 0);
  EXPECT_EQ(StatusToBidResult("<div id=\"v4-1-msg\">You've been outbid.</div>"), 510);
  EXPECT_EQ(StatusToBidResult(""), 580);
}

// Each ended text counts only inside a "msg yellow" div; the same text in a plain div does not
// mark the item ended. FindEndedText returns 5 for this text and -1 when no ended text occurs.
TEST(ItemStatus, EndedTexts) {
  for (const char* text :
       {"Item has ended", "This listing has ended", "This listing was ended",
        "This Buy It Now listing has ended", "Bidding has ended for this item",
        "Bidding has ended on this item", "you didn't win the item.", "You won the item",
        "<img src=\"pics/viewitem/imgEndedCvi_96x96.png\">", "<b class=\"vi-end-lb\" alt=\"Item Ended\">",
        "You can find more items just like it below"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(IsItemEnded(std::string("<div class=\"msg yellow\">") + text + "</div>"));
    EXPECT_FALSE(IsItemEnded(std::string("<div class=\"plain\">") + text + "</div>"));
  }
  EXPECT_EQ(FindEndedText("abc item has ended"), 5);
  EXPECT_EQ(FindEndedText("nothing"), -1);
}
