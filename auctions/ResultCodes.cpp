/*
 * Turns an auction's result code into its message text and severity, and stores the text in the
 * auction's ResultText. Four kinds of code have handlers of their own: the below-minimum and Buy
 * It Now codes, the group limit, and the unknown bidder. Codes above the transport base and below
 * 8000 go to a formatter that the transport installs. All other codes are looked up in a table
 * whose rows give a severity, an argument pattern and a format. Bid codes found in IsBidStepCode
 * reuse the row of the pre-bid code 100 below.
 */
#include "auctions/ResultCodes.h"

#include "base/HookCensus.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "base/Money.h"
#include "base/SafeText.h"
#include "system/StringResource.h"

namespace {

// Installed by SetTransportErrorFormatter; while it is null, transport codes format as empty text.
TransportErrorFormatter g_transportFormatter = nullptr;

// Rows 259 and 275 carry this, so the caller's severity stays as it was for them.
constexpr int kUnchanged = -1;  // the row leaves the caller's severity alone

// What a row's format takes, in order.
enum class Args {
  None,      // the text alone
  Item,      // item number
  ItemCode,  // item number, code
  VerbItem,  // bid verb, item number
  Quantity,  // bid verb, item number, bid quantity
};

struct ResultRow {
  int code;
  int severity;
  Args args;
  const char* format;
};

// Codes of the pre-bid (410 to 490) share their row with the bid's own
// (code plus 100) and are looked up by the pre-bid code.
constexpr ResultRow kRows[] = {
    {201, 2, Args::ItemCode, "System determine error  %s : %d"},
    {202, 2, Args::ItemCode, "System determine error  %s : %d"},
    {203, 2, Args::ItemCode, "System determine error  %s : %d"},
    {206, 2, Args::ItemCode, "System determine error  %s : %d"},
    {207, 2, Args::ItemCode, "System determine error  %s : %d"},
    {209, 2, Args::ItemCode, "System determine error  %s : %d"},
    {211, 2, Args::ItemCode, "System determine error  %s : %d"},
    {212, 2, Args::ItemCode, "System determine error  %s : %d"},
    {204, 2, Args::ItemCode, "Parser error  %s : %d"},
    {205, 2, Args::ItemCode, "Parser error  %s : %d"},
    {208, 1, Args::Item, "eBay login on %s FAILED"},
    {217, 1, Args::Item, "Won auction %s"},
    {218, 1, Args::Item, "Outbid auction %s"},
    {219, 2, Args::Item, "Page Not Responding for %s: try to access the feature again"},
    {220, 2, Args::Item, "#%s Auction number incorrect, or item removed from eBay"},
    {259, kUnchanged, Args::None, "Conditional bid cancelled - condition not met"},
    {260, 1, Args::Item, "eBay login on %s FAILED, eBay requested CAPTCHA on login"},
    {261, 1, Args::ItemCode, "Refresh bid history on %s FAILED (%d eBay login)"},
    {262, 2, Args::Item, "#%s eBay live Auction"},
    {263, 2, Args::Item, "Communication error for %s: eBay returned system connection error"},
    {265, 2, Args::Item, "No access to Mature Audience auction %s (non-US id)"},
    {266, 2, Args::ItemCode, "Parser bid history error  %s : %d"},
    {268, 1, Args::Item, "Refresh on %s FAILED (Identity Assurance - Place Your Credit Card on File)"},
    {269, 1, Args::Item,
     "Refresh on %s FAILED (eBay Error: technical difficulties, unable to complete request at this time)"},
    {270, 2, Args::Item, "#%s - listing ended early by seller"},
    {275, kUnchanged, Args::None,
     "Access to this eBay item is blocked due to legal restrictions in some countries"},
    {279, 1, Args::None, "Bid history, eBay requested CAPTCHA on login"},
    {285, 1, Args::Item, "eBay login on %s FAILED, eBay requested PIN on login"},
    {420, 1, Args::Quantity, "%s on %s FAILED: Bad quantity '%d'"},
    {430, 1, Args::VerbItem, "%s on %s FAILED: Auction already ended"},
    {440, 1, Args::VerbItem, "%s on %s FAILED: Need pre-approval"},
    {441, 1, Args::VerbItem, "%s on %s FAILED: Transaction Blocked.Cannot bid on this kind of item."},
    {442, 1, Args::VerbItem,
     "%s error %s : You are registered in a country to which the seller doesn't ship. Bid disallowed by "
     "eBay."},
    {443, 1, Args::VerbItem, "eBay login error to %s on %s"},
    {444, 1, Args::VerbItem, "%s on %s FAILED: Attention buyer ."},
    {445, 1, Args::VerbItem,
     "%s error %s : You either don't have a PayPal account or your PayPal account is not linked to your "
     "eBay account."},
    {446, 1, Args::VerbItem,
     "%s on %s : This eBay seller has set buyer requirements that you do not meet, unable to bid."},
    {447, 1, Args::VerbItem, "%s error %s : You have been blocked by CA Parental Controls."},
    {448, 1, Args::VerbItem, "%s error %s : Seller requires immediate payment for this item with PayPal."},
    {449, 1, Args::VerbItem,
     "%s on %s FAILED: eBay Activity Limit reached - verify your eBay user account or talk to an eBay rep "
     "to increase your buying activity limits."},
    {450, 1, Args::VerbItem, "%s on %s FAILED: eBay -> Sorry, we are experiencing a technical problem"},
    {451, 1, Args::VerbItem, "%s on %s FAILED: Seller not accepting your bid"},
    {480, 1, Args::VerbItem, "%s on %s : Unrecognized auction status "},
    {490, 1, Args::VerbItem, "Possible eBay login error to %s on %s (parser)"},
    {500, 1, Args::Item, "Bid on %s SUCCEEDED: You are the high bidder"},
    {560, 1, Args::Item, "Bid on %s LOST: you've been outbid"},
    {561, 1, Args::Item, "Bid on %s FAILED: Invalid username or password!"},
    {563, 1, Args::Item, "Bid on %s LOST: you didn't win this item"},
};

// The bid codes 510 to 590 use the rows of their pre-bid code.
bool IsBidStepCode(int code) {
  // Only these codes shift to a pre-bid row; 500, 560, 561 and 563 have rows of their own.
  switch (code) {
    case 510:
    case 511:
    case 520:
    case 530:
    case 540:
    case 541:
    case 542:
    case 543:
    case 544:
    case 545:
    case 546:
    case 547:
    case 548:
    case 549:
    case 550:
    case 551:
    case 580:
    case 590: return true;
    default: return false;
  }
}

const ResultRow* FindRow(int code) {
  // For example, 540 becomes 440, the pre-approval row, and its verb stays "Bid".
  if (IsBidStepCode(code)) code -= 100;
  for (const ResultRow& row : kRows)
    if (row.code == code) return &row;
  return nullptr;
}

// A string-table text, or the built-in one when the table lacks it.
const char* ResourceText(unsigned int id, const char* builtIn) {
  const char* text = LoadStringResource(id);
  // An empty string from the table means the id is missing, and the built-in text is used.
  return text[0] != '\0' ? text : builtIn;
}

void FormatRow(const ResultRow& row, const CAuctionItem* auction, int code, char* text, size_t size) {
  const char* item = auction->ItemNumber;
  const char* verb = GetBidVerb(code);
  switch (row.args) {
    case Args::None: SafeFormat(text, size, "%s", row.format); break;
    case Args::Item: SafeFormat(text, size, row.format, item); break;
    case Args::ItemCode: SafeFormat(text, size, row.format, item, code); break;
    case Args::VerbItem: SafeFormat(text, size, row.format, verb, item); break;
    // Example: code 520 uses row 420 with verb "Bid", the item, and BidQuantity as the '%d'.
    case Args::Quantity: SafeFormat(text, size, row.format, verb, item, auction->BidQuantity); break;
  }
}

}  // namespace

const char* GetBidVerb(int code) {
  // Pre-bid codes below 500, such as 440, read "Prepare bid"; 500 and above read "Bid".
  return code < 500 ? "Prepare bid" : "Bid";
}

void SetTransportErrorFormatter(TransportErrorFormatter formatter) {
  g_transportFormatter = formatter;
}

std::string FormatTransportFailure(int code) {
  // Both bounds are exclusive: the base itself and 8000 give empty text, as does a missing
  // formatter.
  if (code <= kResultTransportBase || code >= 8000 || g_transportFormatter == nullptr) return {};
  char text[1024] = "";
  g_transportFormatter(code, text, static_cast<int>(sizeof(text)));
  // The last byte is forced to 0 in case the formatter fills the buffer without a terminator.
  text[sizeof(text) - 1] = '\0';
  return text;
}

const char* FormatResultMessage(CAuctionItem* auction, int* severity, int code) {
  if (code == kResultOk) {
    // Success keeps the text already stored and only sets the severity.
    if (severity != nullptr) *severity = kSeveritySuccess;
    return auction->ResultText.c_str();
  }
  char text[1024] = "";
  int level = kSeverityTransport;
  const char* verb = GetBidVerb(code);
  // MaxBid is held in cents; it is printed as an amount with two decimals.
  const double maxBid = CentsToAmount(auction->MaxBid);

  // Handled before the table, which has no rows for these codes: the text names the minimum only
  // when PreparedAmount is known.
  if (code == 410 || code == 510) {
    level = kSeverityOutcome;
    if (auction->PreparedAmount != 0)
      SafeFormat(text, sizeof(text), "%s on %s for %.2f FAILED: bid below minimum asking price of %.2f", verb,
                 auction->ItemNumber, maxBid, CentsToAmount(auction->PreparedAmount));
    else
      SafeFormat(text, sizeof(text), "%s on %s for %.2f FAILED: bid below asking price", verb,
                 auction->ItemNumber, maxBid);
  } else if (code == 411 || code == 511) {
    level = kSeverityOutcome;
    if (auction->BuyItNowPrice != 0)
      SafeFormat(text, sizeof(text),
                 "%s on %s for %.2f FAILED: Your bid must be below the Buy It Now price of %.2f", verb,
                 auction->ItemNumber, maxBid, CentsToAmount(auction->BuyItNowPrice));
    else
      SafeFormat(text, sizeof(text), "%s on %s for %.2f FAILED: Your bid must be below the Buy It Now price",
                 verb, auction->ItemNumber, maxBid);
  } else if (code == kResultGroupLimitReached) {
    level = kUnchanged;
    // Results are formatted for the windows, on the UI thread.
    const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(auction->GroupId);
    SafeFormat(text, sizeof(text),
               ResourceText(1088, "Cancelling pending bid: group (%s) winning limit reached."),
               group != nullptr ? group->Name.c_str() : "");
  } else if (code == kResultUnknownHighBidder) {
    level = kUnchanged;
    SafeFormat(text, sizeof(text), "%s",
               ResourceText(1233, "Unknown high bidder, conditional bid logic may run into issues."));
  } else if (code > kResultTransportBase && code < 8000) {
    SafeFormat(text, sizeof(text), "%s", FormatTransportFailure(code).c_str());
  } else if (const ResultRow* row = FindRow(code)) {
    // The table's severity applies unless the row carries kUnchanged.
    level = row->severity;
    FormatRow(*row, auction, code, text, sizeof(text));
  } else {
    SafeFormat(text, sizeof(text), "Uknown error %ld", static_cast<long>(code));
  }

  // A null severity pointer is allowed; kUnchanged leaves the caller's value untouched.
  if (severity != nullptr && level != kUnchanged) *severity = level;
  // The returned pointer belongs to ResultText and holds only until that string changes again.
  auction->ResultText = text;
  return auction->ResultText.c_str();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ResultCodes", [](CHookCensus& census) {
  // Reports the formatter variable as set by its owner, the HTTP transport.
  TW_HOOK_VAR(census, "ResultCodes", g_transportFormatter, LinkSource::kOwner,
              "the HTTP transport as libcurl is set up: the texts of its codes from 7000 up");
});
}  // namespace
