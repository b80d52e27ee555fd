/*
 * Serves the bid review, bid confirmation and Buy It Now pages from one handler, OfferPage,
 * registered for the shared ISAPI path. It picks the page by the query's MfcISAPICommand, then by
 * fp=2 (bid review) or its absence (bid confirmation), or by GET (Buy It Now review) or another
 * method (its confirmation). Every page reads and writes the item's string fields in
 * FakeSiteState, and handlers run under the site lock. A review issues tokens from a counter in
 * the state's values and stores them under the caller's session; the confirmation must post them
 * back. Countdown fields make a set number of answers fail before the real one.
 */
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"

namespace {

// Callers both read and assign through this reference, and the code treats a field never set as
// empty.
std::string& Field(FakeItem& item, const char* name) {
  return item.fields[name];
}

// Spends one unit of a countdown and returns the count before spending. "2" gives 2 and leaves
// "1", then 1 leaving "0", then 0 with the field untouched. A value that is not a positive number
// counts as 0, so an unset field never fires.
int TakeCount(FakeItem& item, const char* name) {
  std::string& value = Field(item, name);
  int n = std::atoi(value.c_str());
  if (n <= 0) return 0;
  value = std::to_string(n - 1);
  return n;
}

std::string Money(long long cents) {
  char text[48];
  // Splits cents into dollars and two-digit cents: 12345 gives "US $123.45".
  std::snprintf(text, sizeof text, "US $%lld.%02lld", cents / 100, cents % 100);
  return text;
}

long long AmountCents(const std::string& text) {
  // Rounds to the nearest cent: "12.345" gives 1234.5 + 0.5, truncated to 1235. An empty or
  // non-numeric text gives 0.
  return static_cast<long long>(std::strtod(text.c_str(), nullptr) * 100.0 + 0.5);
}

FakeResponse Page(const std::string& body) {
  return FakeResponse::Html("<html><head><title>eBay</title></head><body>\n" + body + "\n</body></html>");
}

FakeResponse SignInNeeded() {
  return Page(
      "<p>Please sign in to your account</p>\n<form name=\"SignInForm\" action=\"https://signin.ebay.com/ws/"
      "eBayISAPI.dll?SignInWelcome&amp;co_partnerId=2&amp;siteid=0\" method=\"post\">\n"
      "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"SignInWelcome\">\n"
      "<input type=\"text\" name=\"userid\" value=\"\">\n<input type=\"password\" name=\"pass\" value=\"\">\n"
      "</form>");
}

std::string SessionOf(const FakeRequest& request, const FakeSiteState& state) {
  return request.Cookie(state.sessionCookieName);
}

void Record(FakeSiteState& state, const FakeRequest& request, const std::string& item, const char* kind) {
  state.values["bid.arrivals"] +=
      item + ":" + kind + ":" + std::to_string(SiteArrivalMs(request, state)) + "\n";
}

// One counter serves every item and prefix, so a review's key and uiid never share a number: the
// first call gives "k7919x1", the second (7919 * 2 = 15838) "u15838x2". The trailing count keeps
// tokens distinct even where the modulo part repeats.
std::string FreshToken(FakeSiteState& state, const char* prefix) {
  const int n = std::atoi(state.values["bid.tokenCount"].c_str()) + 1;
  state.values["bid.tokenCount"] = std::to_string(n);
  return std::string(prefix) + std::to_string(n * 7919 % 100003) + "x" + std::to_string(n);
}

// "bid.ended" = "1": the seller ended the listing; the bid pages find out
// first, and the item page shows it from then on.
bool Ended(FakeItem& item, const FakeSiteState& state) {
  // Copying the flag into "ended" makes the end stick for later checks.
  if (Field(item, "bid.ended") == "1") Field(item, "ended") = "1";
  // An endTime of 0 means no end time, so only the flag can end such an item.
  return Field(item, "ended") == "1" || (item.endTime != 0 && state.Now() >= item.endTime);
}

long long Increment(long long cents) {
  // 50 cents below $100.00 (10000 cents), a dollar from there up.
  return cents < 10000 ? 50 : 100;
}

FakeResponse Review(const FakeRequest& request, FakeSiteState& state, FakeItem& item, bool filterAnswered) {
  const FakeAccount* account = SignedInAccount(request, state);
  if (account == nullptr) return SignInNeeded();
  if (Ended(item, state)) return Page("<div class=\"msgPad\">Bidding has ended on this item.</div>");
  if (TakeCount(item, "prebid.450") > 0)
    return Page("<p>Sorry, we are experiencing a technical problem. Please try again.</p>");
  // The filter form shows once, since the field is cleared. It posts back with fp=2 and
  // firedFilterId, which OfferPage turns into filterAnswered, so the second review goes on.
  if (!filterAnswered && Field(item, "prebid.444") == "1") {
    Field(item, "prebid.444") = "";
    return Page(
        "<h2>Attention Buyer</h2>\n<form name=\"PlaceBid\" method=\"post\" "
        "action=\"https://offer.ebay.com/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&amp;fp=2&amp;item=" +
        item.number +
        "\">\n<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"MakeBid\">\n"
        "<input type=\"hidden\" name=\"item\" value=\"" +
        item.number + "\">\n<input type=\"hidden\" name=\"maxbid\" value=\"" + request.QueryValue("maxbid") +
        "\">\n<input type=\"hidden\" name=\"quant\" value=\"1\">\n"
        "<input type=\"hidden\" name=\"firedFilterId\" value=\"77\">\n</form>");
  }
  // The filter form carries maxbid in the form body, not the query, hence the fallback.
  const long long bid = AmountCents(request.QueryValue("maxbid").empty() ? request.FormValue("maxbid")
                                                                         : request.QueryValue("maxbid"));
  // Example: price 1000 cents, no "minimum", maxbid "9.99" gives 999 < 1000 and the refusal page.
  long long minimum =
      Field(item, "minimum").empty() ? item.priceCents : std::atoll(Field(item, "minimum").c_str());
  if (bid < minimum)
    return Page("<span class=\"error\">Your maximum bid: " + Money(bid) +
                "</span>\n<p>Your bid must be at least " + Money(minimum) + "</p>");
  const std::string session = SessionOf(request, state);
  const std::string key = FreshToken(state, "k");
  const std::string uiid = FreshToken(state, "u");
  // Confirm checks only the per-session tokens. The unkeyed copies below hold the latest review's
  // tokens from any session.
  Field(item, ("bid.key." + session).c_str()) = key;
  Field(item, ("bid.uiid." + session).c_str()) = uiid;
  Field(item, "bid.key") = key;
  Field(item, "bid.uiid") = uiid;
  return Page("<h1>Review and confirm your bid</h1>\n<p>Item " + item.number + " " + item.title +
              "</p>\n<p>Your maximum bid: " + Money(bid) +
              "</p>\n<form name=\"reviewbid\" method=\"post\">\n" +
              "<input type=\"hidden\" name=\"key\" value=\"" + key +
              "\">\n<input type=\"hidden\" name=\"uiid\" VALUE=\"" + uiid + "\">\n</form>");
}

FakeResponse Confirm(const FakeRequest& request, FakeSiteState& state, FakeItem& item) {
  FakeAccount* account = SignedInAccount(request, state);
  if (account == nullptr) return SignInNeeded();
  // The confirmation must repeat the account's user and password; a mismatch is refused before any
  // countdown is spent.
  if (request.FormValue("pass") != account->password || request.FormValue("user") != account->user)
    return Page("<p>Your user ID or password is not valid.</p>");
  if (Ended(item, state)) return Page("<div class=\"msgPad\">Bidding has ended on this item.</div>");
  // The fault countdowns are spent in this order, and only after the credential and ended checks
  // passed.
  if (TakeCount(item, "confirm.543") > 0) return SignInNeeded();
  if (TakeCount(item, "confirm.550") > 0)
    return Page("<p>Sorry, we are experiencing a technical problem. Please try again.</p>");
  if (TakeCount(item, "confirm.544") > 0)
    return Page("<h2>Attention Buyer</h2>\n<input type=\"hidden\" name=\"firedFilterId\" value=\"78\">");
  const std::string session = SessionOf(request, state);
  if (request.FormValue("mode") != "1" || request.FormValue("key").empty() ||
      request.FormValue("key") != Field(item, ("bid.key." + session).c_str()) ||
      request.FormValue("uiid") != Field(item, ("bid.uiid." + session).c_str()))
    return Page("<p>Sorry, we are experiencing a technical problem. Please try again.</p>");
  // The review's key is used once.
  Field(item, ("bid.key." + session).c_str()) = "";
  // Counted for every confirmation whose tokens matched, whether it wins or is outbid. Only the
  // key was cleared, so resending the same form fails the key check.
  Field(item, "acceptedBids") = std::to_string(std::atoi(Field(item, "acceptedBids").c_str()) + 1);
  const long long bid = AmountCents(request.FormValue("maxbid"));
  const long long competing = std::atoll(Field(item, "competing").c_str());
  ++item.bidCount;
  // Outbid: the price rises to one increment over the bid, capped at the competing maximum. Price
  // 1000, competing 2000, bid 1500 gives 1550. A bid equal to the competing maximum loses.
  if (bid <= competing) {
    item.priceCents = std::max(item.priceCents, bid + Increment(bid));
    if (item.priceCents > competing) item.priceCents = competing;
    Field(item, ("outbid." + account->user).c_str()) = "1";
    return Page("<p>You have been outbid by another bidder.</p><p>Current bid: " + Money(item.priceCents) +
                "</p>");
  }
  // Winning: the price becomes one increment over the competing maximum, capped at the bid.
  // Competing 2000, bid 3000 gives 2050.
  item.priceCents = std::max(item.priceCents, competing + Increment(competing));
  if (item.priceCents > bid) item.priceCents = bid;
  item.highBidder = account->user;
  return Page("<p>You are the high bidder on this item.</p><p>Current bid: " + Money(item.priceCents) +
              "</p>");
}

FakeResponse BuyItNowReview(const FakeRequest& request, FakeSiteState& state, FakeItem& item) {
  if (SignedInAccount(request, state) == nullptr) return SignInNeeded();
  if (Ended(item, state)) return Page("<div class=\"msgPad\">This listing has ended.</div>");
  const std::string uiid = FreshToken(state, "b");
  Field(item, ("bin.uiid." + SessionOf(request, state)).c_str()) = uiid;
  return Page(
      "<h1>Review and Commit to Buy</h1>\n<form name=\"reviewbin\" method=\"post\">\n"
      "<input type=\"hidden\" name=\"uiid\" value=\"" +
      uiid + "\">\n</form>");
}

FakeResponse BuyItNowConfirm(const FakeRequest& request, FakeSiteState& state, FakeItem& item) {
  FakeAccount* account = SignedInAccount(request, state);
  if (account == nullptr) return SignInNeeded();
  if (Ended(item, state)) return Page("<div class=\"msgPad\">This listing has ended.</div>");
  // This uiid is not cleared. A second purchase is stopped instead by the ended check, because
  // this confirmation sets "ended".
  if (request.FormValue("uiid").empty() ||
      request.FormValue("uiid") != Field(item, ("bin.uiid." + SessionOf(request, state)).c_str()))
    return Page("<p>Sorry, we are experiencing a technical problem. Please try again.</p>");
  Field(item, "acceptedBids") = std::to_string(std::atoi(Field(item, "acceptedBids").c_str()) + 1);
  item.highBidder = account->user;
  Field(item, "ended") = "1";
  // The listing ends with the purchase.
  item.endTime = state.Now();
  return Page("<p>You bought this item.</p>");
}

FakeResponse OfferPage(const FakeRequest& request, FakeSiteState& state) {
  // The command is read only from the query; a posted MfcISAPICommand field plays no part.
  const std::string command = request.QueryValue("MfcISAPICommand");
  std::string number = request.QueryValue("item");
  if (number.empty()) number = request.FormValue("item");
  auto it = state.items.find(number);
  // An unknown item is answered before any Record, so it leaves no arrival line.
  if (it == state.items.end()) return Page("<p>This listing (" + number + ") is invalid or has ended.</p>");
  FakeItem& item = it->second;
  // A listing the site no longer has: every bid and Buy It Now page says so
  // as the item page does.
  const bool gone = Field(item, "gone") == "1";
  const FakeResponse goneAnswer = Page("<h1>This Listing Is Unavailable</h1>");
  if (command == "MakeBid") {
    const bool review = request.QueryValue("fp") == "2";
    // Arrivals are recorded before the gone check, so requests for a removed listing still appear
    // in "bid.arrivals".
    Record(state, request, number, review ? "prebid" : "confirm");
    if (gone) return goneAnswer;
    if (review) return Review(request, state, item, !request.FormValue("firedFilterId").empty());
    return Confirm(request, state, item);
  }
  if (command == "BinConfirm") {
    // GET is the Buy It Now review; any other method is its confirmation.
    if (request.method == "GET") {
      Record(state, request, number, "binreview");
      if (gone) return goneAnswer;
      return BuyItNowReview(request, state, item);
    }
    Record(state, request, number, "binconfirm");
    if (gone) return goneAnswer;
    return BuyItNowConfirm(request, state, item);
  }
  return FakeResponse::NotFound();
}

}  // namespace

long long SiteArrivalMs(const FakeRequest& request, const FakeSiteState& state) {
  // Adds both parts of the state's clock offset: 2 s and 250 ms add 2250 ms.
  return std::chrono::duration_cast<std::chrono::milliseconds>(request.arrival.time_since_epoch()).count() +
         state.clockOffsetSeconds * 1000 + state.clockOffsetMilliseconds;
}

void RegisterBidPages(FakeAuctionSite& site) {
  // Bid and Buy It Now URLs begin their query with "MfcISAPICommand=", so that name is the query's
  // first word up to '='. OfferPage then reads its value.
  site.OnCommand("", "/ws/eBayISAPI.dll", "MfcISAPICommand", &OfferPage);
}

void RegisterAllFlowsWithBids(FakeAuctionSite& site) {
  // The bid pages are registered last, so where a flow claimed the same path and command, the bid
  // pages win, as later registrations do.
  RegisterAllFlows(site);
  RegisterBidPages(site);
}
