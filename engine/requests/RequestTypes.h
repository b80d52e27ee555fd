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

#include "base/RequestCodes.h"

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
