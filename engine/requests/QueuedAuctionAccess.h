// CQueuedAuctionAccess: what the request queue reads and writes of a request's
// subject, as functions the auction record installs at start-up
// (CRequestQueue::SetAuctionAccess), so that the queue does not depend on the
// record's layout. Each function receives the subject as the CObject the
// caller queued (a CAuctionItem, or the sign-in record for a sign-in) and
// takes the data lock (#1) itself; the queue calls them while it holds lock
// #2 (order: 2 then 1). A function left null reads as "nothing known": no
// item number, a bid time that is not set, no bid group, no activity change.
#pragma once
#include "framework/Object.h"
#include "framework/Time.h"

struct CQueuedAuctionAccess {
  // The auction's item number (the record's own text; it does not change
  // while the record lives), or null.
  const char* (*ItemNumber)(const CObject* auction) = nullptr;
  // The auction's bid time now (its end time less its lead seconds), or the
  // not-set time when it has none.
  CTime (*BidTime)(const CObject* auction) = nullptr;
  // The auction's bid group id; 0 for none.
  int (*GroupId)(const CObject* auction) = nullptr;
  // Sets the auction's activity code (4 = queued) under its lock.
  void (*SetActivity)(CObject* auction, int activity) = nullptr;
  // The item number of the auction a sign-in record names, or null.
  const char* (*SignInItemNumber)(const CObject* signInRecord) = nullptr;
};
