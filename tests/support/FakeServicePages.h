// The fake site's pages beside eBay's: the web snipe server on
// "tarnwick.test" ("/twsrv/www/web/..."), a file download route, the
// currency-rate table page and the watch-list pages (MakeTrack and the My
// eBay note) behind the session. Handlers run under the site lock; tests
// change the records below inside FakeAuctionSite::WithState.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakeAuctionSite;

constexpr const char* kFakeWebSnipeHost = "tarnwick.test";
constexpr const char* kFakeWebSnipeBase = "https://tarnwick.test/twsrv/www/web";

// What the web snipe server holds, expects and has seen.
struct FakeWebSnipeServer {
  std::string key = "Tz4Rk9Wd";
  std::string httpCredentials;  // "user:password" the server asks for; empty: none
  std::string user;             // the web snipe login it accepts
  std::string passwordDigest;
  // The get reply: its code, text and rows ("<td n='i'>...</td>..." cells).
  int getId = 0;
  std::string getText = "OK";
  std::vector<std::string> heldRows;
  // The send reply: code and text, and per row index an error and its text.
  int sendId = 0;
  std::string sendText = "Stored";
  std::map<int, std::pair<int, std::string>> rowErrors;
  // When set, answered as it stands to every request.
  std::string rawReply;

  // Record: each request's deciphered "req" text and the deciphered rows of
  // the last send, by name ("row000" ...), with the raw body.
  std::vector<std::string> requestTexts;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string lastBody;
  int refusedLogins = 0;
};

// The web snipe scripts; the returned record is the server's state.
std::shared_ptr<FakeWebSnipeServer> RegisterWebSnipeServer(FakeAuctionSite& site);

// "/download/*" on "tarnwick.test": values["download.size"] bytes of a
// repeating pattern (1000 when unset); values["download.short"] = n answers
// only n of them, as a complete answer.
void RegisterDownloadPages(FakeAuctionSite& site);
// The bytes the download route sends for a size.
std::string FakeDownloadBytes(size_t size);

// "/table/*" on any host: the rate table with a link per currency,
// "from=USD&amp;to=EUR'>0.92</a>"; values["rates.page"] = "garbage"
// answers a page without the table. values["rate.<ISO>"] overrides a rate.
void RegisterRatePages(FakeAuctionSite& site);

// "/ws/eBayISAPI.dll?MakeTrack&item=N": adds the item to the signed-in
// account's watch list (values["watch.<user>"] gets " N"); unsigned: a
// sign-in page.
// "/ws/eBayISAPI.dll?MyEbayBeta&SubmitAction.AddNote=x..." (POST): stores
// the note under values["note.<LineID>"]; unsigned: a sign-in page.
void RegisterWatchListPages(FakeAuctionSite& site);
