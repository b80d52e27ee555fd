// Cookies that another host plants for the site. The transport follows a
// redirect without a body to any https host, and libcurl here knows no
// public suffixes: a host such as evil.co.uk can answer with a cookie for
// all of ".co.uk", which would then go with every later request of the
// account to the site's hosts under it. Such a cookie is never sent to the
// site, neither later from the account's jar nor within the same chain of
// redirects; the cookies the site sets for its own domain and hosts still
// are.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/http/CookieJar.h"
#include "engine/http/HttpStream.h"
#include "engine/http/SiteCookieScope.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/SiteClient.h"
#include "tests/support/TestPaths.h"

namespace {
const char kPlanted[] = "tossed";

// The site's hosts and foreign hosts under the sites' public suffixes.
std::vector<std::string> HostNames() {
  std::vector<std::string> names = FakeAuctionSite::DefaultHostNames();
  for (const char* host : {"evil.co.uk", "evil.com.au", "evil.com", "evil.be"}) names.push_back(host);
  return names;
}

std::string Encoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

struct PlantCase {
  const char* name;
  const char* siteHost;    // where the account's transfer starts and later returns
  const char* siteDomain;  // the domain of the site's own session cookie
  const char* foreign;     // the host the site's answer redirects to
  const char* planted;     // the Domain of the cookie that host sets
  bool backToSite;         // that host's answer redirects back to the site at once
};

const PlantCase kCases[] = {
    {"co.uk from a sibling", "signin.ebay.co.uk", "ebay.co.uk", "evil.co.uk", ".co.uk", false},
    {"co.uk without its dot", "signin.ebay.co.uk", "ebay.co.uk", "evil.co.uk", "co.uk", false},
    {"com.au from a sibling", "signin.ebay.com.au", "ebay.com.au", "evil.com.au", ".com.au", false},
    {"com from a sibling", "signin.ebay.com", "ebay.com", "evil.com", ".com", false},
    {"be above a regional site", "befr.ebay.be", "ebay.be", "evil.be", ".be", false},
    {"the site's own domain from outside", "signin.ebay.co.uk", "ebay.co.uk", "evil.co.uk", ".ebay.co.uk",
     false},
    {"co.uk, then straight back to the site", "signin.ebay.co.uk", "ebay.co.uk", "evil.co.uk", ".co.uk",
     true},
    {"com.au, then straight back to the site", "signin.ebay.com.au", "ebay.com.au", "evil.com.au", ".com.au",
     true},
};

class PlantedCookieTest : public ::testing::Test {
protected:
  PlantedCookieTest() : site(HostNames()) {}

  void SetUp() override {
    ASSERT_TRUE(StartSiteClient(".planted" + std::to_string(::GetCurrentProcessId()), site, options, stream,
                                temp, comm));
    // The site's answer: its session cookie for its domain, a cookie of the
    // host alone, and a redirect to "to".
    site.On("", "/signin", [](const FakeRequest& r, FakeSiteState&) {
      FakeResponse answer = FakeResponse::Redirect(r.QueryValue("to"), 302);
      answer.SetCookie("sid", "session", "." + r.QueryValue("domain"));
      answer.SetCookie("hostsid", "host");
      return answer;
    });
    // The foreign host's answer: the planted cookie, and a page or a
    // redirect to "back".
    site.On("", "/plant", [](const FakeRequest& r, FakeSiteState&) {
      const std::string back = r.QueryValue("back");
      FakeResponse answer = back.empty() ? FakeResponse::Html("planted") : FakeResponse::Redirect(back, 302);
      answer.SetCookie(kPlanted, "1", r.QueryValue("domain"));
      return answer;
    });
  }
  void TearDown() override { StopSiteClient(site); }

  int Fetch(const std::string& url, const std::string& user) {
    CStreamRequest request;
    request.PrepareStream(nullptr, user.c_str(), kCookieSaveAlways, nullptr);
    request.url = url;
    return stream.Perform(request);
  }

  // Every request the site's hosts under domain received, none with the
  // planted cookie.
  void ExpectNoneCarriedThePlantedCookie(const std::string& domain) {
    for (const FakeRequest& r : site.Requests()) {
      if (r.method == "CONNECT" || !HostUnderDomain(r.host, domain)) continue;
      EXPECT_EQ(r.Cookie(kPlanted), "") << "sent to " << r.host << r.target;
    }
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CTransportOptions options;
  CHttpStream stream;
};
}  // namespace

TEST_F(PlantedCookieTest, APlantedCookieNeverReachesTheSite) {
  int index = 0;
  for (const PlantCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string user = "anna" + std::to_string(++index);
    site.ClearRequests();
    std::string plant = std::string("https://") + c.foreign + "/plant?domain=" + Encoded(c.planted);
    if (c.backToSite) plant += "&back=" + Encoded(std::string("https://") + c.siteHost + "/page");
    const std::string signIn =
        std::string("https://") + c.siteHost + "/signin?domain=" + c.siteDomain + "&to=" + Encoded(plant);
    // A chain that would bring the planted cookie back to the site is
    // refused before that request goes out.
    EXPECT_EQ(Fetch(signIn, user), c.backToSite ? 7001 : 0);

    // The next transfer of the account to the site.
    ASSERT_EQ(Fetch(std::string("https://") + c.siteHost + "/page", user), 0);
    const FakeRequest next = site.Requests().back();
    ASSERT_EQ(next.host, c.siteHost);
    EXPECT_EQ(next.Cookie("sid"), "session");
    EXPECT_EQ(next.Cookie("hostsid"), "host");
    EXPECT_EQ(next.Cookie(kPlanted), "");
    ExpectNoneCarriedThePlantedCookie(c.siteDomain);

    const std::string jar = ReadWholeFile(CCookieJar::PathFor(comm.Path(), user));
    EXPECT_EQ(jar.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
    EXPECT_NE(jar.find("\tsid\tsession"), std::string::npos);
    EXPECT_EQ(jar.find(std::string("\t") + kPlanted + "\t"), std::string::npos);
  }
}

// A jar file that already holds such a cookie (another running copy wrote
// it) sends only the site's own.
TEST_F(PlantedCookieTest, APlantedCookieInTheJarFileIsNotSent) {
  ASSERT_TRUE(WriteWholeFile(CCookieJar::PathFor(comm.Path(), "bea"),
                             "# Netscape HTTP Cookie File\n\n"
                             ".ebay.co.uk\tTRUE\t/\tFALSE\t0\tsid\tsession\n"
                             "#HttpOnly_.co.uk\tTRUE\t/\tFALSE\t0\ttossed\t1\n"
                             ".uk\tTRUE\t/\tFALSE\t0\ttossedtoo\t1\n"));
  ASSERT_EQ(Fetch("https://signin.ebay.co.uk/page", "bea"), 0);
  const FakeRequest& sent = site.Requests().back();
  EXPECT_EQ(sent.Cookie("sid"), "session");
  EXPECT_EQ(sent.Cookie("tossed"), "");
  EXPECT_EQ(sent.Cookie("tossedtoo"), "");
  EXPECT_EQ(ReadWholeFile(CCookieJar::PathFor(comm.Path(), "bea")).find("tossed"), std::string::npos);
}

// Which cookie domains lie above a site's own domain: the public suffixes the
// sites sit under, and nothing the site or another owner can own.
TEST(SiteCookieScope, DomainsAboveTheSitesTable) {
  struct Case {
    const char* domain;
    bool aboveSite;
  };
  const Case cases[] = {
      {".co.uk", true},
      {"co.uk", true},
      {"CO.UK", true},
      {".uk", true},
      {".com.au", true},
      {".com", true},
      {"com", true},
      {".com.sg", true},
      {".com.hk", true},
      {".be", true},
      {".de", true},
      {".ebay.co.uk", false},
      {"ebay.co.uk", false},
      {"signin.ebay.co.uk", false},
      {".ebay.com", false},
      {".ebay.be", false},
      {".befr.ebay.be", false},
      {"www.benl.ebay.be", false},
      {".ebay.com.au", false},
      {".example.net", false},
      {"evil.co.uk", false},
      {"", false},
      {".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SiteCookieScope::IsAboveSite(c.domain), c.aboveSite) << c.domain;
}

// A jar line is judged by the domain it names whatever form it is written
// in: libcurl takes a line written as a "Set-Cookie:" header as readily as a
// Netscape line, and "co.uk." is the same domain as "co.uk".
TEST(SiteCookieScope, EveryFormOfALineGoesThroughTheSameRule) {
  struct Case {
    const char* line;
    bool kept;
  };
  const Case cases[] = {
      {".ebay.co.uk\tTRUE\t/\tFALSE\t0\tsid\tsession", true},
      {"#HttpOnly_.ebay.co.uk\tTRUE\t/\tFALSE\t0\tsid\tsession", true},
      {".co.uk\tTRUE\t/\tFALSE\t0\ttossed\t1", false},
      {"co.uk.\tTRUE\t/\tFALSE\t0\ttossed\t1", false},
      {".co.uk.\tTRUE\t/\tFALSE\t0\ttossed\t1", false},
      {"#HttpOnly_co.uk.\tTRUE\t/\tFALSE\t0\ttossed\t1", false},
      {"ebay.co.uk.\tTRUE\t/\tFALSE\t0\tsid\tsession", true},
      // Six fields: libcurl takes it as a cookie with an empty value.
      {".co.uk\tTRUE\t/\tFALSE\t0\ttossed", false},
      {"Set-Cookie: tossed=1; domain=.co.uk; path=/", false},
      {"set-cookie: tossed=1; Domain=co.uk.", false},
      {"SET-COOKIE:tossed=1;DOMAIN=.CO.UK", false},
      {"Set-Cookie: tossed=1; domain=.ebay.co.uk; domain=.co.uk", false},
      {"Set-Cookie: sid=session; domain=.ebay.co.uk; path=/", true},
      // Without a domain libcurl would send it to every host.
      {"Set-Cookie: tossed=1; path=/", false},
      {"Set-Cookie: tossed=1; domain=", false},
      {"not a cookie line", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> kept = SiteCookieScope::WithoutPlanted({c.line});
    EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.line;
  }
}

// A jar file holding the planted cookie as a header line, or for the domain
// with a trailing dot, sends only the site's own and loses the others at
// the next save.
TEST_F(PlantedCookieTest, APlantedCookieInAnyFormOfTheJarFileIsNotSent) {
  ASSERT_TRUE(WriteWholeFile(CCookieJar::PathFor(comm.Path(), "cid"),
                             "# Netscape HTTP Cookie File\n\n"
                             ".ebay.co.uk\tTRUE\t/\tFALSE\t0\tsid\tsession\n"
                             "Set-Cookie: tossed=1; domain=.co.uk; path=/\n"
                             "Set-Cookie: tossedwide=1; path=/\n"
                             "co.uk.\tTRUE\t/\tFALSE\t0\ttossedtoo\t1\n"));
  ASSERT_EQ(Fetch("https://signin.ebay.co.uk/page", "cid"), 0);
  const FakeRequest& sent = site.Requests().back();
  EXPECT_EQ(sent.Cookie("sid"), "session");
  EXPECT_EQ(sent.Cookie("tossed"), "");
  EXPECT_EQ(sent.Cookie("tossedwide"), "");
  EXPECT_EQ(sent.Cookie("tossedtoo"), "");
  EXPECT_EQ(ReadWholeFile(CCookieJar::PathFor(comm.Path(), "cid")).find("tossed"), std::string::npos);
}
