// The sign-in through the browser's WinInet (729): over HTTPS on port 443
// only, here through the fake site acting as the system's HTTP proxy (with
// CONNECT) and trusted through the current user's Root store.
#include "tests/engine/executor/ExecutorFixture.h"

#include "engine/executor/SignInRecord.h"
#include "tests/support/LogLines.h"
#include "tests/support/UserRootTrust.h"

#include <wininet.h>

namespace {
// The browser sign-in (729) of account, through the fake site as the
// system's proxy, its test CA trusted by the user's Root store.
void RunBrowserSignIn(const FakeAuctionSite& site, CEbayAccount* account, int* result) {
  UserRootTrust trust(ReadWholeFile(site.CaFile()));
  ASSERT_TRUE(trust.Added());
  UserProxySetting proxy("127.0.0.1:" + std::to_string(site.HttpPort()));
  CSignInRecord record(nullptr, account);
  CEbayWorker worker(0);
  *result = worker.ExecuteRequest(nullptr, 729, &record, 0, 0, 0);
}
}  // namespace

TEST_F(ExecutorTest, BrowserSignInGoesOverHttpsOnly) {
  for (const char* answer : {"208", ""}) {
    SCOPED_TRACE(answer);
    ResetScenario();
    site.WithState([&](FakeSiteState& s) { return s.values["signin.answer"] = answer; });
    CEbayAccount* account = AddAccount("anna", "pw-browser");
    int result = 0;
    ASSERT_NO_FATAL_FAILURE(RunBrowserSignIn(site, account, &result));
    std::vector<FakeRequest> seen = site.Requests();
    ASSERT_FALSE(seen.empty());
    // Nothing travels in clear: every exchange is a tunnel to port 443 or
    // runs inside one.
    for (const FakeRequest& r : seen) {
      SCOPED_TRACE(r.method + " " + r.target);
      if (r.method == "CONNECT") {
        EXPECT_EQ(r.target.substr(r.target.rfind(':')), ":443");
        EXPECT_TRUE(r.body.empty());  // nothing rides along in clear
      } else {
        EXPECT_TRUE(r.https);
      }
    }
    EXPECT_EQ(result, answer[0] ? 208 : 0) << LogTextsWith("Browser sign-in");

    std::vector<std::string> exchanges;
    for (const std::string& line : Trail())
      if (line.rfind("CONNECT", 0) != 0) exchanges.push_back(line);
    EXPECT_EQ(exchanges,
              (std::vector<std::string>{"GET https://signin.ebay.com/ws2/eBayISAPI.dll?SignIn",
                                        "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome"}));
    const FakeRequest& post = seen.back();
    EXPECT_EQ(post.FormValue("pass"), "pw-browser");
    EXPECT_FALSE(post.FormValue("tw_token").empty());  // the page's form was used
  }
}

// A browser sign-in that gets no answer says why in the log: WinInet's own
// error number, which the result code alone cannot carry.
TEST_F(ExecutorTest, BrowserSignInWithoutAnswerLogsTheWinInetError) {
  CEbayAccount* account = AddAccount("anna", "pw-browser");
  const std::string line =
      "Browser sign-in for anna: no answer from https://signin.ebay.com/ws2/eBayISAPI.dll?SignIn (WinInet "
      "error " +
      std::to_string(ERROR_INTERNET_CANNOT_CONNECT) + ")";
  const int before = LogLinesWith(line.c_str());
  // The proxy named is a port nothing listens on: a second site's, stopped.
  int closedPort = 0;
  {
    FakeAuctionSite closed;
    ASSERT_TRUE(closed.Start());
    closedPort = closed.HttpPort();
  }
  int result = 0;
  {
    UserProxySetting proxy("127.0.0.1:" + std::to_string(closedPort));
    CSignInRecord record(nullptr, account);
    CEbayWorker worker(0);
    result = worker.ExecuteRequest(nullptr, 729, &record, 0, 0, 0);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(LogLinesWith(line.c_str()), before + 1);
  EXPECT_TRUE(site.Requests().empty());
}

// The sign-in post answered by a redirect down to http: nothing is sent in
// clear, and the sign-in fails with WinInet's code for a failed redirect in
// the log instead of reading the empty redirect answer as signed in.
TEST_F(ExecutorTest, BrowserSignInFollowsNoRedirectDownToHttp) {
  site.OnCommand("", "/ws/eBayISAPI.dll", "SignInWelcome", [](const FakeRequest&, FakeSiteState&) {
    return FakeResponse::Redirect("http://signin.ebay.com/landing", 307)
        .SetCookie("sid", "session-secret", ".ebay.com");
  });
  CEbayAccount* account = AddAccount("anna", "pw-browser");
  const std::string line =
      "Browser sign-in for anna: https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome&co_partnerId=2&"
      "siteid=0&keepMeSignInOption=1 answered with a redirect that is not followed (WinInet error " +
      std::to_string(ERROR_HTTP_REDIRECT_FAILED) + ")";
  const int before = LogLinesWith(line.c_str());
  int result = 0;
  ASSERT_NO_FATAL_FAILURE(RunBrowserSignIn(site, account, &result));
  EXPECT_EQ(result, -2);
  EXPECT_EQ(LogLinesWith(line.c_str()), before + 1) << LogTextsWith("Browser sign-in");
  for (const FakeRequest& r : site.Requests()) {
    SCOPED_TRACE(r.method + " " + r.target);
    if (r.method != "CONNECT") {
      EXPECT_TRUE(r.https);
    }
  }
  EXPECT_EQ(Trail().back(), "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome");
}
