// Helpers of the end-to-end snipe tests: snipes in the collection, the kind
// of each request the fake site saw, and per-item views of its record.
#pragma once
#include <string>
#include <vector>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/PlaceholderTimes.h"
#include "tests/support/FakeExchange.h"
#include "tests/support/AuctionListAccess.h"

inline std::string KindOf(const FakeRequest& r) {
  if (r.path == "/cgi-bin/timer.pl" || r.query.rfind("EbayTime", 0) == 0) return "time";
  if (r.query.rfind("SignInWelcome", 0) == 0) return "signin-post";
  if (r.query.rfind("SignIn", 0) == 0) return "signin-get";
  if (r.path.rfind("/itm/", 0) == 0) return "item";
  if (r.query.rfind("MfcISAPICommand=MakeBid", 0) == 0)
    return r.QueryValue("fp") == "2" ? "prebid" : "confirm";
  return "other";
}

// The item a bid page request was for (query or form).
inline std::string ItemOf(const FakeRequest& r) {
  std::string item = r.QueryValue("item");
  return item.empty() ? r.FormValue("item") : item;
}

inline int CountKind(const std::vector<FakeRequest>& record, const std::string& item,
                     const std::string& kind) {
  int n = 0;
  for (const FakeRequest& r : record) n += KindOf(r) == kind && ItemOf(r) == item ? 1 : 0;
  return n;
}

inline CAuctionItem* AddSnipe(const char* number, int maxBidCents, int leadSeconds, const char* user = "") {
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, number);
  auction->State = kStateOpen;
  auction->ListingKind = kListingAuction;
  auction->CurrentPrice = 1000;
  auction->EndTime = TimeFarFuture;
  auction->SnipeKind = kSnipeAtBidTime;
  auction->LeadSeconds = leadSeconds;
  auction->MaxBid = maxBidCents;
  auction->BidQuantity = 1;
  if (user[0] != '\0') auction->SetBidUserId(user, 0);
  ListedOf(GetAuctionList()).Add(auction);
  return auction;
}
