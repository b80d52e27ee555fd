/*
 * Serves the fake site's pages beside an item: bid history, the seller's fee account, shipping
 * cost and pictures, each bound by RegisterItemSidePages to a command or path. History and the fee
 * page can answer with the shared sign-in form instead; the shipping and picture pages need no
 * account.
 */
#include <cstdio>
#include <string>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
// Returned in place of a page that needs an account; it holds only a sign-in form.
const char kSignInAsked[] =
    "<html><body><p>Please sign in to your account</p><form name=\"SignInForm\" "
    "action=\"https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome\">"
    "<input type=\"hidden\" name=\"a\" value=\"1\"></form></body></html>";

std::string Field(const FakeItem& item, const char* name) {
  auto it = item.fields.find(name);
  return it == item.fields.end() ? std::string() : it->second;
}

FakeResponse History(const FakeRequest& request, FakeSiteState& state) {
  auto it = state.items.find(request.QueryValue("item"));
  if (it == state.items.end()) return FakeResponse::NotFound();
  const FakeItem& item = it->second;
  // Only items whose history field is signin require an account for this page.
  if (Field(item, "history") == "signin" && !SignedInAccount(request, state))
    return FakeResponse::Html(kSignInAsked);
  char amount[48];
  std::snprintf(amount, sizeof amount, "US $%lld.%02lld", item.priceCents / 100, item.priceCents % 100);
  // With no high bidder the single row names a constant placeholder bidder; the amount is always
  // the current price.
  std::string bidder = item.highBidder.empty() ? "top_bidder" : item.highBidder;
  return FakeResponse::Html(
      "<html><body><h2>Bid History</h2>\n<table><tr bgcolor=\"#cccccc\"><th>User ID</th><th>Bid "
      "Amount</th><th>Date of bid</th></tr>\n<tr bgcolor=\"#ffffff\"><td><a href=\"x\">" +
      bidder + "</a> (<a id=\"feedBackScoreDiv3x\" href=\"f\">57</a>)</td><td>" + amount +
      "</td><td>Dec-05-26</td></tr>\n</table></body></html>");
}

FakeResponse SellerAccount(const FakeRequest& request, FakeSiteState& state) {
  if (!SignedInAccount(request, state)) return FakeResponse::Html(kSignInAsked);
  std::string number = request.QueryValue("itemId");
  auto it = state.items.find(number);
  // An unknown item shows US $0.00, a known one its fees field, which may be empty.
  std::string fees = it == state.items.end() ? "US $0.00" : Field(it->second, "fees");
  return FakeResponse::Html(
      "<html><body><table>\n<tr><th>Date</th><th>Transaction "
      "type</th><th>Item</th></tr>\n<tr><td>Dec-01</td><td>" +
      number + "</td><td>Final value fee</td><td>x</td><td>" + fees +
      "</td><td></td></tr>\n</table></body></html>");
}

FakeResponse Shipping(const FakeRequest& request, FakeSiteState& state) {
  auto it = state.items.find(request.QueryValue("item"));
  std::string cost = it == state.items.end() ? "" : Field(it->second, "shipping");
  // Falls back to US $4.95 both for an unknown item and for one without a shipping field.
  if (cost.empty()) cost = "US $4.95";
  return FakeResponse::Html("<html><body><table class=\"ViShipSecBorder\"><tr><th>Cost</th></tr>\n<tr><td>" +
                            cost + "</td><td>Standard Shipping</td></tr></table></body></html>");
}

FakeResponse Picture(const FakeRequest& request, FakeSiteState&) {
  FakeResponse response;
  response.headers.push_back({"Content-Type", "image/jpeg"});
  // The body names the requested path, so a test can tell which picture was fetched.
  response.body = "PICTURE " + request.path;
  return response;
}
}  // namespace

void RegisterItemSidePages(FakeAuctionSite& site) {
  site.OnCommand("", "/ws/eBayISAPI.dll", "ViewBids", &History);
  site.OnCommand("", "/ws/eBayISAPI.dll", "ViewAccount", &SellerAccount);
  site.OnCommand("", "/ws/eBayISAPI.dll", "GetItemShippingCost", &Shipping);
  site.On("", "/pics/*", &Picture);
}
