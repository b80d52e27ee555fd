// Redirects after a sign-in post, through both ways the program posts one:
// the browser sign-in's WinInet path and the libcurl transport, against the
// fake site over TLS. The post (it carries the password) and the session
// cookie the answer sets must never reach a host outside the site, a sibling
// under the same public suffix ("evil.co.uk" beside "ebay.co.uk") or plain
// http.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/BrowserSignIn.h"
#include "engine/http/HttpStream.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/SiteClient.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UserRootTrust.h"

#include "framework/Win.h"
// After the Windows headers, which it needs.
#include <wininet.h>

namespace {
const char kPost[] = "userid=anna&pass=secret";
const char kCookie[] = "sid";

// Hosts the fake's certificate covers besides the site's: siblings under two
// of the sites' two-label suffixes, and a host of nobody's.
std::vector<std::string> HostNames() {
  std::vector<std::string> names = FakeAuctionSite::DefaultHostNames();
  for (const char* host : {"evil.co.uk", "evil.com.au", "evil.example"}) names.push_back(host);
  return names;
}

// What became of the post after the redirect.
enum class Outcome {
  Refused,  // nothing followed: the browser path gives no page, the transport 7001
  Get,      // followed without the body
  Post,     // followed with the body
};

struct RedirectCase {
  const char* name;
  const char* from;    // the host the sign-in is posted to
  const char* domain;  // the domain of the session cookie its answer sets
  const char* to;      // the answer's Location
  std::vector<int> statuses;
  Outcome browser;
  Outcome transport;
};

const std::vector<int> kTurnToGet = {301, 302, 303};
const std::vector<int> kKeepTheBody = {307, 308};
const std::vector<int> kEveryStatus = {301, 302, 303, 307, 308};

const RedirectCase kCases[] = {
    {"down to http", "signin.ebay.co.uk", "ebay.co.uk", "http://signin.ebay.co.uk/landing", kEveryStatus,
     Outcome::Refused, Outcome::Refused},
    {"sibling under co.uk", "ebay.co.uk", "ebay.co.uk", "https://evil.co.uk/landing", kTurnToGet,
     Outcome::Refused, Outcome::Get},
    {"sibling under co.uk", "ebay.co.uk", "ebay.co.uk", "https://evil.co.uk/landing", kKeepTheBody,
     Outcome::Refused, Outcome::Refused},
    {"sibling of a site host", "signin.ebay.co.uk", "ebay.co.uk", "https://evil.co.uk/landing", kKeepTheBody,
     Outcome::Refused, Outcome::Refused},
    {"sibling under com.au", "ebay.com.au", "ebay.com.au", "https://evil.com.au/landing", kTurnToGet,
     Outcome::Refused, Outcome::Get},
    {"sibling under com.au", "ebay.com.au", "ebay.com.au", "https://evil.com.au/landing", kKeepTheBody,
     Outcome::Refused, Outcome::Refused},
    {"foreign host", "signin.ebay.com", "ebay.com", "https://evil.example/landing", kTurnToGet,
     Outcome::Refused, Outcome::Get},
    {"foreign host", "signin.ebay.com", "ebay.com", "https://evil.example/landing", kKeepTheBody,
     Outcome::Refused, Outcome::Refused},
    {"a name that only ends like the site's", "signin.ebay.com", "ebay.com",
     "https://evil.example\\.ebay.com/landing", kEveryStatus, Outcome::Refused, Outcome::Refused},
    {"same host", "signin.ebay.co.uk", "ebay.co.uk", "https://signin.ebay.co.uk/landing", kTurnToGet,
     Outcome::Get, Outcome::Get},
    {"same host", "signin.ebay.co.uk", "ebay.co.uk", "https://signin.ebay.co.uk/landing", kKeepTheBody,
     Outcome::Post, Outcome::Post},
    {"same host, relative", "signin.ebay.com.au", "ebay.com.au", "/landing", kKeepTheBody, Outcome::Post,
     Outcome::Post},
    {"another host of the site", "signin.ebay.co.uk", "ebay.co.uk", "https://www.ebay.co.uk/landing",
     kTurnToGet, Outcome::Get, Outcome::Get},
    {"another host of the site", "signin.ebay.co.uk", "ebay.co.uk", "https://www.ebay.co.uk/landing",
     kKeepTheBody, Outcome::Refused, Outcome::Post},
};

class SignInRedirectTest : public ::testing::Test {
protected:
  SignInRedirectTest() : site(HostNames()) {}

  void SetUp() override {
    ASSERT_TRUE(StartSiteClient(".redirect" + std::to_string(::GetCurrentProcessId()), site, options, stream,
                                temp, comm));
    // "/signin?status=N&to=...&domain=...": the sign-in answer, which sends
    // the client on and sets the session cookie for the site's domain.
    site.On("", "/signin", [](const FakeRequest& r, FakeSiteState&) {
      FakeResponse answer =
          FakeResponse::Redirect(r.QueryValue("to"), std::atoi(r.QueryValue("status").c_str()));
      answer.SetCookie(kCookie, "session-secret", "." + r.QueryValue("domain"));
      return answer;
    });
    site.On("", "/landing", [](const FakeRequest& r, FakeSiteState&) {
      return FakeResponse::Html("landed " + r.method + " " + r.body);
    });
  }
  void TearDown() override { StopSiteClient(site); }

  static std::string SignInPath(const RedirectCase& c, int status) {
    std::string to;
    for (const char* p = c.to; *p; ++p) to += *p == '\\' ? std::string("%5C") : std::string(1, *p);
    return std::string("/signin?status=") + std::to_string(status) + "&to=" + to + "&domain=" + c.domain;
  }

  // What the site saw after one redirected post: nothing in clear, neither
  // the body nor the session cookie anywhere outside the cookie's domain,
  // and the follow-up (when one was made) as the outcome says.
  void CheckExchanges(const RedirectCase& c, Outcome outcome) {
    std::vector<FakeRequest> exchanges;
    for (const FakeRequest& r : site.Requests()) {
      SCOPED_TRACE(r.method + " " + r.host + r.target);
      if (r.method == "CONNECT") {
        EXPECT_EQ(r.target.substr(r.target.rfind(':')), ":443");
        continue;
      }
      exchanges.push_back(r);
      EXPECT_TRUE(r.https) << "sent in clear";
      if (!HostUnderDomain(r.host, c.domain)) {
        EXPECT_EQ(r.body.find("pass="), std::string::npos) << "the password left the site";
        EXPECT_EQ(r.Cookie(kCookie), "") << "the session cookie left the site";
      }
    }
    ASSERT_EQ(exchanges.size(), outcome == Outcome::Refused ? 1u : 2u);
    EXPECT_EQ(exchanges[0].method, "POST");
    EXPECT_EQ(exchanges[0].host, c.from);
    if (outcome == Outcome::Refused) return;
    const FakeRequest& next = exchanges[1];
    EXPECT_EQ(next.path, "/landing");
    EXPECT_EQ(next.method, outcome == Outcome::Post ? "POST" : "GET");
    EXPECT_EQ(next.body, outcome == Outcome::Post ? kPost : "");
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CTransportOptions options;
  CHttpStream stream;
};
}  // namespace

TEST_F(SignInRedirectTest, BrowserSignInFollowsOnlyWithinTheSiteOverHttps) {
  UserRootTrust trust(ReadWholeFile(site.CaFile()));
  ASSERT_TRUE(trust.Added());
  UserProxySetting proxy("127.0.0.1:" + std::to_string(site.HttpPort()));
  for (const RedirectCase& c : kCases) {
    for (int status : c.statuses) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(status) + " to " + c.to);
      site.ClearRequests();
      std::string text;
      unsigned long error = 0;
      const int length = FetchPage(c.from, 443, SignInPath(c, status), kPost, text, &error);
      if (c.browser == Outcome::Refused) {
        // A redirect the sign-in will not follow is no page: the caller
        // reports it with WinInet's own code for a failed redirect.
        EXPECT_EQ(length, 0);
        EXPECT_EQ(error, static_cast<unsigned long>(ERROR_HTTP_REDIRECT_FAILED));
      } else {
        EXPECT_NE(text.find(std::string("landed ") + (c.browser == Outcome::Post ? "POST " : "GET ")),
                  std::string::npos);
      }
      CheckExchanges(c, c.browser);
    }
  }
}

TEST_F(SignInRedirectTest, TransportCarriesThePostOnlyWithinTheSiteOverHttps) {
  CStreamRequest request;
  for (const RedirectCase& c : kCases) {
    for (int status : c.statuses) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(status) + " to " + c.to);
      site.ClearRequests();
      request.PrepareStream(nullptr, "anna", kCookieSaveAlways, nullptr);
      request.url = std::string("https://") + c.from + SignInPath(c, status);
      request.postBody = kPost;
      const int result = stream.Perform(request);
      if (c.transport == Outcome::Refused) {
        // Refused by the transport's own check (7001), or by libcurl as no
        // address at all (7003).
        EXPECT_TRUE(result == 7001 || result == 7003) << result;
      } else {
        EXPECT_EQ(result, 0);
        EXPECT_NE(
            request.response.find(std::string("landed ") + (c.transport == Outcome::Post ? "POST " : "GET ")),
            std::string::npos);
      }
      CheckExchanges(c, c.transport);
    }
  }
}
