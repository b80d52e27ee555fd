// Request type codes, the priorities callers give them, and the classes the
// queue and the workers sort them into. Plain constants and pure functions;
// any thread.
//
// Callers pass one of these codes as a request's type. The class functions
// decide: which requests keep the engine in its bid mode (bid class), which
// ones the bid thread takes and wake it (bid thread), which ones count
// against a bid group's win limit (counted bids), and whose subject is an
// auction record.
#pragma once
#include <cstddef>

enum RequestType : int {
  kRequestClockSync = 701,          // GET_DATETIME; subject: the eBay clock
  kRequestRefresh = 702,            // GET_REFRESH_ITEM
  kRequestRefreshNew = 703,         // GET_REFRESH_ITEM of an auction just added or loaded
  kRequestPicture = 707,            // GET_ITEM_IMAGE
  kRequestSignIn = 712,             // EBAY_SIGN_IN; subject: a sign-in record
  kRequestBid = 713,                // BID_ITEM: the confirm form
  kRequestDelete = 717,             // DELETE_ITEM: the window is told, nothing is run
  kRequestDownload = 719,           // DOWNLOAD_FILE
  kRequestTestConnection = 721,     // TEST_CONNECTION; subject: the proxy test settings
  kRequestBuyItNow = 722,           // BUY_IT_NOW_ITEM
  kRequestSignInCheck = 723,        // SIGN_IN_CHECK; subject: a sign-in record
  kRequestReBid = 724,              // RE_BID: logged, nothing is run
  kRequestRefreshAfterBid = 725,    // GET_REFRESH_ITEM chained behind a bid
  kRequestDeleteBlocked = 726,      // DELETE_BLOCKED_ITEM: as kRequestDelete
  kRequestPreBid = 727,             // PRE_BID: the first bid form
  kRequestCurrencyRates = 728,      // GET_CURRENCY_RATES
  kRequestBrowserSignIn = 729,      // IE_SIGN_IN; subject: a sign-in record
  kRequestRefreshClosed = 731,      // GET_REFRESH_ITEM of a closed auction
  kRequestClearItemRequests = 733,  // CLEAR_ITEM_REQUESTS: drops the auction's others
  kRequestWebSnipeGet = 734,        // WEB_SNIPE_GET_ITEMS
  kRequestWebSnipeSend = 735,       // WEB_SNIPE_SEND_ITEMS
  kRequestPause = 737,              // PAUSE_ITEM: marks the auction refreshing for 200 ms
  kRequestSaveFavorites = 738,      // SAVE_FAVORITES
  kRequestSaveSettings = 739,       // SAVE_SETTINGS
  kRequestResortGrid = 742,         // RESORT_GRID: the window is told, nothing is run
  kRequestAddWatchList = 743,       // ADD_WATCH_LIST
  kRequestNotifyOnly = 788,         // NOTIFY_ONLY: delivered without any work
};

// Lower values are served first.
enum RequestPriority : int {
  kPriorityClockSync = 10,
  kPriorityUrgent = 15,  // bids and other auction requests that cannot wait
  kPriorityNormal = 20,  // pre-bids, deletes and other auction requests
  kPrioritySignIn = 30,
  kPriorityConditionCheck = 40,   // the closed-page refresh before a conditional bid
  kPriorityFollowUpRefresh = 55,  // the refresh chained behind a bid
  kPriorityRefresh = 60,          // automatic and start-up refreshes
  kPriorityResort = 65,
  kPriorityPicture = 70,
  kPriorityBrowserSignIn = 90,
};

// The worker that runs a request: any worker, or the one of that index.
constexpr int kAnyWorker = -1;

struct RequestTypeInfo {
  int type;
  const char* name;  // the name in traces and page dumps
  bool bidClass;
  bool bidThread;
  bool countedBid;
  bool auctionSubject;
};

// Sign-ins, bids, pre-bids, re-bids and Buy It Now: while any is queued the
// engine stays in its bid mode (the cookie jars are then left alone).
bool IsBidClassRequest(int type);
// The only types the bid thread takes; queueing one also wakes it.
bool IsBidThreadRequest(int type);
// The requests that count against a bid group's win limit.
bool IsCountedBidRequest(int type);
// Requests whose subject is an auction record.
bool IsAuctionRequest(int type);
// The refreshes that wait until start-up releases them.
inline bool IsDeferrableRequest(int type) {
  return type == kRequestRefresh || type == kRequestRefreshNew;
}
// Requests that take an auction out of the list and drop its other requests.
inline bool IsDeleteRequest(int type) {
  return type == kRequestDelete || type == kRequestDeleteBlocked || type == kRequestClearItemRequests;
}

// Every known type in code order; null for an unknown code.
const RequestTypeInfo* FindRequestType(int type);
const RequestTypeInfo* RequestTypeTable(size_t* count);
