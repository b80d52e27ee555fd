/*
 * Holds one table that describes each request type code, and answers lookups against it by a
 * linear search. Each class function looks up the code and reads one flag, so an unknown code is
 * false in every class and never an error. Four refresh codes share the trace name
 * GET_REFRESH_ITEM, so a name in a trace does not identify its type.
 */
#include "engine/requests/RequestTypes.h"

namespace {
// type, name, bid class, bid thread, counted bid, auction subject
constexpr RequestTypeInfo kTypes[] = {
    {kRequestClockSync, "GET_DATETIME", false, false, false, false},
    {kRequestRefresh, "GET_REFRESH_ITEM", false, false, false, true},
    {kRequestRefreshNew, "GET_REFRESH_ITEM", false, false, false, true},
    {kRequestPicture, "GET_ITEM_IMAGE", false, false, false, true},
    {kRequestSignIn, "EBAY_SIGN_IN", true, false, false, false},
    {kRequestBid, "BID_ITEM", true, true, true, true},
    {kRequestDelete, "DELETE_ITEM", false, false, false, true},
    {kRequestDownload, "DOWNLOAD_FILE", false, false, false, false},
    {kRequestTestConnection, "TEST_CONNECTION", false, false, false, false},
    {kRequestBuyItNow, "BUY_IT_NOW_ITEM", true, false, true, true},
    {kRequestSignInCheck, "SIGN_IN_CHECK", true, false, false, false},
    {kRequestReBid, "RE_BID", true, true, true, true},
    {kRequestRefreshAfterBid, "GET_REFRESH_ITEM", false, false, false, true},
    {kRequestDeleteBlocked, "DELETE_BLOCKED_ITEM", false, false, false, true},
    {kRequestPreBid, "PRE_BID", true, true, true, true},
    {kRequestCurrencyRates, "GET_CURRENCY_RATES", false, false, false, false},
    {kRequestBrowserSignIn, "IE_SIGN_IN", false, false, false, false},
    {kRequestRefreshClosed, "GET_REFRESH_ITEM", false, false, false, true},
    {kRequestClearItemRequests, "CLEAR_ITEM_REQUESTS", false, false, false, true},
    {kRequestWebSnipeGet, "WEB_SNIPE_GET_ITEMS", false, false, false, false},
    {kRequestWebSnipeSend, "WEB_SNIPE_SEND_ITEMS", false, false, false, false},
    {kRequestPause, "PAUSE_ITEM", false, false, false, true},
    {kRequestSaveFavorites, "SAVE_FAVORITES", false, false, false, false},
    {kRequestSaveSettings, "SAVE_SETTINGS", false, false, false, false},
    {kRequestResortGrid, "RESORT_GRID", false, false, false, false},
    {kRequestAddWatchList, "ADD_WATCH_LIST", false, false, false, true},
    {kRequestNotifyOnly, "NOTIFY_ONLY", false, true, false, false},
};
}  // namespace

// Returns the first row whose code matches, or null when the code has no row. The pointer is into
// static storage and stays valid for the program's life.
const RequestTypeInfo* FindRequestType(int type) {
  for (const RequestTypeInfo& info : kTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

// count may be null when only the table is wanted. The count comes from the array's size, so
// adding a row needs no other change here.
const RequestTypeInfo* RequestTypeTable(size_t* count) {
  if (count) *count = sizeof(kTypes) / sizeof(kTypes[0]);
  return kTypes;
}

// A null lookup gives false. Buy It Now is bid class but not a bid-thread type: it keeps the
// engine in bid mode, yet any worker may run it.
bool IsBidClassRequest(int type) {
  const RequestTypeInfo* info = FindRequestType(type);
  return info != nullptr && info->bidClass;
}

// Notify-only is the one row that is bid-thread without being bid class or an auction request.
bool IsBidThreadRequest(int type) {
  const RequestTypeInfo* info = FindRequestType(type);
  return info != nullptr && info->bidThread;
}

// Sign-ins are bid class but not counted, so they never use up a group's win limit.
bool IsCountedBidRequest(int type) {
  const RequestTypeInfo* info = FindRequestType(type);
  return info != nullptr && info->countedBid;
}

bool IsAuctionRequest(int type) {
  const RequestTypeInfo* info = FindRequestType(type);
  return info != nullptr && info->auctionSubject;
}
