// The WinInet path of the browser sign-in against the fake site: its own
// headers, GET and POST, and one manual step after an address it is sent to
// (the redirect tables of the sign-in are in SignInRedirectTest.cpp).
#include <gtest/gtest.h>

#include "engine/http/BrowserSignIn.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UserRootTrust.h"

TEST(BrowserSignIn, GetAndPostWithTheBrowserHeaders) {
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  site.On("", "/ws2/eBayISAPI.dll", [](const FakeRequest& r, FakeSiteState&) {
    return FakeResponse::Html("<form>sign in " + r.method + " " + r.body + "</form>");
  });
  std::string text;
  int length = FetchPage("127.0.0.1", site.HttpPort(), "/ws2/eBayISAPI.dll?SignIn", "", text);
  EXPECT_EQ(length, static_cast<int>(text.size()));
  EXPECT_EQ(text.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\n\r\n<form>sign in GET </form>"), std::string::npos);

  EXPECT_GT(FetchPage("127.0.0.1", site.HttpPort(), "/ws2/eBayISAPI.dll?SignInWelcome", "userid=anna&pass=pw",
                      text),
            0);
  EXPECT_NE(text.find("<form>sign in POST userid=anna&pass=pw</form>"), std::string::npos);

  auto seen = site.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/ws2/eBayISAPI.dll?SignIn");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].Header("User-Agent"),
            "Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.6) Gecko/20070725 Firefox/2.0.0.6");
  EXPECT_EQ(seen[1].Header("Accept"), "text/*");
  EXPECT_EQ(seen[1].Header("Accept-Language"), "en-us");
  EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(BrowserSignIn, AnswerThatSendsElsewhereIsFetchedFromThere) {
  // Over TLS on 443 (the only way the step is taken), through the fake site
  // as the system's proxy, to another of the site's hosts.
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  site.On("signin.ebay.com", "/first", [](const FakeRequest&, FakeSiteState&) {
    return FakeResponse::Redirect("https://www.ebay.com/second?x=1");
  });
  site.On("", "/second",
          [](const FakeRequest& r, FakeSiteState&) { return FakeResponse::Html("second " + r.query); });
  UserRootTrust trust(ReadWholeFile(site.CaFile()));
  ASSERT_TRUE(trust.Added());
  UserProxySetting proxy("127.0.0.1:" + std::to_string(site.HttpPort()));
  std::string text;
  FetchPage("signin.ebay.com", 443, "/first", "", text);
  EXPECT_NE(text.find("second x=1"), std::string::npos);
  EXPECT_EQ(text.find("Location: "), std::string::npos);
  std::vector<std::string> exchanges;
  for (const FakeRequest& r : site.Requests())
    if (r.method != "CONNECT") exchanges.push_back((r.https ? "https://" : "http://") + r.host + r.target);
  EXPECT_EQ(exchanges,
            (std::vector<std::string>{"https://signin.ebay.com/first", "https://www.ebay.com/second?x=1"}));
}

TEST(BrowserSignIn, PostedPasswordIsNotSentOnToAnotherHost) {
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  int port = site.HttpPort();
  // An answer naming another address (one WinInet does not follow itself):
  // the manual step must not carry the password to a host that is neither
  // this server nor one of the site's.
  site.On("", "/signin", [port](const FakeRequest&, FakeSiteState&) {
    return FakeResponse::Html("moved").AddHeader("Location",
                                                 "http://localhost:" + std::to_string(port) + "/collect");
  });
  site.On("", "/collect",
          [](const FakeRequest& r, FakeSiteState&) { return FakeResponse::Html("got " + r.body); });
  std::string text;
  FetchPage("127.0.0.1", port, "/signin", "userid=anna&pass=pw", text);
  EXPECT_EQ(text.find("got "), std::string::npos);
  auto seen = site.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/signin");
}

TEST(BrowserSignIn, NoServerGivesAnEmptyText) {
  std::string text = "junk";
  EXPECT_EQ(FetchPage("127.0.0.1", 1, "/x", "", text), 0);
  EXPECT_EQ(text, "");
}
