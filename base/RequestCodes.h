// The request type codes of the whole program and the priorities callers
// give them: one vocabulary for the queue, the workers, the bid pass and the
// statistics. Plain constants; any thread.
#pragma once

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
