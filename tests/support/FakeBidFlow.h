// The fake auction site's bid pages: the pre-bid review, the bid
// confirmation and Buy It Now, driven by FakeSiteState like the other
// flows. Per item (FakeItem::fields):
//   "minimum"      cents below which a bid is refused (410); the price when unset
//   "competing"    a competing maximum in cents: a bid up to it is outbid (560)
//   "prebid.450"   how many review answers are "technical problem" (450)
//   "prebid.444"   "1": the first review asks to answer a filter form (444)
//   "confirm.543", "confirm.550", "confirm.544"
//                  how many confirmations get that answer before the real one
//   "acceptedBids" counts the confirmations that were taken
//   "bid.key", "bid.uiid" (+ "." and the session): what the review issued
// An item whose end time passed, or with "ended" or "bid.ended" = "1",
// answers "ended" (430 review, 530 result); "bid.ended" sets "ended" then.
// A Buy It Now purchase ends the listing: "ended" and the end time now.
// An item with "gone" = "1" (the listing removed) answers every bid and Buy
// It Now page with the item page's "This Listing Is Unavailable".
// Without a session the review and the confirmation answer a sign-in page.
// values: "bid.arrivals" collects "<item>:<kind>:<site ms>" lines, one per
// bid page request, kind "prebid", "confirm", "binreview", "binconfirm".
#pragma once
#include <string>

class FakeAuctionSite;
class FakeSiteState;
struct FakeRequest;

void RegisterBidPages(FakeAuctionSite& site);
// Every flow: those of FakeSiteFlows.h and the bid pages.
void RegisterAllFlowsWithBids(FakeAuctionSite& site);
// A request's arrival on the site's clock, in milliseconds since 1970.
long long SiteArrivalMs(const FakeRequest& request, const FakeSiteState& state);
