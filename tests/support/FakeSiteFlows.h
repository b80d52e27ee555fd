// The fake auction site's pages for whole flows of the request executor, one
// module per flow, all driven by FakeSiteState: the time pages, the sign-in
// pages, the item pages (full, mobile, adult gate) and the pages around an
// item (bid history, seller account, shipping cost, pictures). Switches
// live in FakeSiteState::values and FakeItem::fields (listed with each
// Register function). Handlers run under the site lock.
#pragma once
#include <ctime>
#include <string>

class FakeAuctionSite;
struct FakeAccount;
struct FakeRequest;
class FakeSiteState;

// A UTC moment as eBay's Pacific time (the US daylight rule since 2007).
struct FakePacificTime {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
  bool daylight;
};
FakePacificTime ToPacific(std::time_t utc);
// "Dec 06, 2026" and "05:39:19 PST" of a UTC moment, as the item page shows it.
std::string PacificDateText(std::time_t utc);
std::string PacificClockText(std::time_t utc);
// UTC seconds of a civil UTC date and time.
std::time_t UtcSeconds(int year, int month, int day, int hour, int minute, int second);

// The account signed in by the request's session cookie; null when none.
FakeAccount* SignedInAccount(const FakeRequest& request, FakeSiteState& state);

// "/ws/eBayISAPI.dll?EbayTime" on any host: the site clock in Pacific time;
// values["time.page"] = "garbage" answers a page without a time.
// "/cgi-bin/timer.pl" on the public time service: the site clock in PDT.
void RegisterTimePages(FakeAuctionSite& site);

// "/ws/eBayISAPI.dll?SignIn" (GET): the sign-in page with its SignInForm
// and a one-time token; values["signin.form"] = "none" leaves the form out.
// "SignInWelcome" (POST): user and password checked (and the token, when
// one was sent); success sets the session cookie and says "Welcome back!".
// values["signin.answer"]: "208" refuses (with the form again), "260" asks
// for a verification code, "285" for a PIN, "278" answers the rtmform page
// whose post ("SignInConfirm") then completes the sign-in.
// values["signin.refuseFixed"] = "1" refuses a post without the token,
// with the refused page holding the form.
void RegisterSignInPages(FakeAuctionSite& site);

// "/itm/*" on any host, from FakeItem (item=N): title, price, bids, seller,
// the end time in Pacific time and the status banner for the signed-in
// user. fields: "gone" = "1" the listing is unavailable (on the mobile page
// too); "blocked" = "us" not for sale on eBay US (fine on the UK domain);
// "endtime" = "none" no end time on the full page; "ended" = "1" the
// ended box (and "You won" for the signed-in high bidder); "reserve" =
// "notmet" the reserve-not-met mark (and, once ended, the high bidder's
// banner that the reserve was not met); "endedBy" = "seller" the seller's
// early end in the banner once ended; "page" = "unreadable" a page without
// anything an item page holds; "adult" = "gate" (the terms page until they are accepted),
// "deny" (accepting is refused), "loop" (accepting shows the terms again);
// "bidlink" = "1" a "Place bid" link to the bid page (the listing takes bids).
// "/Pages/ViewItem.aspx?aid=N": the mobile page.
// "/ws/eBayISAPI.dll?AdultCheck" (POST): the terms accepted.
void RegisterItemPages(FakeAuctionSite& site);

// "ViewBids&item=N": the bid history; fields["history"] = "signin" asks
// for a sign-in unless signed in. "ViewAccount&...": the seller's fees
// (fields["fees"] as "US $x.yy"), a sign-in page unless signed in.
// "GetItemShippingCost&...": the shipping cost (fields["shipping"], as
// "US $x.yy"). "/pics/*": the picture's bytes ("PICTURE " and the path).
void RegisterItemSidePages(FakeAuctionSite& site);

// Every flow above.
void RegisterAllFlows(FakeAuctionSite& site);
