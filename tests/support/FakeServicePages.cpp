/*
 * Serves the fake site's routes beside the auction pages: a web snipe server, a download route, a
 * currency-rate table and the watch-list commands. The web snipe scripts decipher the hex "req"
 * query with the server key, check the login and answer in "twres" markup. RegisterWebSnipeServer
 * hands back one shared FakeWebSnipeServer that both handler lambdas capture, so the test sets the
 * answers and reads the record through the same object. Admit is the common gate of both scripts:
 * it runs the HTTP Basic check first, then records the deciphered text and compares its login
 * fields. The other routes keep their switches and results in FakeSiteState::values.
 */
#include "tests/support/FakeServicePages.h"

#include <cstdio>

#include "engine/requests/WebSnipeRequest.h"
#include "site/Currency.h"
#include "tests/support/FakeAuctionSite.h"

namespace {

// The sign-in page eBay answers instead when the session is missing; its
// form posts to the fake's sign-in pages.
const char kSignInPage[] =
    "<html><head><title>Sign in</title></head><body><p>Please sign in to your account</p>"
    "<form name=\"SignInForm\" action=\"https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome&amp;"
    "co_partnerId=2&amp;siteid=0\" method=\"post\">"
    "<input type=\"hidden\" name=\"MfcISAPICommand\" value=\"SignInWelcome\">"
    "<input type=\"text\" name=\"userid\" value=\"\"><input type=\"password\" name=\"pass\" value=\"\">"
    "</form></body></html>";

// Standard Base64 of the raw bytes, used to build the expected HTTP Basic header. Each whole
// 3-byte group gives 4 characters, and a leftover of 1 or 2 bytes gives 2 or 3 characters padded
// with "==" or "=". For 4 input bytes, the loop handles one group (4 characters), then i is 3 with
// one byte left, giving 2 characters and "==", 8 in all.
std::string Base64(const std::string& in) {
  static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  while (i + 2 < in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += table[v & 63];
    i += 3;
  }
  // The bits of the missing bytes are zero in v, so only the characters those bytes would wholly
  // fill become '='.
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += table[v >> 18];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// The "key:value;" fields of a deciphered request text.
std::string Field(const std::string& text, const std::string& name) {
  std::string marker = name + ":";
  size_t at = 0;
  while ((at = text.find(marker, at)) != std::string::npos) {
    // A name counts only at the start or right after a ';'. So asking for "user" in
    // "tw:tarnwick;xuser:a;user:bob" skips "xuser:" and returns "bob". The last field needs no
    // closing ';' and runs to the end.
    if (at == 0 || text[at - 1] == ';') {
      size_t start = at + marker.size();
      size_t end = text.find(';', start);
      return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += marker.size();
  }
  return std::string();
}

// The raw (not decoded) value of "name=" in a query or body.
std::string RawField(const std::string& text, const std::string& name) {
  size_t at = 0;
  while ((at = text.find(name + "=", at)) != std::string::npos) {
    // The name must follow the start, '&', '?' or a newline, so "req" is not matched inside
    // "xreq=". The value ends at the next '&', newline or end of text.
    if (at == 0 || text[at - 1] == '&' || text[at - 1] == '?' || text[at - 1] == '\n') {
      size_t start = at + name.size() + 1;
      size_t end = text.find_first_of("&\n", start);
      return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += name.size();
  }
  return std::string();
}

// The 401 with a Basic challenge, answered when the Authorization header is missing or differs
// from the expected one.
FakeResponse Unauthorized() {
  FakeResponse r;
  r.status = 401;
  r.reason = "Unauthorized";
  r.body = "<html>401</html>";
  r.AddHeader("WWW-Authenticate", "Basic realm=\"twsrv\"");
  return r;
}

// Checks the HTTP login and the web snipe login of a request; the request
// text goes into the record.
bool Admit(FakeWebSnipeServer& server, const FakeRequest& request, std::string& text, FakeResponse* refusal) {
  // The HTTP login comes first, so a request refused here is neither recorded in requestTexts nor
  // counted in refusedLogins. With credentials "u:p", the header must equal "Basic " plus Base64
  // of "u:p" exactly.
  if (!server.httpCredentials.empty() &&
      request.Header("Authorization") != "Basic " + Base64(server.httpCredentials)) {
    *refusal = Unauthorized();
    return false;
  }
  text = WebSnipeUnhex(RawField(request.query, "req"), server.key.c_str());
  // The text is recorded before the login check, so refused web snipe logins still leave their
  // text for the test.
  server.requestTexts.push_back(text);
  if (Field(text, "tw") != "tarnwick" || Field(text, "user") != server.user ||
      Field(text, "pass") != server.passwordDigest) {
    ++server.refusedLogins;
    *refusal = FakeResponse::Html("<twres><id>3</id><text>Wrong login</text><cnt>0</cnt></twres>");
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<FakeWebSnipeServer> RegisterWebSnipeServer(FakeAuctionSite& site) {
  // The record is shared so that the lambdas and the returned pointer keep the same object alive
  // after this returns.
  auto server = std::make_shared<FakeWebSnipeServer>();
  site.On(kFakeWebSnipeHost, "/twsrv/www/web/tw_ongetitems.php",
          [server](const FakeRequest& request, FakeSiteState&) {
            FakeResponse refusal;
            std::string text;
            // rawReply is checked before the login, so requests answered with it are never
            // recorded.
            if (!server->rawReply.empty()) return FakeResponse::Html(server->rawReply);
            if (!Admit(*server, request, text, &refusal)) return refusal;
            // cnt is the number of held rows. Rows are tagged row0, row1, ... without padding,
            // unlike the send script's row000.
            std::string page = "<html><body><twres><id>" + std::to_string(server->getId) + "</id><text>" +
                               server->getText + "</text><cnt>" + std::to_string(server->heldRows.size()) +
                               "</cnt></twres><table n='res'>";
            for (size_t i = 0; i < server->heldRows.size(); ++i)
              page += "<tr n='row" + std::to_string(i) + "'>" + server->heldRows[i] + "</tr>";
            page += "</table></body></html>";
            return FakeResponse::Html(page);
          });
  site.On(kFakeWebSnipeHost, "/twsrv/www/web/tw_onsenditems.php",
          [server](const FakeRequest& request, FakeSiteState&) {
            FakeResponse refusal;
            std::string text;
            if (!server->rawReply.empty()) return FakeResponse::Html(server->rawReply);
            // The POST check comes after rawReply, so a set rawReply answers a GET as well.
            if (request.method != "POST") return FakeResponse::NotFound();
            if (!Admit(*server, request, text, &refusal)) return refusal;
            server->lastBody = request.body;
            // rows and lastBody hold only the latest send.
            server->rows.clear();
            // The row count comes from the deciphered "rows" field. A missing or non-numeric field
            // gives 0, and the reply then has no rows.
            int count = std::atoi(Field(text, "rows").c_str());
            std::string page = "<html><twres><id>" + std::to_string(server->sendId) + "</id><text>" +
                               server->sendText + "</text></twres>";
            for (int i = 0; i < count; ++i) {
              char name[16];
              // Names are zero-padded to three digits: i = 7 gives "row007". That name is both the
              // body field read and the tag echoed back.
              std::snprintf(name, sizeof(name), "row%03d", i);
              std::string row = WebSnipeUnhex(RawField(request.body, name), server->key.c_str());
              server->rows.emplace_back(name, row);
              std::string item;
              // The echoed item is the text between the first <a> and </a> of the deciphered row;
              // if either is missing it is empty.
              size_t a = row.find("<a>"), e = row.find("</a>");
              if (a != std::string::npos && e != std::string::npos) item = row.substr(a + 3, e - a - 3);
              // A row index found in rowErrors answers that code and text; every other row answers
              // 0 and "stored".
              auto error = server->rowErrors.find(i);
              page += "<" + std::string(name) + "><a>" + item + "</a><aerr>" +
                      std::to_string(error != server->rowErrors.end() ? error->second.first : 0) +
                      "</aerr><atxt>" +
                      (error != server->rowErrors.end() ? error->second.second : std::string("stored")) +
                      "</atxt></row>";
            }
            page += "</html>";
            return FakeResponse::Html(page);
          });
  return server;
}

// The letters a to z repeat from 'a', so a 28-byte body is the alphabet followed by "ab". Any two
// sizes therefore share their common prefix.
std::string FakeDownloadBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

void RegisterDownloadPages(FakeAuctionSite& site) {
  site.On(kFakeWebSnipeHost, "/download/*", [](const FakeRequest&, FakeSiteState& state) {
    size_t size = 1000;
    if (state.values.count("download.size")) size = std::stoul(state.values["download.size"]);
    // download.short is read after download.size, so it wins when both are set. The body is then
    // just that many bytes, with nothing marking it as cut short.
    if (state.values.count("download.short")) size = std::stoul(state.values["download.short"]);
    FakeResponse r;
    r.body = FakeDownloadBytes(size);
    r.AddHeader("Content-Type", "application/octet-stream");
    return r;
  });
}

void RegisterRatePages(FakeAuctionSite& site) {
  site.On("", "/table/*", [](const FakeRequest&, FakeSiteState& state) {
    // Any other rates.page value serves the table.
    if (state.values["rates.page"] == "garbage")
      return FakeResponse::Html("<html><p>Service moved</p></html>");
    std::string page = "<html><body><table class='tablesorter ratesTable'><tbody>";
    const CurrencyRow* table = GetCurrencyTable();
    // Entry 0 of the currency table is skipped, and the walk stops at the first entry whose
    // PageSymbol is null.
    for (int i = 1; table[i].PageSymbol; ++i) {
      std::string iso = table[i].IsoCode;
      char rate[32];
      // The default rate grows with the index: entry 1 gets "1.100000" and entry 2 gets
      // "1.200000".
      std::snprintf(rate, sizeof(rate), "%.6f", 1.0 + i / 10.0);
      // A rate.<ISO> override is inserted exactly as given, with no formatting.
      std::string value = state.values.count("rate." + iso) ? state.values["rate." + iso] : rate;
      page += "<tr><td>" + iso +
              "</td><td class='rtRates'><a href='https://rates.test/graph/?from=USD&amp;to=" + iso + "'>" +
              value + "</a></td></tr>";
    }
    page += "</tbody></table></body></html>";
    return FakeResponse::Html(page);
  });
}

void RegisterWatchListPages(FakeAuctionSite& site) {
  site.OnCommand("", "/ws/eBayISAPI.dll", "MakeTrack", [](const FakeRequest& request, FakeSiteState& state) {
    // Without an account for the session cookie, the request gets the sign-in page in place of the
    // watch confirmation.
    FakeAccount* account = state.AccountForSession(request.Cookie(state.sessionCookieName));
    if (!account) return FakeResponse::Html(kSignInPage);
    // Each call appends " N", so watching 5 and then 7 leaves " 5 7", and watching an item twice
    // lists it twice.
    state.values["watch." + account->user] += " " + request.QueryValue("item");
    return FakeResponse::Html("<html><body>The item has been added to your Watch list.</body></html>");
  });
  site.OnCommand("", "/ws/eBayISAPI.dll", "MyEbayBeta", [](const FakeRequest& request, FakeSiteState& state) {
    FakeAccount* account = state.AccountForSession(request.Cookie(state.sessionCookieName));
    // A GET from a signed-in user also gets the sign-in page; only a signed-in POST stores a note.
    if (!account || request.method != "POST") return FakeResponse::Html(kSignInPage);
    // A later note for the same LineID replaces the earlier one.
    state.values["note." + request.FormValue("LineID")] = request.FormValue("Note");
    return FakeResponse::Html("<html><body>Note saved</body></html>");
  });
}
