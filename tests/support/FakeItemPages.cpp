/*
 * Serves the fake site's item pages: the full listing page, a mobile page with the end time in its
 * title, and the age check that sets a cookie. ItemPage looks the item up by its query number, may
 * set or pass its end time, then returns the first answer that applies in a set order:
 * unavailable, unreadable, region block, age gate, full page. The flags steering this are strings
 * in each FakeItem's fields, and ItemPage writes back into the item, so later requests see the end
 * time and ended flag it stored.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
std::string Money(long long cents) {
  char text[48];
  // Cents split into whole and two-digit parts: 123456 gives US $1234.56 and 5 gives US $0.05.
  std::snprintf(text, sizeof text, "US $%lld.%02lld", cents / 100, cents % 100);
  return text;
}

std::string Field(const FakeItem& item, const char* name) {
  auto it = item.fields.find(name);
  return it == item.fields.end() ? std::string() : it->second;
}

bool OnUkDomain(const FakeRequest& request) {
  // Only the host's last ten characters are compared, so any subdomain of the UK domain passes and
  // a host shorter than ten fails.
  return request.host.size() >= 10 && request.host.compare(request.host.size() - 10, 10, "ebay.co.uk") == 0;
}

std::string AdultGate(const FakeItem& item) {
  // The item number is carried twice, in the action and in a hidden item field, matching
  // AdultCheck's reading of the body first and the query second.
  return "<html><body><h2>Terms of Use: Mature Audiences Category</h2>\n"
         "<form name=\"AdultCheck\" action=\"https%3A%2F%2Fcgi.ebay.com%2Fws%2FeBayISAPI.dll%3FAdultCheck"
         "&amp;item=" +
         item.number + "\">\n<input type=\"hidden\" name=\"item\" value=\"" + item.number +
         "\">\n<input type=\"checkbox\" name=\"agree\" value=\"yes\">\n</form></body></html>";
}

// "endsAfterFirstLook" = seconds: the item's end is set by the first look at
// its page, so that a scenario's times count from the moment the program
// knows the item rather than from the scenario's set-up, whatever the
// program's start took on a loaded machine.
void SetEndOnFirstLook(FakeItem& item, const FakeSiteState& state) {
  const std::string after = Field(item, "endsAfterFirstLook");
  // A set end is never moved, so only the first look counts: with Now() at 1000 and the field at
  // 30, the end becomes 1030 and stays there.
  if (after.empty() || item.endTime != 0) return;
  item.endTime = state.Now() + std::atoll(after.c_str());
}

// The status banner for the signed-in user: leading, won (or high bidder
// without a sale when the reserve was not met), outbid, or the seller's
// early end.
std::string Banner(const FakeItem& item, const FakeAccount* account) {
  const bool ended = Field(item, "ended") == "1";
  std::string text;
  // The high-bidder case is checked first, so a user who is high bidder and also has an outbid
  // mark sees the leading or won text.
  if (account && !item.highBidder.empty() && account->user == item.highBidder)
    text = !ended ? "You're the highest bidder on this item."
           : Field(item, "reserve") == "notmet"
               ? "You are the high bidder on this item, but the reserve was not met."
               : "You won this auction.";
  else if (account && item.fields.count("outbid." + account->user) != 0)
    text = "You've been outbid. Try bidding again.";
  else if (ended && Field(item, "endedBy") == "seller")
    text = "This listing was ended by the seller.";
  // When no case applies the result is empty and no message block is written.
  return text.empty() ? text : "<div id=\"v4-1-msg\">" + text + "</div>\n";
}

std::string FullPage(const FakeItem& item, const FakeRequest& request, FakeSiteState& state) {
  std::string page =
      "<html><head><title>" + item.title + " | eBay</title></head><body>\n<div id=\"CenterPanel\">\n";
  // When no signed-in account is found, Banner can only show the seller's early end.
  page += Banner(item, SignedInAccount(request, state));
  if (Field(item, "ended") == "1") page += "<div class=\"msgPad\">Bidding has ended on this item.</div>\n";
  if (Field(item, "reserve") == "notmet") page += "<span class=\"vi-is1-res\">Reserve not met</span>\n";
  page += "<div class=\"vi-is1-s4\">Current bid:</div><span class=\"vi-is1-prcp\" id=\"v4-27\">" +
          Money(item.priceCents) + "</span>\n";
  page += "<span class=\"vi-is-bid\">Bids: <span id=\"v4-14\">" + std::to_string(item.bidCount) +
          " bids</span></span>\n";
  page += "<div class=\"si-content\"><a href=\"http://myworld.ebay.com/" + item.seller + "/\">" +
          item.seller + "</a></div>\n";
  // Once ended, neither the bid link nor Buy It Now is shown, whatever the fields ask for.
  if (Field(item, "bidlink") == "1" && Field(item, "ended") != "1")
    page += "<a href=\"https://offer.ebay.com/ws/eBayISAPI.dll?MakeBid&amp;item=" + item.number +
            "\">Place bid</a>\n";
  // "binprice" = cents: the listing offers Buy It Now at that price.
  if (!Field(item, "binprice").empty() && Field(item, "ended") != "1")
    page +=
        "<span id=\"mm-saleDscPrc\">" + Money(std::atoll(Field(item, "binprice").c_str())) +
        "</span>\n<a href=\"https://offer.ebay.com/ws/eBayISAPI.dll?BinController&amp;item=" + item.number +
        "\">Buy It Now</a>\n";
  // An endtime field of none leaves the time-left block out entirely.
  if (Field(item, "endtime") != "none")
    page += "<span class=\"vi-tm-left\"><span class=\"vi-is1-tes\">" + PacificDateText(item.endTime) +
            "</span><span class=\"vi-is1-t\">" + PacificClockText(item.endTime) + "</span></span>\n";
  return page + "</div></body></html>";
}

FakeResponse ItemPage(const FakeRequest& request, FakeSiteState& state) {
  auto it = state.items.find(request.QueryValue("item"));
  if (it == state.items.end())
    return FakeResponse::Html("<html><body><h1>This Listing Is Unavailable</h1></body></html>");
  FakeItem& item = it->second;
  // This runs before the gone, unreadable and blocked checks, so any look at the page, even one
  // that is refused, sets the end time.
  SetEndOnFirstLook(item, state);
  // "endedByClock" = "1": the page shows the end once the site's clock has
  // passed it, as the site's own pages do.
  if (Field(item, "endedByClock") == "1" && item.endTime != 0 && state.Now() >= item.endTime)
    item.fields["ended"] = "1";
  // The ended flag stored just above stays in the item, so later banners and pages treat it as
  // ended too.
  if (Field(item, "gone") == "1")
    return FakeResponse::Html("<html><body><h1>This Listing Is Unavailable</h1></body></html>");
  if (Field(item, "page") == "unreadable")
    return FakeResponse::Html(
        "<html><body><div id=\"CenterPanel\">\xEF\xBF\xBD\xEF\xBF\xBD</div></body></html>");
  // A US-blocked item is readable only when the request's host is on the UK domain.
  if (Field(item, "blocked") == "us" && !OnUkDomain(request))
    return FakeResponse::Html("<html><head><title>" + item.title +
                              " | eBay</title></head><body><p>This item is not available for purchase on "
                              "eBay</p></body></html>");
  // Any non-empty adult value gates the page until the adult_ok cookie holds this very item's
  // number.
  if (!Field(item, "adult").empty() && request.Cookie("adult_ok") != item.number)
    return FakeResponse::Html(AdultGate(item));
  return FakeResponse::Html(FullPage(item, request, state));
}

FakeResponse MobilePage(const FakeRequest& request, FakeSiteState& state) {
  // Looks the item up by aid rather than item, and unlike ItemPage never sets the end on first
  // look.
  auto it = state.items.find(request.QueryValue("aid"));
  if (it == state.items.end() || Field(it->second, "gone") == "1")
    return FakeResponse::Html(
        "<html><head><title>eBay Mobile</title></head><body>Item not found</body></html>");
  const FakeItem& item = it->second;
  FakePacificTime t = ToPacific(item.endTime);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char date[64];
  // Months count from 1, the year keeps its last two digits and the hour uses a 12-hour clock:
  // hour 13, minute 7, second 9 gives 1:07:09 PM, and hour 0 gives 12 AM.
  std::snprintf(date, sizeof date, "%s-%02d-%02d %d:%02d:%02d %s", kMonths[t.month - 1], t.day, t.year % 100,
                t.hour % 12 == 0 ? 12 : t.hour % 12, t.minute, t.second, t.hour < 12 ? "AM" : "PM");
  return FakeResponse::Html("<html><head><title>" + item.title + " - eBay Mobile (item " + item.number + " " +
                            date + ")</title></head><body>\n<table>\n<tr><td>Current bid:</td><td><b>" +
                            Money(item.priceCents) + "</b></td></tr>\n<tr><td>Bid count:</td><td>" +
                            std::to_string(item.bidCount) + "</td></tr>\n<tr><td>Seller:</td><td>" +
                            item.seller + " (10)</td></tr>\n</table>\n<a href=\"/Member/Bid.aspx?aid=" +
                            item.number + "\">Bid</a>\n</body></html>");
}

FakeResponse AdultCheck(const FakeRequest& request, FakeSiteState& state) {
  // The item number comes from the form body first and from the query when the body has none.
  std::string number = request.FormValue("item");
  if (number.empty()) number = request.QueryValue("item");
  auto it = state.items.find(number);
  if (it == state.items.end()) return FakeResponse::NotFound();
  const std::string mode = Field(it->second, "adult");
  // deny refuses outright and loop serves the gate again, so neither lets a client past; every
  // other value, empty included, is accepted.
  if (mode == "deny") return FakeResponse::Html("<html><body><h1>Access Not Allowed</h1></body></html>");
  if (mode == "loop") return FakeResponse::Html(AdultGate(it->second));
  FakeResponse response = FakeResponse::Html("<html><body><p>Thank you.</p></body></html>");
  // The cookie is scoped to the parent domain with path /, and its value is the number ItemPage
  // compares against the item.
  response.SetCookie("adult_ok", number, ".ebay.com");
  return response;
}
}  // namespace

// Binds the item page to paths under /itm/, the mobile page to its own path, and the age check to
// its command at the ISAPI path.
void RegisterItemPages(FakeAuctionSite& site) {
  site.On("", "/itm/*", &ItemPage);
  site.On("", "/Pages/ViewItem.aspx", &MobilePage);
  site.OnCommand("", "/ws/eBayISAPI.dll", "AdultCheck", &AdultCheck);
}
