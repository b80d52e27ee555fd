// The one table of result codes: every request the engine runs for an
// auction ends in a code stored in the auction (LastResult); this turns a
// code into the message the event log, the grid and the alerts show, with its
// severity (0 success; 1 bid, sign-in and auction outcomes; 2 page, parser
// and system errors; 4 transport failures and unknown codes).
// Call under lock #1: the message is kept in the auction's ResultText.
#pragma once
#include <string>

class CAuctionItem;

enum ResultCode : int {
  kResultOk = 0,
  kResultSignInFailed = 208,
  kResultGroupLimitReached = 216,
  kResultWon = 217,
  kResultOutbid = 218,
  kResultItemNotFound = 220,
  kResultConditionNotMet = 259,
  kResultSignInVerification = 260,  // eBay asks for a verification code
  kResultSignInFormToPost = 278,    // the answer is a form to post on
  kResultSignInPin = 285,           // eBay asks for a PIN
  kResultUnknownHighBidder = 282,
  kResultBidBelowMinimum = 410,  // pre-bid codes; the bid itself adds 100
  kResultBidHighBidder = 500,
  kResultBidLostOutbid = 560,
  kResultBidBadLogin = 561,
  kResultBidLostNotWon = 563,
  kResultTransportBase = 7000,  // plus the transfer library's code
};

enum ResultSeverity : int {
  kSeveritySuccess = 0,
  kSeverityOutcome = 1,
  kSeverityError = 2,
  kSeverityTransport = 4,
};

// Formats the message of code for the auction into its ResultText and returns
// that text. Writes the severity (when severity is given) except for the
// codes that leave it unchanged (216, 259, 275, 282). Code 0 returns the
// auction's previous message unchanged. Unknown codes give "Uknown error %ld".
const char* FormatResultMessage(CAuctionItem* auction, int* severity, int code);

// "Prepare bid" for codes below 500, else "Bid".
const char* GetBidVerb(int code);

// Where the texts of transport failures (7001 to 7999) come from: the HTTP
// transport installs its formatter at start-up (any thread may call it).
// Without one those codes give an empty message.
using TransportErrorFormatter = void (*)(int code, char* buffer, int size);
void SetTransportErrorFormatter(TransportErrorFormatter formatter);
// The message of a transport failure (7001 to 7999) for work that belongs to
// no auction; empty for any other code, or without a formatter.
std::string FormatTransportFailure(int code);
