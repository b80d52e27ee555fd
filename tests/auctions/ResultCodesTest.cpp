// Every result code's message and severity, as the event log, the grid and
// the alerts show them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "auctions/ResultCodes.h"
#include "base/SafeText.h"
#include "tests/support/TestDataRoot.h"

namespace {

// Checks the message text and severity that FormatResultMessage gives each result code, for one
// auction numbered 123456789 with a maximum bid of 1250 (shown as 12.50) and a quantity of 2. A
// table of cases drives the main test. Each call starts with severity set to kKept, so a row can
// show that its code leaves the severity alone. The other tests cover amounts the auction has
// learned, a return to the earlier message on success, a group limit that names its group,
// transport codes passed to an installed formatter, and the choice of bid verb by code.
constexpr int kKept = 99;  // the severity a row leaves unchanged

// One row: the code passed in, the severity expected after the call, and the text that is both
// returned and stored in ResultText.
struct MessageCase {
  int code;
  int severity;
  const char* text;
};

// The 4xx and 5xx rows come in pairs whose text differs only in the verb. Codes with no entry get
// severity 4 and the "Uknown error N" text, spelled as shown; 259, 275 and 282 keep whatever
// severity the caller passed.
const MessageCase kCases[] = {
    {201, 2, "System determine error  123456789 : 201"},
    {202, 2, "System determine error  123456789 : 202"},
    {203, 2, "System determine error  123456789 : 203"},
    {206, 2, "System determine error  123456789 : 206"},
    {207, 2, "System determine error  123456789 : 207"},
    {209, 2, "System determine error  123456789 : 209"},
    {211, 2, "System determine error  123456789 : 211"},
    {212, 2, "System determine error  123456789 : 212"},
    {204, 2, "Parser error  123456789 : 204"},
    {205, 2, "Parser error  123456789 : 205"},
    {208, 1, "eBay login on 123456789 FAILED"},
    {217, 1, "Won auction 123456789"},
    {218, 1, "Outbid auction 123456789"},
    {219, 2, "Page Not Responding for 123456789: try to access the feature again"},
    {220, 2, "#123456789 Auction number incorrect, or item removed from eBay"},
    {259, kKept, "Conditional bid cancelled - condition not met"},
    {260, 1, "eBay login on 123456789 FAILED, eBay requested CAPTCHA on login"},
    {261, 1, "Refresh bid history on 123456789 FAILED (261 eBay login)"},
    {262, 2, "#123456789 eBay live Auction"},
    {263, 2, "Communication error for 123456789: eBay returned system connection error"},
    {265, 2, "No access to Mature Audience auction 123456789 (non-US id)"},
    {266, 2, "Parser bid history error  123456789 : 266"},
    {268, 1, "Refresh on 123456789 FAILED (Identity Assurance - Place Your Credit Card on File)"},
    {269, 1,
     "Refresh on 123456789 FAILED (eBay Error: technical difficulties, unable to complete request at this "
     "time)"},
    {270, 2, "#123456789 - listing ended early by seller"},
    {275, kKept, "Access to this eBay item is blocked due to legal restrictions in some countries"},
    {279, 1, "Bid history, eBay requested CAPTCHA on login"},
    {282, kKept, "Unknown high bidder, conditional bid logic may run into issues."},
    {285, 1, "eBay login on 123456789 FAILED, eBay requested PIN on login"},
    {410, 1, "Prepare bid on 123456789 for 12.50 FAILED: bid below asking price"},
    {510, 1, "Bid on 123456789 for 12.50 FAILED: bid below asking price"},
    {411, 1, "Prepare bid on 123456789 for 12.50 FAILED: Your bid must be below the Buy It Now price"},
    {511, 1, "Bid on 123456789 for 12.50 FAILED: Your bid must be below the Buy It Now price"},
    {420, 1, "Prepare bid on 123456789 FAILED: Bad quantity '2'"},
    {520, 1, "Bid on 123456789 FAILED: Bad quantity '2'"},
    {430, 1, "Prepare bid on 123456789 FAILED: Auction already ended"},
    {530, 1, "Bid on 123456789 FAILED: Auction already ended"},
    {440, 1, "Prepare bid on 123456789 FAILED: Need pre-approval"},
    {540, 1, "Bid on 123456789 FAILED: Need pre-approval"},
    {441, 1, "Prepare bid on 123456789 FAILED: Transaction Blocked.Cannot bid on this kind of item."},
    {541, 1, "Bid on 123456789 FAILED: Transaction Blocked.Cannot bid on this kind of item."},
    {442, 1,
     "Prepare bid error 123456789 : You are registered in a country to which the seller doesn't ship. Bid "
     "disallowed by eBay."},
    {542, 1,
     "Bid error 123456789 : You are registered in a country to which the seller doesn't ship. Bid disallowed "
     "by eBay."},
    {443, 1, "eBay login error to Prepare bid on 123456789"},
    {543, 1, "eBay login error to Bid on 123456789"},
    {444, 1, "Prepare bid on 123456789 FAILED: Attention buyer ."},
    {544, 1, "Bid on 123456789 FAILED: Attention buyer ."},
    {445, 1,
     "Prepare bid error 123456789 : You either don't have a PayPal account or your PayPal account is not "
     "linked to your eBay account."},
    {545, 1,
     "Bid error 123456789 : You either don't have a PayPal account or your PayPal account is not linked to "
     "your eBay account."},
    {446, 1,
     "Prepare bid on 123456789 : This eBay seller has set buyer requirements that you do not meet, unable to "
     "bid."},
    {546, 1,
     "Bid on 123456789 : This eBay seller has set buyer requirements that you do not meet, unable to bid."},
    {447, 1, "Prepare bid error 123456789 : You have been blocked by CA Parental Controls."},
    {547, 1, "Bid error 123456789 : You have been blocked by CA Parental Controls."},
    {448, 1, "Prepare bid error 123456789 : Seller requires immediate payment for this item with PayPal."},
    {548, 1, "Bid error 123456789 : Seller requires immediate payment for this item with PayPal."},
    {449, 1,
     "Prepare bid on 123456789 FAILED: eBay Activity Limit reached - verify your eBay user account or talk "
     "to "
     "an eBay rep to increase your buying activity limits."},
    {549, 1,
     "Bid on 123456789 FAILED: eBay Activity Limit reached - verify your eBay user account or talk to an "
     "eBay "
     "rep to increase your buying activity limits."},
    {450, 1, "Prepare bid on 123456789 FAILED: eBay -> Sorry, we are experiencing a technical problem"},
    {550, 1, "Bid on 123456789 FAILED: eBay -> Sorry, we are experiencing a technical problem"},
    {451, 1, "Prepare bid on 123456789 FAILED: Seller not accepting your bid"},
    {551, 1, "Bid on 123456789 FAILED: Seller not accepting your bid"},
    {480, 1, "Prepare bid on 123456789 : Unrecognized auction status "},
    {580, 1, "Bid on 123456789 : Unrecognized auction status "},
    {490, 1, "Possible eBay login error to Prepare bid on 123456789 (parser)"},
    {590, 1, "Possible eBay login error to Bid on 123456789 (parser)"},
    {500, 1, "Bid on 123456789 SUCCEEDED: You are the high bidder"},
    {560, 1, "Bid on 123456789 LOST: you've been outbid"},
    {561, 1, "Bid on 123456789 FAILED: Invalid username or password!"},
    {563, 1, "Bid on 123456789 LOST: you didn't win this item"},
    // Codes outside the table.
    {210, 4, "Uknown error 210"},
    {213, 4, "Uknown error 213"},
    {214, 4, "Uknown error 214"},
    {215, 4, "Uknown error 215"},
    {562, 4, "Uknown error 562"},
    {452, 4, "Uknown error 452"},
    {7000, 4, "Uknown error 7000"},
    {8000, 4, "Uknown error 8000"},
    {-5, 4, "Uknown error -5"},
};

class ResultCodesTest : public ::testing::Test {
protected:
  // Runs before SetUp for every test of this fixture.
  ResultCodesTest() { UseTestDataRoot(); }
  void SetUp() override {
    // The item number appears in almost every expected text. MaxBid 1250 prints as "for 12.50" in
    // codes 410, 510, 411 and 511. BidQuantity 2 prints as "Bad quantity '2'" in codes 420 and
    // 520.
    CopyItemText(auction.ItemNumber, "123456789");
    auction.MaxBid = 1250;
    auction.BidQuantity = 2;
  }
  void TearDown() override {
    // Clears the formatter installed by TransportCodesTakeTheTransportText, so code 7001 yields
    // empty text again in later tests. RemoveAll drops the group added by GroupLimitNamesTheGroup.
    SetTransportErrorFormatter(nullptr);
    GetBidGroupList().RemoveAll();
  }
  // One item is shared by all rows of the table, and each call overwrites its ResultText, so a row
  // passes only if its own call set that text.
  CAuctionItem auction;
};

TEST_F(ResultCodesTest, EveryCodesTextAndSeverity) {
  for (const MessageCase& c : kCases) {
    // Reset on each row; otherwise a code that keeps the severity would show the previous row's
    // value.
    int severity = kKept;
    const char* text = FormatResultMessage(&auction, &severity, c.code);
    EXPECT_STREQ(text, c.text) << c.code;
    EXPECT_EQ(severity, c.severity) << c.code;
    // The returned text must also be left on the auction, which is where a later code 0 takes its
    // text from.
    EXPECT_EQ(auction.ResultText, c.text) << c.code;
  }
}

TEST_F(ResultCodesTest, AmountsFromEbayAreNamedWhenKnown) {
  // With these amounts known, code 410 appends "of 13.00" (1300) and code 511 appends "of 12.00"
  // (1200). The table rows for the same codes have no amounts and end without them.
  auction.PreparedAmount = 1300;
  auction.BuyItNowPrice = 1200;
  // A null severity pointer is accepted; only the text is checked here.
  EXPECT_STREQ(FormatResultMessage(&auction, nullptr, 410),
               "Prepare bid on 123456789 for 12.50 FAILED: bid below minimum asking price of 13.00");
  EXPECT_STREQ(FormatResultMessage(&auction, nullptr, 511),
               "Bid on 123456789 for 12.50 FAILED: Your bid must be below the Buy It Now price of 12.00");
}

TEST_F(ResultCodesTest, SuccessGivesThePreviousMessage) {
  int severity = kKept;
  // Code 0 on an auction with no earlier message gives empty text and sets the severity to 0.
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 0), "");
  EXPECT_EQ(severity, 0);
  // Stores "Won auction" so the next code-0 call has a previous message to return.
  FormatResultMessage(&auction, nullptr, 217);
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 0), "Won auction 123456789");
  // Clears LastResult and sets a sticky error. With a second argument of 0, GetResultMessage still
  // returns the previous message; with 1, it returns code 220's text.
  auction.LastResult = 0;
  auction.StickyError = 220;
  EXPECT_STREQ(auction.GetResultMessage(&severity, 0), "Won auction 123456789");
  EXPECT_STREQ(auction.GetResultMessage(&severity, 1),
               "#123456789 Auction number incorrect, or item removed from eBay");
}

TEST_F(ResultCodesTest, GroupLimitNamesTheGroup) {
  // Code 216 has no table row; its text takes the name of the auction's group, here "Lenses",
  // inside the parentheses.
  CBidGroup* group = GetBidGroupList().AddGroup();
  group->Name = "Lenses";
  auction.GroupId = group->GroupId;
  EXPECT_STREQ(FormatResultMessage(&auction, nullptr, 216),
               "Cancelling pending bid: group (Lenses) winning limit reached.");
  // Pointing to an id one past the added group gives empty parentheses, and the severity passed in
  // stays kKept.
  auction.GroupId = group->GroupId + 1;  // the group was deleted
  int severity = kKept;
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 216),
               "Cancelling pending bid: group () winning limit reached.");
  EXPECT_EQ(severity, kKept);
}

TEST_F(ResultCodesTest, TransportCodesTakeTheTransportText) {
  int severity = kKept;
  // With no formatter installed, a code above 7000 gives empty text and severity 4.
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 7001), "");
  EXPECT_EQ(severity, 4);
  // The formatter gets the code, a buffer and its size. Writing code - 7000 turns 7001 into 1 and
  // 7999 into 999.
  SetTransportErrorFormatter([](int code, char* buffer, int size) {
    SafeFormat(buffer, static_cast<size_t>(size), "Comunication error text %d", code - 7000);
  });
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 7001), "Comunication error text 1");
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 7999), "Comunication error text 999");
  // 7000 itself does not reach the formatter; it gets the unknown-code text, matching the table
  // row for 7000.
  EXPECT_STREQ(FormatResultMessage(&auction, &severity, 7000), "Uknown error 7000");
}

TEST(BidVerbTest, PreBidBelowFiveHundred) {
  // 499 and 500 bracket the boundary: codes below 500 use "Prepare bid", and codes from 500 up use
  // "Bid".
  EXPECT_STREQ(GetBidVerb(499), "Prepare bid");
  EXPECT_STREQ(GetBidVerb(500), "Bid");
  EXPECT_STREQ(GetBidVerb(590), "Bid");
}

}  // namespace
