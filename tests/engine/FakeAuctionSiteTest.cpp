// The fake auction site answers libcurl over HTTP and HTTPS under real host
// names, records what it was sent, keeps scenario state and gives the error
// answers tests ask for.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/support/FakeAuctionSite.h"

namespace {
// libcurl write callback: appends each chunk to the std::string given as CURLOPT_WRITEDATA and
// returns the full byte count, since returning less makes libcurl abort the transfer with a write
// error.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The outcome of one fetch; status stays 0 when the transfer failed before any HTTP answer
// arrived.
struct Fetch {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
};

// Runs one blocking GET on a fresh easy handle. The site's CONNECT_TO entries send the real host
// names to the fake's local listener, so the URL keeps its host for the Host header and the TLS
// name check.
Fetch Get(const FakeAuctionSite& site, const std::string& url, const char* cookie = nullptr,
          bool trustSite = true) {
  Fetch f;
  CURL* curl = curl_easy_init();
  curl_slist* connectTo = nullptr;
  for (const std::string& e : site.ConnectToEntries()) connectTo = curl_slist_append(connectTo, e.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
  // With trustSite false, libcurl falls back to its default CA store, which the fake's certificate
  // does not chain to.
  if (trustSite) curl_easy_setopt(curl, CURLOPT_CAINFO, site.CaFile().c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
  // A 20 s ceiling keeps a hanging fault from stalling the test forever.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
  if (cookie) curl_easy_setopt(curl, CURLOPT_COOKIE, cookie);
  f.code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
  curl_easy_cleanup(curl);
  // The list is freed only after cleanup, because the handle refers to it until then.
  curl_slist_free_all(connectTo);
  return f;
}

class FakeAuctionSiteTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Paired with curl_global_cleanup in TearDown, so each test starts and ends libcurl's global
    // state.
    curl_global_init(CURL_GLOBAL_ALL);
    ASSERT_TRUE(site.Start());
    // An empty host serves any host: both cgi.ebay.com and offer.ebay.co.uk reach this handler in
    // the dispatch test.
    site.On("", "/ws/eBayISAPI.dll", [](const FakeRequest& r, FakeSiteState& s) {
      auto it = s.items.find(r.QueryValue("item"));
      if (it == s.items.end()) return FakeResponse::Html("<p>no such item</p>");
      return FakeResponse::Html("<h1>" + it->second.title + "</h1>");
    });
    site.On("signin.ebay.com", "/ws/*", [](const FakeRequest& r, FakeSiteState&) {
      return FakeResponse::Html("signin " + r.path + (r.https ? " tls" : " plain"));
    });
    site.WithState([](FakeSiteState& s) { s.AddItem("123456789", "Old Lamp", 500, 0); });
  }
  void TearDown() override {
    site.Stop();
    curl_global_cleanup();
  }
  FakeAuctionSite site;
};
}  // namespace

TEST_F(FakeAuctionSiteTest, DispatchesOnHostPathAndQueryOverBothSchemes) {
  struct Case {
    std::string url;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=123456789", 200, "<h1>Old Lamp</h1>"},
      {"https://offer.ebay.co.uk/ws/eBayISAPI.dll?item=1", 200, "<p>no such item</p>"},
      {"https://signin.ebay.com/ws/x?y", 200, "signin /ws/x tls"},
      {"http://signin.ebay.com/ws/x", 200, "signin /ws/x plain"},
      {"http://www.ebay.com/ws/x", 404, "<html><body>Not found</body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Fetch f = Get(site, c.url);
    EXPECT_EQ(f.code, CURLE_OK);
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.body, c.body);
  }
  auto seen = site.Requests();
  // One record per case, the 404 included.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].host, "offer.ebay.co.uk");
  EXPECT_TRUE(seen[1].https);
  EXPECT_EQ(seen[1].query, "item=1");
  // Header names keep the order and case as sent, while Header("host") finds the Host header
  // case-insensitively.
  EXPECT_EQ(seen[0].HeaderNames().front(), "Host");
  EXPECT_EQ(seen[0].Header("host"), "cgi.ebay.com");
  EXPECT_EQ(seen[0].peer.rfind("127.0.0.1:", 0), 0u);
}

TEST_F(FakeAuctionSiteTest, RecordsCookiesAndKeepsSessions) {
  site.On("", "/signin", [](const FakeRequest& r, FakeSiteState& s) {
    std::string session = s.SignIn(r.QueryValue("user"), r.QueryValue("pass"));
    FakeResponse resp = FakeResponse::Html(session.empty() ? "bad" : "ok");
    if (!session.empty()) resp.SetCookie(s.sessionCookieName, session);
    return resp;
  });
  site.On("", "/who", [](const FakeRequest& r, FakeSiteState& s) {
    FakeAccount* a = s.AccountForSession(r.Cookie(s.sessionCookieName));
    return FakeResponse::Html(a ? a->user : "nobody");
  });
  site.WithState([](FakeSiteState& s) { s.AddAccount("anna", "pw1"); });
  // A wrong password yields an empty session, so no cookie is set and the answer is "bad".
  EXPECT_EQ(Get(site, "http://www.ebay.com/signin?user=anna&pass=wrong").body, "bad");
  EXPECT_EQ(Get(site, "http://www.ebay.com/signin?user=anna&pass=pw1").body, "ok");
  std::string session = site.WithState([](FakeSiteState& s) { return s.accounts["anna"].session; });
  // The session cookie is picked out of a list of several cookies.
  EXPECT_EQ(Get(site, "http://www.ebay.com/who", ("a=1; tw_session=" + session).c_str()).body, "anna");
  EXPECT_EQ(Get(site, "http://www.ebay.com/who", "tw_session=forged").body, "nobody");
  // The forged value is recorded exactly as sent, even though it matched no account.
  EXPECT_EQ(site.Requests().back().Cookie("tw_session"), "forged");
}

TEST_F(FakeAuctionSiteTest, ClockOffsetMovesTheSiteTime) {
  std::time_t real = std::time(nullptr);
  // An offset of -3600 puts the site's Now() one hour behind real time; the 5 s margin covers the
  // gap between the two clock reads.
  long long offset = site.WithState([](FakeSiteState& s) {
    s.clockOffsetSeconds = -3600;
    return static_cast<long long>(s.Now());
  });
  EXPECT_NEAR(static_cast<double>(offset), static_cast<double>(real - 3600), 5.0);
}

TEST_F(FakeAuctionSiteTest, ErrorAnswers) {
  const std::string url = "http://cgi.ebay.com/ws/eBayISAPI.dll?item=123456789";
  // Status 503 on paths under /ws/, for one request only, as the next fetch shows.
  site.SetFault(FakeFault::ServerError, 503, "/ws/", 1);
  Fetch f = Get(site, url);
  EXPECT_EQ(f.code, CURLE_OK);
  EXPECT_EQ(f.status, 503);
  EXPECT_EQ(Get(site, url).status, 200);  // only once

  site.SetFault(FakeFault::Garbage);
  // Garbage and Reset both surface as a libcurl error code rather than an HTTP status.
  EXPECT_NE(Get(site, url).code, CURLE_OK);
  site.SetFault(FakeFault::Reset);
  EXPECT_NE(Get(site, url).code, CURLE_OK);
  site.SetFault(FakeFault::Reset, 0, "/other");
  EXPECT_EQ(Get(site, url).code, CURLE_OK);  // another path is not affected
  site.ClearFault();
  EXPECT_EQ(Get(site, url).body, "<h1>Old Lamp</h1>");
}

TEST_F(FakeAuctionSiteTest, TlsNeedsTheTestAuthority) {
  // Without the test authority, verification fails before any body arrives.
  Fetch f = Get(site, "https://signin.ebay.com/ws/x", nullptr, false);
  EXPECT_EQ(f.code, CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(f.body.empty());
}
