/*
 * Serves the fake site's seller list pages and account set pages from switches in
 * FakeSiteState::values, registered by RegisterImportPages. ListPage slices the comma-separated
 * item list into pages, renders each row with ListRow in the chosen layout and closes with a Pager
 * block. MyEbayPage first needs a signed-in account, then picks a set from the query and renders
 * either its rows or the saved searches. The handlers only read the state, so the same switches
 * give the same page on every request.
 */
#include "tests/support/FakeImportPages.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
// Empty pieces are dropped, so "1,,2," gives two numbers and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// A missing or empty value falls back; any other text goes to stoi, which throws on text that is
// not a number.
int IntValue(FakeSiteState& state, const std::string& key, int fallback) {
  auto it = state.values.find(key);
  return it == state.values.end() || it->second.empty() ? fallback : std::stoi(it->second);
}

std::string Value(FakeSiteState& state, const std::string& key, const std::string& fallback = "") {
  auto it = state.values.find(key);
  return it == state.values.end() || it->second.empty() ? fallback : it->second;
}

// The page asked for: "_pgn=n", "p=n" or "QfrtsZn" (50 rows a step).
int PageOf(const FakeRequest& request) {
  // _pgn is tried before p, and p before QfrtsZ; a query with none of them asks for page 1.
  std::string pgn = request.QueryValue("_pgn");
  if (!pgn.empty()) return std::stoi(pgn);
  std::string p = request.QueryValue("p");
  if (!p.empty()) return std::stoi(p);
  // The number after QfrtsZ is a row offset turned into a page of 50 rows: QfrtsZ100 gives
  // 100/50+1 = 3, QfrtsZ0 gives 1.
  size_t at = request.query.find("QfrtsZ");
  if (at != std::string::npos) return std::atoi(request.query.c_str() + at + 6) / 50 + 1;
  return 1;
}

// index is the row's place in the whole list, not on the page, so prices and bid counts differ
// across pages: index 7 gives US $8.00 and 7%5+1 = 3 bids.
std::string ListRow(const std::string& layout, const std::string& number, bool fixed, int index) {
  std::string link = "https://www.ebay.com/itm/" + number + "?h=" + std::to_string(index);
  std::string title = "Item " + number;
  std::string bids = fixed ? "" : std::to_string(index % 5 + 1);
  if (layout == "lyr") {
    std::string row = "<div class=\"lyr\"><a itemprop=\"name\" href=\"" + link + "\">" + title + "</a>";
    row += "<div class=\"bid\"><span class=\"g-b amt\">US $" + std::to_string(index + 1) + ".00</span>";
    row += fixed ? "<span class=\"lbl\">Buy It Now</span></div>"
                 : "<span class=\"lbl\">" + bids + " bids</span></div>";
    if (fixed) row += "<div class=\"bin\"><span itemprop=\"price\">US $50.00</span></div>";
    return row + "<div class=\"lrow\">Free shipping</div>\n</div>\n";
  }
  if (layout == "clu") {
    // This generation shows no bids: every row counts as fixed-price.
    return "<div class=\"clu clu-a\"><a class=\"vip\" href=\"" + link + "\">" + title +
           "</a><b class=\"g-std\">US $" + std::to_string(index + 1) + ".00</b></div>\n";
  }
  // Any layout other than lyr and clu, the default li_nol included, gets this table row.
  std::string row = "<table class=\"li nol\"><tr><td><div class=\"ttl\"><a class=\"vip\" href=\"" + link +
                    "\">" + title + "</a></div></td>";
  row += fixed ? "<td class=\"bids bin\">Buy it now</td>" : "<td class=\"bids bin\">" + bids + " bids</td>";
  return row + "<td itemprop=\"price\">US $" + std::to_string(index + 1) + ".00</td></tr></table>\n";
}

std::string Pager(const std::string& style, const std::string& path, const std::string& host, int page,
                  int pages) {
  std::string next = std::to_string(page + 1);
  // pgn and unknown share the pgn-td-l block and an absolute next link on the request's host;
  // unknown writes Results instead of the page numbers.
  if (style == "pgn" || style == "unknown") {
    std::string text = "<table><tr><td class=\"pgn-td-l\"><span>";
    text +=
        style == "pgn" ? "Page <b>" + std::to_string(page) + "</b> of " + std::to_string(pages) : "Results";
    text += "</span></td><td class=\"pgn-td-c\">";
    // The next link appears only before the last page.
    if (page < pages)
      text +=
          "<span class=\"pgn-n\"><a href=\"https://" + host + path + "?_ipg&p=" + next + "\">&gt;</a></span>";
    return text + "</td></tr></table>\n";
  }
  // The page style gives the numbers alone, with no next link.
  if (style == "page")
    return "<div class=\"page\">Page " + std::to_string(page) + " of " + std::to_string(pages) + "</div>\n";
  // Every other style, the default next included, gets the paging block and a relative link whose
  // '&' is written as &amp;.
  std::string text = "<div id=\"paging\"><table><tr><td>Page <b>" + std::to_string(page) + "</b> of " +
                     std::to_string(pages) + "</td></tr></table></div>\n";
  if (page < pages)
    text += "<span class=\"next\"><a href=\"" + path + "?_ipg&amp;_pgn=" + next + "\">Next</a></span>\n";
  return text;
}

FakeResponse ListPage(const FakeRequest& request, FakeSiteState& state) {
  std::string redirect = Value(state, "list.redirect");
  // Any host but the named one gets a redirect with the same target, so the repeated request lands
  // on that host and is served normally.
  if (!redirect.empty() && request.host != redirect)
    return FakeResponse::Redirect("https://" + redirect + request.target);
  std::vector<std::string> items = Split(Value(state, "list.items"), ',');
  int perPage = IntValue(state, "list.perPage", 3);
  // Rounds up: 7 items at 3 per page make (7+2)/3 = 3 pages, and an empty list still counts as one
  // page.
  int pages = items.empty() ? 1 : static_cast<int>((items.size() + perPage - 1) / perPage);
  int page = PageOf(request);
  // With list.repeat the rows are always page 1's while the pager still reports the page asked
  // for, so following next links keeps returning the same rows.
  int shown = Value(state, "list.repeat") == "1" ? 1 : page;
  std::string layout = Value(state, "list.layout", "li_nol");
  std::string body = "<html><body>\n";
  // Page 3 of 7 items at 3 per page covers indexes 6 to 8 but stops after 6; a page past the end
  // shows no rows.
  for (int i = (shown - 1) * perPage; i < shown * perPage && i < static_cast<int>(items.size()); ++i) {
    std::string number = items[static_cast<size_t>(i)];
    // A trailing F marks a fixed-price row and is removed before the number goes into the link and
    // title.
    bool fixed = !number.empty() && number.back() == 'F';
    if (fixed) number.pop_back();
    body += ListRow(layout, number, fixed, i);
  }
  body += Pager(Value(state, "list.paging", "next"), request.path, request.host, page, pages);
  return FakeResponse::Html(body + "</body></html>");
}

std::string SetOf(const std::string& query) {
  // Each set is looked for as CurrentPage=MyeBay followed by its name; Bidding has its own marker,
  // and a query with none of them gives an empty set name.
  for (const char* set : {"Watching", "Won", "Sold", "Unsold", "AllFavorites"})
    if (query.find(std::string("CurrentPage=MyeBay") + set) != std::string::npos) return set;
  if (query.find("MyeBayNextBidding") != std::string::npos) return "Bidding";
  return "";
}

FakeResponse MyEbayPage(const FakeRequest& request, FakeSiteState& state) {
  if (!SignedInAccount(request, state))
    return FakeResponse::Html("<html><body><h1>Sign in to My eBay</h1></body></html>");
  std::string set = SetOf(request.query);
  std::string body = "<html><body>\n";
  if (set == "AllFavorites") {
    // Each saved search is a name|address pair; the address becomes the link and the name its
    // text.
    for (const std::string& pair : Split(Value(state, "myebay.saved"), ';')) {
      size_t bar = pair.find('|');
      body += "<div class=\"set_link\"><a href=\"" + pair.substr(bar + 1) + "\">" + pair.substr(0, bar) +
              "</a></div>\n";
    }
    return FakeResponse::Html(body + "</body></html>");
  }
  std::string key = "myebay." + set;
  // Lowering turns Watching into myebay.watching, the key the set's items are read from.
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::vector<std::string> items = Split(Value(state, key), ',');
  int perPage = IntValue(state, "myebay.perPage", 25);
  int pages = items.empty() ? 1 : static_cast<int>((items.size() + perPage - 1) / perPage);
  std::string gotoPage = request.QueryValue("GotoPage");
  // GotoPage picks which rows are shown; the page line written further down names page 1 whatever
  // page was asked for.
  int page = gotoPage.empty() ? 1 : std::stoi(gotoPage);
  // Sold and Unsold rows go inside a table whose id is the set name; the other sets use div rows.
  if (set == "Sold" || set == "Unsold") body += "<table id=\"" + set + "\">\n";
  for (int i = (page - 1) * perPage; i < page * perPage && i < static_cast<int>(items.size()); ++i) {
    const std::string& number = items[static_cast<size_t>(i)];
    if (set == "Sold" || set == "Unsold") {
      body +=
          "<tr><td class=\"c_PurchasedQty\"><span>1</span></td><td class=\"c_SalePrice\"><span>US "
          "$1.00</span>"
          "</td><td class=\"c_Title\"><a href=\"https://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&amp;item=" +
          number + "\">Sold " + number + "</a></td></tr>\n";
    } else {
      body += "<div class=\"row\"><div id=\"itIn\"><a href=\"https://www.ebay.com/itm/Item-/" + number +
              "?pt=x\">Item " + number + "</a></div></div>\n";
    }
  }
  if (set == "Sold" || set == "Unsold") body += "</table>\n";
  // The page line appears only when the set spans more than one page, 25 rows each unless
  // myebay.perPage says otherwise.
  if (pages > 1)
    body += "<table><tr><td><strong>Page 1</strong> of " + std::to_string(pages) + "</td></tr></table>\n";
  return FakeResponse::Html(body + "</body></html>");
}
}  // namespace

// Binds the list handler to paths under /sch/ and the account set handler to three spellings of
// the command at the ISAPI path, so each spelling reaches the same page.
void RegisterImportPages(FakeAuctionSite& site) {
  site.On("", "/sch/*", ListPage);
  for (const char* command : {"MyeBay", "MyEbayBeta", "MyEbay"})
    site.OnCommand("", "/ws/eBayISAPI.dll", command, MyEbayPage);
}
