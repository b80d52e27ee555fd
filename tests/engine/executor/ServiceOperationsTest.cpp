// The web snipe exchange and the other operations against the fake site:
// the web snipe server's requests deciphered byte for byte, its replies and
// refusals, downloads with progress, the connection test with and without
// the fake's proxy mode, the currency rates and the watch list with its note.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionItem.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "engine/executor/OtherOperations.h"
#include "engine/executor/WebSnipeOperations.h"
#include "engine/http/PageDump.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "engine/requests/WebSnipeRequest.h"
#include "settings/WebSnipeSettings.h"
#include "site/Currency.h"
#include "tests/engine/executor/ExecutorFixture.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/MessagePump.h"

namespace {

// Adds the web snipe server, download, rate and watch-list pages to the fake, and gives the
// program's web snipe settings credentials that match what the fake server checks.
class ServiceOperationsTest : public ExecutorTest {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    server = RegisterWebSnipeServer(site);
    RegisterDownloadPages(site);
    RegisterRatePages(site);
    RegisterWatchListPages(site);
    WebSnipeSettings& ws = GetWebSnipeSettings();
    // Reset to defaults before the fields are set, and again in TearDown, so no test sees another
    // test's address or logins.
    ws = WebSnipeSettings();
    ws.User = "joe";
    ws.Pass = "a";
    ws.BaseAddress = kFakeWebSnipeBase;
    ws.HttpUser = "tw";
    ws.HttpPass = "h1";
    // The fake server's expectations are written inside WithState, as is every other read or write
    // of server in these tests.
    site.WithState([&](FakeSiteState&) {
      server->user = "joe";
      // The digest the fake accepts as the password; the request texts checked below must carry
      // this same digest.
      server->passwordDigest = "0c9669ec677a29edba9daea8a68227df";
      // The "user:password" form of HttpUser and HttpPass above, which the worker has to send as
      // its HTTP login.
      server->httpCredentials = "tw:h1";
      return 0;
    });
  }
  void TearDown() override {
    GetWebSnipeSettings() = WebSnipeSettings();
    ExecutorTest::TearDown();
  }
  std::shared_ptr<FakeWebSnipeServer> server;
};

// Builds n rows that differ in every field the row text carries: Snipes(3) gives numbers 10, 11
// and 12, max bids 2500 to 2502 and times one second apart.
std::vector<WebSnipeRow> Snipes(int n) {
  std::vector<WebSnipeRow> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    rows[i].Number = 10 + i;
    rows[i].ItemNumber = "11122233344" + std::to_string(i);
    rows[i].S = 1;
    rows[i].Quantity = 1;
    rows[i].MaxBid = 2500 + i;
    rows[i].LeadSeconds = 6;
    rows[i].EbayUser = "ebayjoe";
    rows[i].EbayPassword = "ebaysecret";
    rows[i].Time = CTime(2026, 12, 12, 22, 0, i);
  }
  return rows;
}

TEST_F(ServiceOperationsTest, SendingThreeSnipesPostsThreeRowsAndSaysRowsThree) {
  CWebSnipeRecord record;
  record.Snipes = Snipes(3);
  site.WithState([&](FakeSiteState&) {
    // The server refuses row 1 alone, with code 17; the other rows are stored, and the record's
    // overall text is still "Stored".
    server->rowErrors[1] = {17, "Auction ended"};
    return 0;
  });
  CPageDump dump;
  // Records every stream of the exchange under type 735, for the check at the end on what is kept.
  dump.Reset(735);
  CEbayWorker worker(0, &dump);
  EXPECT_EQ(WebSnipeSendItems(worker, &record), 0);
  EXPECT_EQ(record.Result, 0);
  EXPECT_EQ(record.Text, "Stored");
  site.WithState([&](FakeSiteState&) {
    EXPECT_EQ(server->refusedLogins, 0);
    // The deciphered request text of the send: the HTTP login name, request 3, the user, the
    // password digest and a row count of 3.
    EXPECT_EQ(server->requestTexts.back(),
              "tw:tarnwick;req:3;user:joe;pass:0c9669ec677a29edba9daea8a68227df;rows:3");
    // Rows go as "row000=" first and each following one after "\n&", with a newline closing the
    // body.
    EXPECT_EQ(server->lastBody.rfind("row000=", 0), 0u);
    EXPECT_NE(server->lastBody.find("\n&row001="), std::string::npos);
    EXPECT_NE(server->lastBody.find("\n&row002="), std::string::npos);
    EXPECT_EQ(server->lastBody.back(), '\n');
    // The whole body must equal, byte for byte, what the builder makes from the same rows and key.
    EXPECT_EQ(server->lastBody, BuildWebSnipeRowsBody(record.Snipes, "Tz4Rk9Wd"));
    EXPECT_EQ(server->rows.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server->rows[i].second, FormatWebSnipeRowText(i, record.Snipes[i]));
    return 0;
  });
  // Per-row refusal codes and texts come back into the matching snipe: row 0 is clean, row 1
  // carries 17 and its text.
  EXPECT_EQ(record.Snipes[0].Error, 0);
  EXPECT_EQ(record.Snipes[1].Error, 17);
  EXPECT_EQ(record.Snipes[1].ErrorText, "Auction ended");
  // No enciphered value or row in what the exchange left for diagnosis.
  ASSERT_GT(dump.StreamCount(), 0u);
  // The dump's extra text and every stream header together are what stays behind for diagnosis.
  std::string kept = dump.Extra();
  for (size_t i = 0; i < dump.StreamCount(); ++i) kept += dump.StreamAt(i).header;
  EXPECT_NE(kept.find("tw_onsenditems.php"), std::string::npos);
  site.WithState([&](FakeSiteState&) {
    // Characters 7 to 38 of the body are the first 32 characters of row 0's enciphered value, just
    // after "row000=".
    std::string req = server->lastBody.substr(7, 32);
    EXPECT_EQ(kept.find(req), std::string::npos);
    return 0;
  });
  // Likewise, no 32-character start of the enciphered request text may be kept.
  EXPECT_EQ(
      kept.find(WebSnipeHex(FormatWebSnipeSendText("joe", "0c9669ec677a29edba9daea8a68227df", 3), "Tz4Rk9Wd")
                    .substr(0, 32)),
      std::string::npos);
}

// A row without n='i' is dropped, so two held rows give one auction; a reply that is not in table
// form gives 205 and no auction.
TEST_F(ServiceOperationsTest, GetRepliesAreReadAsTheTableSays) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    const char* raw;
    int result;
    int auctions;
  };
  const Case cases[] = {
      {"nothing held", {}, nullptr, 0, 0},
      {"two held, one without n='i'",
       {"<td n='i'>123456789012</td><td n='q'>1</td><td n='p'>990</td><td n='t'>5</td><td n='u'>ebayjoe</td>"
        "<td n='tw'>20261212080000</td>",
        "<td n='q'>1</td>"},
       nullptr,
       0,
       1},
      {"not a reply", {}, "<html>Maintenance</html>", 205, 0},
  };
  for (const Case& c : cases) {
    site.WithState([&](FakeSiteState&) {
      server->heldRows = c.rows;
      server->rawReply = c.raw ? c.raw : "";
      return 0;
    });
    CWebSnipeRecord record;
    CEbayWorker worker;
    EXPECT_EQ(WebSnipeGetItems(worker, &record), c.result) << c.what;
    EXPECT_EQ(record.Auctions.GetSize(), c.auctions) << c.what;
    if (c.auctions == 1) {
      auto* a = static_cast<CAuctionItem*>(record.Auctions.GetAt(0));
      // From the first row, n='p' 990 becomes MaxBid 990 and n='tw' 20261212080000 becomes
      // AddedTime 2026-12-12 08:00:00.
      EXPECT_STREQ(a->ItemNumber, "123456789012");
      EXPECT_EQ(a->MaxBid, 990);
      EXPECT_EQ(a->AddedTime, CTime(2026, 12, 12, 8, 0, 0));
    }
  }
  site.WithState([&](FakeSiteState&) {
    // The first get the server saw: its deciphered request text holds the user and the password
    // digest.
    EXPECT_EQ(server->requestTexts.front(),
              "tw:tarnwick;user:joe;pass:0c9669ec677a29edba9daea8a68227df;empty:1;empty2:2");
    return 0;
  });
}

// An http address and an empty one are both refused before any exchange, for send and get alike,
// with a text that names the server address.
TEST_F(ServiceOperationsTest, AnHttpBaseAddressOrNoneSendsNothing) {
  const char* bases[] = {"http://tarnwick.test/twsrv/www/web", ""};
  for (const char* base : bases) {
    GetWebSnipeSettings().BaseAddress = base;
    CWebSnipeRecord record;
    record.Snipes = Snipes(1);
    CEbayWorker worker;
    EXPECT_NE(WebSnipeSendItems(worker, &record), 0) << base;
    EXPECT_NE(record.Text.find("web snipe server address"), std::string::npos) << record.Text;
    EXPECT_NE(WebSnipeGetItems(worker, &record), 0);
  }
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(ServiceOperationsTest, ATransferFailureGivesTheCommunicationText) {
  // A reset on every web snipe path makes the send fail in the transport.
  site.SetFault(FakeFault::Reset, 0, "/twsrv/");
  CWebSnipeRecord record;
  record.Snipes = Snipes(1);
  CEbayWorker worker;
  int result = WebSnipeSendItems(worker, &record);
  EXPECT_GT(result, kCommErrorBase);
  char text[256];
  FormatCommError(result, text, sizeof(text));
  // The record's text is the same text that FormatCommError gives for that code.
  EXPECT_EQ(record.Text, text);
  EXPECT_FALSE(record.Text.empty());
}

TEST_F(ServiceOperationsTest, WithoutTheHttpLoginTheServerRefuses) {
  // With no HTTP login name the worker sends no Authorization header, and the server's refusal is
  // read as 205.
  GetWebSnipeSettings().HttpUser = "";
  CWebSnipeRecord record;
  CEbayWorker worker;
  WebSnipeGetItems(worker, &record);
  ASSERT_FALSE(site.Requests().empty());
  EXPECT_EQ(site.Requests().back().Header("Authorization"), "");
  EXPECT_EQ(record.Result, 205);
}

// A window that counts the progress notices of a download.
struct ProgressWindow {
  // The Data of each counted notice; static so that the window procedure, which has no object, can
  // add to it.
  static inline std::vector<LPARAM> pieces;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Each counted notice's Data holds the bytes of one piece: for the whole download they must
    // add up to 70000.
    if (msg == WM_UI_MESSAGE && wp == 10)
      pieces.push_back(reinterpret_cast<LPARAM>(reinterpret_cast<CUiMessage*>(lp)->Data));
    // Every message, counted or not, still goes on to the default procedure.
    return ::DefWindowProcA(hwnd, msg, wp, lp);
  }
};

TEST_F(ServiceOperationsTest, DownloadsAsTheTableSays) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &ProgressWindow::Proc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwDownloadProgress";
  ::RegisterClassA(&wc);
  HWND window =
      ::CreateWindowExA(0, "TwDownloadProgress", "", 0, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  TempFolder temp;
  struct Case {
    const char* what;
    std::string url;
    std::string path;
    long expected;
    const char* shortBy;
    int result;
    bool file;
  };
  // "short" cuts the answer and, with 70000 expected, gives 221 and no file; "any size" also cuts
  // it but expects no size (0) and succeeds; the http address is refused with 7001; a path in a
  // missing folder gives 209.
  const Case cases[] = {
      {"whole", "https://tarnwick.test/download/setup.exe", temp.File("a.bin"), 70000, nullptr, 0, true},
      {"short", "https://tarnwick.test/download/setup.exe", temp.File("b.bin"), 70000, "69000", 221, false},
      {"any size", "https://tarnwick.test/download/setup.exe", temp.File("c.bin"), 0, "10", 0, true},
      {"http refused", "http://tarnwick.test/download/setup.exe", temp.File("d.bin"), 0, nullptr, 7001,
       false},
      {"uncreatable", "https://tarnwick.test/download/setup.exe", temp.File("none\\e.bin"), 0, nullptr, 209,
       false},
  };
  for (const Case& c : cases) {
    // The fake's size is set on each pass and its cut set or erased, so no case keeps the cut of
    // the case before.
    site.WithState([&](FakeSiteState& s) {
      s.values["download.size"] = "70000";
      if (c.shortBy)
        s.values["download.short"] = c.shortBy;
      else
        s.values.erase("download.short");
      return 0;
    });
    ProgressWindow::pieces.clear();
    CDownloadRecord record;
    record.Url = c.url;
    record.FilePath = c.path;
    record.ExpectedSize = c.expected;
    record.ProgressWindow = window;
    CEbayWorker worker;
    EXPECT_EQ(DownloadFile(worker, &record), c.result) << c.what;
    EXPECT_EQ(::GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES, c.file) << c.what;
    if (c.what == std::string("whole")) {
      EXPECT_EQ(ReadWholeFile(c.path), FakeDownloadBytes(70000));
      // Pumps messages for a while so that the progress notices posted to the window reach Proc
      // before they are summed.
      PumpUntil([] { return false; }, 100);
      long total = 0;
      for (LPARAM n : ProgressWindow::pieces) total += static_cast<long>(n);
      EXPECT_GE(ProgressWindow::pieces.size(), 1u);
      EXPECT_EQ(total, 70000);
    }
  }
  ::DestroyWindow(window);
}

TEST_F(ServiceOperationsTest, TheConnectionTestGoesThroughTheProxyWhenAsked) {
  CProxyTestInfo direct;
  direct.Url = "https://tarnwick.test/download/ping";
  CEbayWorker worker;
  // A direct request first: one exchange, not through the proxy.
  EXPECT_EQ(TestConnection(worker, &direct), 0);
  ASSERT_EQ(site.Requests().size(), 1u);
  EXPECT_FALSE(site.Requests()[0].viaProxy);

  // The fake's own HTTP port serves as the proxy; for http and https targets alike the worker
  // opens a CONNECT tunnel first.
  for (const char* url : {"http://tarnwick.test/download/ping", "https://tarnwick.test/download/ping"}) {
    site.ClearRequests();
    CProxyTestInfo proxied;
    proxied.Url = url;
    proxied.UseProxy = 1;
    proxied.ProxyHost = "127.0.0.1";
    proxied.Port = site.HttpPort();
    proxied.ProxyType = 0;
    EXPECT_EQ(TestConnection(worker, &proxied), 0) << url;
    // The proxy is asked for a tunnel, then the page comes through it.
    std::vector<FakeRequest> seen = site.Requests();
    ASSERT_EQ(seen.size(), 2u) << url;
    EXPECT_EQ(seen[0].method, "CONNECT") << url;
    EXPECT_TRUE(seen[1].viaProxy) << url;
    EXPECT_EQ(seen[1].host, "tarnwick.test") << url;
    EXPECT_EQ(seen[1].path, "/download/ping") << url;
  }

  // A proxy that is not there fails the test; the worker's own settings
  // (no proxy) are back afterwards.
  CProxyTestInfo nowhere;
  nowhere.Url = "http://tarnwick.test/download/ping";
  nowhere.UseProxy = 1;
  nowhere.ProxyHost = "127.0.0.1";
  // Port 1, where no proxy listens, makes the test fail in the transport.
  nowhere.Port = 1;
  EXPECT_GT(TestConnection(worker, &nowhere), kCommErrorBase);
  site.ClearRequests();
  // The same worker goes direct again afterwards, so the test's proxy choice did not stay in it.
  EXPECT_EQ(TestConnection(worker, &direct), 0);
  ASSERT_EQ(site.Requests().size(), 1u);
  EXPECT_FALSE(site.Requests()[0].viaProxy);
}

// Options OK rewrites the proxy under the settings' lock, one field after
// another: a worker that starts meanwhile takes the whole new choice, never
// the new host with the old port.
TEST_F(ServiceOperationsTest, AWorkerTakesTheProxyWholeWhileOptionsChangeIt) {
  CAppSettings& settings = GetAppSettings();
  // The options from before the test, put back with RestoreOptionsForTests at the end.
  const AppOptions saved = settings;
  settings.UseProxy = 0;
  settings.ProxyName[0] = '\0';
  settings.ProxyPort = 0;
  settings.ProxyType = 0;
  // While holding the settings lock the test sets the flag and host, starts a worker, waits 300 ms
  // and only then sets the port; a worker that read the settings without the lock would have the
  // new host with port 0 and would not reach the proxy.
  ASSERT_EQ(AcquireLock(kLockSettings), 1);
  settings.UseProxy = 1;
  SafeFormat(settings.ProxyName, sizeof settings.ProxyName, "%s", "127.0.0.1");
  int result = -1;
  std::thread request([&result] {
    CEbayWorker worker;
    worker.PrepareStream(nullptr, "", kCookieSaveWhenQuiet);
    worker.Stream().url = "http://tarnwick.test/download/ping";
    result = worker.PerformStream();
  });
  ::Sleep(300);
  settings.ProxyPort = site.HttpPort();
  // Releasing the lock lets the waiting worker read the flag, host, port and type together.
  ReleaseLock(kLockSettings);
  request.join();
  settings.RestoreOptionsForTests(saved);
  EXPECT_EQ(result, 0);
  std::vector<FakeRequest> seen = site.Requests();
  ASSERT_FALSE(seen.empty());
  // The request went through the proxy, which it could do only with the new host and the new port
  // together.
  EXPECT_TRUE(seen.back().viaProxy);
  EXPECT_EQ(seen.back().path, "/download/ping");
}

TEST_F(ServiceOperationsTest, RatesAreReadIntoTheCurrencyTable) {
  CurrencyRow* table = GetCurrencyTable();
  int eur = -1;
  // Walks the rows from index 1 until a null PageSymbol and keeps the EUR row's index.
  for (int i = 1; table[i].PageSymbol; ++i)
    if (std::string(table[i].IsoCode) == "EUR") eur = i;
  ASSERT_GT(eur, 0);
  // Zeroed so that the rate read from the fake shows.
  table[eur].RateToUsd = 0;
  site.WithState([](FakeSiteState& s) {
    s.values["rate.EUR"] = "0.9175";
    return 0;
  });
  CEbayWorker worker;
  EXPECT_EQ(FetchCurrencyRates(worker, 0), 0);
  EXPECT_DOUBLE_EQ(table[eur].RateToUsd, 0.9175);
  site.WithState([](FakeSiteState& s) {
    // A page that cannot be read gives 205 and leaves the rate read before; the rate 5 on the fake
    // is never taken.
    s.values["rates.page"] = "garbage";
    s.values["rate.EUR"] = "5";
    return 0;
  });
  EXPECT_EQ(FetchCurrencyRates(worker, 0), 205);
  EXPECT_DOUBLE_EQ(table[eur].RateToUsd, 0.9175);
}

// Not signed in, the watch list sends MakeTrack twice instead of once; a note is posted once as a
// MyEbayBeta form with Note and LineID, even when MakeTrack fails with a transport code.
TEST_F(ServiceOperationsTest, WatchListExchangesAsTheTableSays) {
  AddAccount("watcher", "wpass");
  struct Case {
    const char* what;
    bool signedIn;
    const char* note;
    bool failTrack;
    int makeTracks;
    int result;
  };
  const Case cases[] = {
      {"signed in, no note", true, "", false, 1, 0},
      {"sign-in needed", false, "", false, 2, 0},
      {"with a note", true, "pay by friday & ship", false, 1, 0},
      {"make track fails, note saved", true, "n", true, 1, 7056},
  };
  for (const Case& c : cases) {
    site.ClearRequests();
    site.ClearFault();
    if (c.failTrack) {
      // The fault matches only requests on that path that carry item=123456789012.
      FakeFaultRule rule;
      rule.fault = FakeFault::Reset;
      rule.pathPrefix = "/ws/eBayISAPI.dll";
      rule.field = "item";
      rule.value = "123456789012";
      site.AddFault(rule);
    }
    CAuctionItem auction;
    lstrcpyA(auction.ItemNumber, "123456789012");
    auction.SetNotes(c.note);
    CEbayWorker worker;
    if (c.signedIn) {
      // One request signs in first and leaves the cookie behind.
      EXPECT_EQ(worker.IntSignIn(&auction, nullptr), 0);
      site.ClearRequests();
    } else {
      // Clears cookies and accounts, then the account comes back so the worker can sign in when
      // the site asks.
      ResetScenario();
      AddAccount("watcher", "wpass");
    }
    int result = AddToWatchList(worker, &auction);
    if (c.failTrack)
      EXPECT_GT(result, kCommErrorBase) << c.what;
    else
      EXPECT_EQ(result, c.result) << c.what;
    int tracks = 0, notes = 0;
    for (const FakeRequest& r : site.Requests()) {
      // Requests are counted by the query's first word: "MakeTrack" for tracks, "MyEbayBeta" for
      // note posts.
      if (r.query.rfind("MakeTrack", 0) == 0) ++tracks;
      if (r.query.rfind("MyEbayBeta", 0) == 0) {
        ++notes;
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.FormValue("Note"), c.note);
        EXPECT_EQ(r.FormValue("LineID"), "123456789012");
        // The raw form body must show a space as %20 and & as %26 for the case whose note has
        // them.
        EXPECT_NE(r.body.find("Note=pay%20by%20friday%20%26%20ship") == std::string::npos,
                  std::string(c.note) == "pay by friday & ship");
      }
    }
    EXPECT_EQ(tracks, c.makeTracks) << c.what;
    // A note is posted once, and only when the record has one.
    EXPECT_EQ(notes, c.note[0] ? 1 : 0) << c.what;
    // After a success the fake's watch list for the account holds the item.
    if (!c.failTrack)
      site.WithState([&](FakeSiteState& s) {
        EXPECT_NE(s.values["watch.watcher"].find("123456789012"), std::string::npos) << c.what;
        return 0;
      });
  }
}

}  // namespace

namespace {
// A record whose lock is never had (as when another thread holds lock #1
// past its wait).
class UnheldAuction : public CAuctionItem {
public:
  // Lock answers 0, which the watch list reads as the lock not had; Unlock answers 1.
  int Lock(int = 0) override { return 0; }
  int Unlock() override { return 1; }
};
}  // namespace

// The watch list reads the record only under its lock: when the lock is not
// had, nothing is sent and the result says the record was not available.
TEST_F(ServiceOperationsTest, WatchListSendsNothingWhenTheRecordIsNotHeld) {
  AddAccount("watcher", "wpass");
  UnheldAuction auction;
  lstrcpyA(auction.ItemNumber, "123456789012");
  auction.SetNotes("n");
  CEbayWorker worker;
  site.ClearRequests();
  // Nothing is sent and the result is kResultRecordUnavailable.
  EXPECT_EQ(AddToWatchList(worker, &auction), kResultRecordUnavailable);
  EXPECT_TRUE(site.Requests().empty());
}
