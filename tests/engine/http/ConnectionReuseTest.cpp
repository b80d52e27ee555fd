// The transport's kept connections against the fake auction site: a second
// transfer rides the first one's connection and TLS session, trust and
// proxy settings keep connections apart, verification stays as strict with
// the caches filled, a form post is never sent twice when a kept connection
// dies under it, two accounts never see each other's cookies, redirects
// never carry a body out of the site or down to http, and answers past the
// size limit end their transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/http/HttpStream.h"
#include "engine/http/LookAhead.h"
#include "engine/http/SharedTrustStore.h"
#include "engine/http/TransferShare.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteClient.h"
#include "tests/support/TestPaths.h"

namespace {
std::string Scope() {
  return ".reuse" + std::to_string(::GetCurrentProcessId());
}

class ConnectionReuseTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A CA of the site's own: an earlier browser sign-in test of this process
    // may have put the shared test CA into the user's Root store, and the
    // refusal cases need an authority nothing else vouches for.
    site.UseOwnAuthority();
    ASSERT_TRUE(StartSiteClient(Scope(), site, options, stream, temp, comm));
  }
  void TearDown() override {
    TransferShare::SimulateFailure(false);
    SharedTrustStore::SimulateFailure(false);
    StopSiteClient(site);
  }

  int Fetch(CHttpStream& on, CStreamRequest& r, const std::string& url, const std::string& user = "",
            const std::string& body = "", int mode = 1) {
    r.PrepareStream(nullptr, user.c_str(), mode, nullptr);
    r.url = url;
    r.postBody = body;
    return on.Perform(r);
  }
  int Fetch(const std::string& url, const std::string& body = "") {
    return Fetch(stream, request, url, "", body);
  }
  // The site sets the account's session cookie "sid" ("<account>-session")
  // in its jar.
  int GiveSession(const char* account) {
    return Fetch(stream, request,
                 std::string("https://offer.ebay.com/setcookie?name=sid&value=") + account + "-session",
                 account);
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CTransportOptions options;
  CHttpStream stream;
  CStreamRequest request;
};
}  // namespace

TEST_F(ConnectionReuseTest, SecondTransferToTheSameHostRidesTheFirstConnection) {
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  EXPECT_GT(request.appConnectUs, 0);  // the first one made the TLS connection
  ASSERT_EQ(Fetch("https://offer.ebay.com/page", "item=1"), 0);
  EXPECT_EQ(request.appConnectUs, 0);  // the second found it made

  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(site.FullHandshakes(), 1);
  EXPECT_EQ(site.ConnectionCount(), 1);
  EXPECT_EQ(seen[1].connection, seen[0].connection);
  EXPECT_EQ(seen[1].onConnection, 1);
  // Nothing the site sees changed: the same headers on a kept connection.
  EXPECT_EQ(seen[1].Header("Connection"), "Keep-Alive");
}

// libcurl does not support a connection cache used by two threads: each
// thread's stream keeps its own connections, and only the TLS sessions are
// shared, so another thread's first transfer opens a connection of its own
// that resumes the session. Back on the first thread, its own connection is
// still there.
TEST_F(ConnectionReuseTest, AConnectionIsNeverUsedByTwoThreads) {
  CHttpStream other;
  other.SetOptions(options);
  other.SetCookieUser("Default", comm.Path().c_str());
  CStreamRequest otherRequest;
  struct Step {
    const char* name;
    bool otherThread;
    int connection;  // which of the site's connections (in order of use) it goes on
    bool resumed;    // that connection's TLS session was resumed
  };
  const Step steps[] = {
      {"the first thread", false, 0, false},
      {"another thread", true, 1, true},
      {"the first thread again", false, 0, false},
      {"the other thread again", true, 1, true},
  };
  std::vector<int> order;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    site.ClearRequests();
    int result = -1;
    if (step.otherThread)
      std::thread([&] {
        result = Fetch(other, otherRequest, "https://offer.ebay.com/page", "", "item=1");
      }).join();
    else
      result = Fetch("https://offer.ebay.com/page", "item=1");
    ASSERT_EQ(result, 0);
    const std::vector<FakeRequest> seen = site.Requests();
    ASSERT_EQ(seen.size(), 1u);
    auto at = std::find(order.begin(), order.end(), seen[0].connection);
    if (at == order.end()) at = order.insert(order.end(), seen[0].connection);
    EXPECT_EQ(at - order.begin(), step.connection);
    EXPECT_EQ(seen[0].tlsResumed, step.resumed);
  }
  EXPECT_EQ(site.ConnectionCount(), 2);
  EXPECT_EQ(site.FullHandshakes(), 1);
}

// A thread descheduled inside libcurl may hold the locks of what the
// threads share (TLS sessions, DNS answers) for a while: a transfer on a
// connection its own stream keeps needs neither before its request goes
// out, which reaches the site meanwhile.
TEST_F(ConnectionReuseTest, HeldSharedLocksNeverHoldARequestOnItsOwnConnection) {
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  site.ClearRequests();
  int result = -1;
  TransferShare::HoldLocks();
  std::thread transfer([&] { result = Fetch("https://offer.ebay.com/page", "item=1"); });
  const DWORD start = ::GetTickCount();
  while (site.Requests().empty() && ::GetTickCount() - start < 15000) ::Sleep(10);
  const bool sentWhileHeld = !site.Requests().empty();
  TransferShare::ReleaseLocks();
  transfer.join();
  EXPECT_TRUE(sentWhileHeld) << "the request waited for the shared locks";
  EXPECT_EQ(result, 0);
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].onConnection, 1);
}

TEST_F(ConnectionReuseTest, ANewConnectionResumesTheTlsSession) {
  site.SetCloseAfterEachAnswer(true);
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].connection, seen[1].connection);
  EXPECT_FALSE(seen[0].tlsResumed);
  EXPECT_TRUE(seen[1].tlsResumed);
  EXPECT_EQ(site.FullHandshakes(), 1);
}

// The threads share the TLS sessions of every host the program talks to:
// after one stream has been to seven hosts, another stream's connections to
// each of them resume the session, whatever the first stream did between.
TEST_F(ConnectionReuseTest, EveryHostsTlsSessionIsSharedWithOtherStreams) {
  const char* hosts[] = {"www.ebay.com", "offer.ebay.com", "frame.ebay.com", "signin.ebay.com",
                         "m.ebay.com",   "cgi.ebay.com",   "www.ebay.co.uk"};
  for (const char* host : hosts) ASSERT_EQ(Fetch(std::string("https://") + host + "/page"), 0) << host;
  EXPECT_EQ(site.FullHandshakes(), 7);
  site.ClearRequests();
  CHttpStream other;
  other.SetOptions(options);
  other.SetCookieUser("Default", comm.Path().c_str());
  CStreamRequest otherRequest;
  for (const char* host : hosts) {
    ASSERT_EQ(Fetch(other, otherRequest, std::string("https://") + host + "/page"), 0) << host;
    const std::vector<FakeRequest> seen = site.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().tlsResumed) << host;
  }
  EXPECT_EQ(site.FullHandshakes(), 7);
}

TEST_F(ConnectionReuseTest, SystemStoreIsReadOncePerProcess) {
  const int before = SharedTrustStore::SystemStoreLoads();
  site.SetCloseAfterEachAnswer(true);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  EXPECT_LE(SharedTrustStore::SystemStoreLoads() - before, 1);
}

TEST_F(ConnectionReuseTest, TrustAndProxySettingsKeepConnectionsApart) {
  ASSERT_EQ(Fetch("https://www.ebay.com/page"), 0);
  // The same trust under another file name: not the same setting.
  const std::string copy = temp.File("copy-ca.pem");
  ASSERT_TRUE(WriteWholeFile(copy, ReadWholeFile(site.CaFile())));
  CTransportOptions copied = options;
  copied.extraCaFile = copy;
  stream.SetOptions(copied);
  ASSERT_EQ(Fetch("https://www.ebay.com/page"), 0);
  // Through the site's proxy port.
  stream.SetOptions(options);
  stream.SetProxy(1, "127.0.0.1", site.HttpPort(), 0);
  ASSERT_EQ(Fetch("https://www.ebay.com/page"), 0);
  stream.SetProxy(0, "", 0, 0);
  ASSERT_EQ(Fetch("https://www.ebay.com/page"), 0);

  const std::vector<FakeRequest> seen = site.Requests();
  std::vector<int> connections;
  for (const FakeRequest& r : seen)
    if (r.method != "CONNECT") connections.push_back(r.connection);
  ASSERT_EQ(connections.size(), 4u);
  EXPECT_NE(connections[1], connections[0]);
  EXPECT_NE(connections[2], connections[0]);
  EXPECT_NE(connections[2], connections[1]);
  EXPECT_EQ(connections[3], connections[0]);  // the first setting again: its connection
}

TEST_F(ConnectionReuseTest, VerificationIsAsStrictWithTheCachesFilled) {
  struct Case {
    const char* name;
    const char* url;
    bool trustSite;
  } cases[] = {
      {"a host the certificate does not name", "https://www.example.org/page", true},
      {"an authority nobody trusts", "https://www.ebay.com/page", false},
      {"an authority nobody trusts, other host", "https://offer.ebay.com/page", false},
  };
  for (bool filled : {false, true}) {
    for (const Case& c : cases) {
      CleanupCurlGlobal();
      ASSERT_EQ(InitCurlGlobal(), 0);
      stream.SetOptions(options);
      if (filled) {
        // Connections, TLS sessions and the CA store of good transfers.
        ASSERT_EQ(Fetch("https://www.ebay.com/page"), 0);
        ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
      }
      site.ClearRequests();
      CTransportOptions refused = options;
      if (!c.trustSite) refused.extraCaFile.clear();
      stream.SetOptions(refused);
      EXPECT_EQ(Fetch(c.url), 7060) << c.name << (filled ? ", caches filled" : ", caches empty");
      EXPECT_TRUE(site.Requests().empty()) << c.name;
      // And the good setting still works afterwards.
      stream.SetOptions(options);
      EXPECT_EQ(Fetch("https://www.ebay.com/page"), 0) << c.name;
    }
  }
}

// Without the shared session cache or the kept store, every stream still
// keeps its own connections, but a second stream's connection makes a full
// TLS handshake; one line says so for each.
TEST_F(ConnectionReuseTest, WithoutShareOrStoreEachStreamHandshakesOnItsOwn) {
  const int shareLines = LogLinesWith("shared session cache could not be made");
  const int storeLines = LogLinesWith("system certificate store could not be kept");
  TransferShare::SimulateFailure(true);
  SharedTrustStore::SimulateFailure(true);
  CleanupCurlGlobal();
  ASSERT_EQ(InitCurlGlobal(), 0);
  CHttpStream other;
  other.SetOptions(options);
  other.SetCookieUser("Default", comm.Path().c_str());
  CStreamRequest otherRequest;
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
    ASSERT_EQ(Fetch(other, otherRequest, "https://offer.ebay.com/page"), 0);
  }
  EXPECT_EQ(site.ConnectionCount(), 2);
  EXPECT_EQ(site.FullHandshakes(), 2);
  // One line each, not one per transfer.
  EXPECT_EQ(LogLinesWith("shared session cache could not be made"), shareLines + 1);
  EXPECT_EQ(LogLinesWith("system certificate store could not be kept"), storeLines + 1);
  // Still verified: the site's authority only through the extra file.
  CTransportOptions refused = options;
  refused.extraCaFile.clear();
  stream.SetOptions(refused);
  EXPECT_EQ(Fetch("https://www.ebay.com/page"), 7060);
}

// A kept connection that the server closes, resets or holds under a form
// post ends the transfer with the code a fresh connection gives, and the
// post reaches the site once.
TEST_F(ConnectionReuseTest, AKeptConnectionDyingUnderAPostNeverSendsItTwice) {
  struct Case {
    const char* name;
    FakeFault fault;
  } cases[] = {
      {"reset after the post was taken", FakeFault::ResetAfterHandling},
      {"reset unanswered", FakeFault::Reset},
  };
  for (const Case& c : cases) {
    int codes[2] = {0, 0};
    for (int kept = 0; kept < 2; ++kept) {
      site.ClearFault();
      site.SetCloseAfterEachAnswer(kept == 0);
      ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
      site.ClearRequests();
      FakeFaultRule rule;
      rule.fault = c.fault;
      rule.method = "POST";
      rule.times = 1;
      site.AddFault(rule);
      codes[kept] = Fetch("https://offer.ebay.com/page", "bid=1");
      int posts = 0;
      for (const FakeRequest& r : site.Requests()) posts += r.method == "POST" ? 1 : 0;
      EXPECT_EQ(posts, 1) << c.name << (kept ? " (kept)" : " (fresh)");
    }
    // The server ended the exchange unanswered: an empty reply, or a reset
    // met while sending or reading, whichever the timing shows first.
    for (int code : codes)
      EXPECT_TRUE(code == 7052 || code == 7055 || code == 7056) << c.name << ": " << code;
  }
  // A held connection times out as a fresh one does.
  options.httpTimeOut = 2;
  stream.SetOptions(options);
  site.ClearFault();
  site.SetCloseAfterEachAnswer(false);
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  site.ClearRequests();
  FakeFaultRule hang;
  hang.fault = FakeFault::HangAfterHandling;
  hang.method = "POST";
  hang.times = 1;
  site.AddFault(hang);
  EXPECT_EQ(Fetch("https://offer.ebay.com/page", "bid=2"), 7028);
  site.ReleaseHangs();
  EXPECT_EQ(site.Requests().size(), 1u);
}

TEST_F(ConnectionReuseTest, AConnectionTheServerClosedIsReplacedBeforeThePost) {
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  ASSERT_EQ(site.DropIdleConnections(1, 5000), 1);
  ::Sleep(200);
  site.ClearRequests();
  ASSERT_EQ(Fetch("https://offer.ebay.com/page", "bid=1"), 0);
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].onConnection, 0);
  EXPECT_TRUE(seen[0].tlsResumed);
}

TEST_F(ConnectionReuseTest, IdleConnectionsAreDroppedAfterTheSetTime) {
  site.SetIdleDropSeconds(1);
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  ::Sleep(2000);
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  EXPECT_EQ(site.ConnectionCount(), 2);
}

TEST_F(ConnectionReuseTest, TwoAccountsPostingAtOnceEachSendOnlyTheirOwnCookies) {
  const char* accounts[] = {"anna", "bob"};
  for (const char* account : accounts) ASSERT_EQ(GiveSession(account), 0);
  site.ClearRequests();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (const char* account : accounts)
    threads.emplace_back([&, account] {
      CHttpStream own;
      own.SetOptions(options);
      own.SetCookieUser("Default", comm.Path().c_str());
      CStreamRequest r;
      for (int i = 0; i < 15; ++i)
        if (Fetch(own, r, "https://offer.ebay.com/page", account, std::string("user=") + account) != 0)
          ++failures;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 30u);
  int shared = 0;
  for (const FakeRequest& r : seen) {
    const std::string account = r.FormValue("user");
    EXPECT_EQ(r.cookies.size(), 1u);
    EXPECT_EQ(r.Cookie("sid"), account + "-session");
    shared += r.onConnection > 0 ? 1 : 0;
  }
  EXPECT_GT(shared, 0);  // the connections were kept and shared meanwhile
}

TEST_F(ConnectionReuseTest, RedirectsNeverCarryAPostOutOfTheSiteOrDownToHttp) {
  site.On("", "/signin", [](const FakeRequest& r, FakeSiteState&) {
    return FakeResponse::Redirect(r.QueryValue("to"), std::atoi(r.QueryValue("status").c_str()));
  });
  struct Case {
    const char* name;
    const char* to;
    int status;
    int result;
    int requests;  // at the site, the redirecting one included
    bool bodyFollows;
  } cases[] = {
      {"307 down to http", "http://signin.ebay.com/page", 307, 7001, 1, false},
      {"308 down to http", "http://signin.ebay.com/page", 308, 7001, 1, false},
      {"302 down to http", "http://signin.ebay.com/page", 302, 7001, 1, false},
      {"307 to a host outside the site", "https://www.x-rates.com/page", 307, 7001, 1, false},
      {"308 to a host outside the site", "https://www.x-rates.com/page", 308, 7001, 1, false},
      {"307 to another host of the site", "https://offer.ebay.com/page", 307, 0, 2, true},
      {"302 to a host outside the site: followed without the body", "https://www.x-rates.com/page", 302, 0, 2,
       false},
      {"303 to another host of the site", "https://www.ebay.com/page", 303, 0, 2, false},
  };
  for (const Case& c : cases) {
    site.ClearRequests();
    const std::string url =
        std::string("https://signin.ebay.com/signin?status=") + std::to_string(c.status) + "&to=" + c.to;
    EXPECT_EQ(Fetch(url, "userid=anna&pass=secret"), c.result) << c.name;
    const std::vector<FakeRequest> seen = site.Requests();
    EXPECT_EQ(static_cast<int>(seen.size()), c.requests) << c.name;
    for (const FakeRequest& r : seen) EXPECT_TRUE(r.https) << c.name << ": something went in clear";
    if (seen.size() == 2) {
      EXPECT_EQ(seen[1].body.find("pass=secret") != std::string::npos, c.bodyFollows) << c.name;
    }
  }
  // A transfer begun on http may still go up to https.
  site.ClearRequests();
  EXPECT_EQ(Fetch("http://signin.ebay.com/signin?status=302&to=https://signin.ebay.com/page"), 0);
}

namespace {
// "/huge?bytes=N": a page of N bytes, announced with its length.
void ServeHugePages(FakeAuctionSite& site) {
  site.On("", "/huge", [](const FakeRequest& r, FakeSiteState&) {
    const size_t size = static_cast<size_t>(std::atoll(r.QueryValue("bytes").c_str()));
    return FakeResponse::Html(std::string(size, 'x'));
  });
}
}  // namespace

// The answers near the limit are checked against a small limit set for the
// test: sixteen megabytes through TLS on a loaded machine may outlast the
// transfer's time-out before the limit is ever met.
TEST_F(ConnectionReuseTest, AnAnswerPastTheSizeLimitEndsItsTransfer) {
  ServeHugePages(site);
  const long long limit = 256 * 1024;
  options.pageLimitBytes = limit;
  stream.SetOptions(options);
  EXPECT_EQ(Fetch("https://www.ebay.com/huge?bytes=" + std::to_string(limit - 4096)), 0);
  EXPECT_GT(request.response.size(), static_cast<size_t>(limit - 4096));
  EXPECT_EQ(Fetch("https://www.ebay.com/huge?bytes=" + std::to_string(limit + 1)), 7063);
  EXPECT_LE(request.response.size(), static_cast<size_t>(limit));
  // The connection is not kept after that; the next transfer works.
  EXPECT_EQ(Fetch("https://www.ebay.com/page"), 0);
}

// Without a smaller limit, or with a larger one asked for, the transport's
// own limit holds: an answer announced past it is refused before its body.
TEST_F(ConnectionReuseTest, TheOwnSizeLimitHoldsUnlessASmallerOneIsSet) {
  ServeHugePages(site);
  struct Case {
    const char* name;
    long long asked;
  } cases[] = {
      {"none asked", 0},
      {"a larger one asked", kMaxPageBytes * 2},
      {"a negative one asked", -1},
  };
  for (const Case& c : cases) {
    options.pageLimitBytes = c.asked;
    stream.SetOptions(options);
    EXPECT_EQ(Fetch("https://www.ebay.com/huge?bytes=" + std::to_string(kMaxPageBytes + 1)), 7063) << c.name;
    EXPECT_EQ(request.sizeLimit, kMaxPageBytes) << c.name;
    EXPECT_LE(request.response.size(), static_cast<size_t>(kMaxPageBytes)) << c.name;
    EXPECT_EQ(Fetch("https://www.ebay.com/page"), 0) << c.name;
  }
}

TEST_F(ConnectionReuseTest, TheRoutingSettingsThatAreSetAreLogged) {
  struct Case {
    const char* connectTo;
    const char* caFile;
    int connectLines;
    int caLines;
  } cases[] = {
      {"", "", 0, 0},
      {":443:127.0.0.1:1", "", 1, 0},
      {"", "c:\\ca.pem", 0, 1},
      {":443:127.0.0.1:1", "c:\\ca.pem", 1, 1},
  };
  for (const Case& c : cases) {
    const int connect = LogLinesWith("Options\\Internet ConnectTo is set");
    const int ca = LogLinesWith("Options\\Internet CaFile is set");
    LogTransportSettings(c.connectTo, c.caFile);
    EXPECT_EQ(LogLinesWith("Options\\Internet ConnectTo is set") - connect, c.connectLines) << c.connectTo;
    EXPECT_EQ(LogLinesWith("Options\\Internet CaFile is set") - ca, c.caLines) << c.caFile;
  }
}

namespace {
// The last transfer's timing, as the measurements see it.
CTransferTiming g_lastTiming;
void KeepTiming(const CTransferTiming& timing) {
  g_lastTiming = timing;
}
}  // namespace

// Ahead of the bid, the kept connection to the bid's server that the server
// has closed is put aside: the post then connects anew at once instead of
// first picking the closed one and starting over. Either way it goes out
// once, on a new connection with the TLS session resumed; nothing is sent
// ahead, and a connection of another server is left alone.
TEST_F(ConnectionReuseTest, AClosedConnectionIsPutAsideAheadOfThePost) {
  struct Case {
    const char* name;
    const char* lookAt;  // the address looked at ahead; null: none
    int putAside;
    bool restarted;
  };
  const Case cases[] = {
      {"looked at ahead", "https://offer.ebay.com/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid", 1, false},
      {"another server looked at", "https://www.ebay.com/itm/1", 0, true},
      {"not looked at", nullptr, 0, true},
  };
  SetTransferTimingObserver(&KeepTiming);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
    ASSERT_EQ(site.DropIdleConnections(1, 5000), 1);
    ::Sleep(200);
    site.ClearRequests();
    if (c.lookAt) {
      EXPECT_EQ(stream.PutAsideClosedConnections(c.lookAt), c.putAside);
    }
    EXPECT_TRUE(site.Requests().empty()) << "nothing is sent ahead";
    ASSERT_EQ(Fetch("https://offer.ebay.com/page", "item=1"), 0);
    const std::vector<FakeRequest> seen = site.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].onConnection, 0);
    EXPECT_TRUE(seen[0].tlsResumed);
    EXPECT_EQ(g_lastTiming.restarted, c.restarted);
  }
  SetTransferTimingObserver(nullptr);
}

// The look ahead of a bid puts aside only the closed connections of the
// stream it runs on: another stream's transfer meets its own closed one as
// before.
TEST_F(ConnectionReuseTest, TheLookAheadOfABidTouchesOnlyItsOwnStreamsConnections) {
  SetTransferTimingObserver(&KeepTiming);
  CHttpStream bid;
  bid.SetOptions(options);
  bid.SetCookieUser("Default", comm.Path().c_str());
  CStreamRequest bidRequest;
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  ASSERT_EQ(Fetch(bid, bidRequest, "https://offer.ebay.com/page"), 0);
  ASSERT_EQ(site.DropIdleConnections(2, 5000), 2);
  ::Sleep(200);
  EXPECT_EQ(bid.PutAsideClosedConnections("https://offer.ebay.com/ws/eBayISAPI.dll"), 1);
  struct Case {
    const char* name;
    bool isBid;
    bool restarted;
  } cases[] = {{"the bid's stream", true, false}, {"another stream", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.isBid ? Fetch(bid, bidRequest, "https://offer.ebay.com/page", "", "item=3")
                      : Fetch("https://offer.ebay.com/page", "item=3"),
              0);
    EXPECT_EQ(g_lastTiming.restarted, c.restarted);
  }
  SetTransferTimingObserver(nullptr);
}

// A stream's handle starts every transfer with only its own account's
// cookies, though it ran another account's transfer on the same connection
// a moment before.
TEST_F(ConnectionReuseTest, OneStreamTakingTurnsBetweenAccountsSendsEachOnlyItsOwnCookies) {
  const char* accounts[] = {"anna", "bob"};
  for (const char* account : accounts) ASSERT_EQ(GiveSession(account), 0);
  ASSERT_EQ(Fetch(stream, request, "https://offer.ebay.com/setcookie?name=anna_only&value=1", "anna"), 0);
  site.ClearRequests();
  for (int i = 0; i < 6; ++i) {
    const char* account = accounts[i % 2];
    ASSERT_EQ(Fetch(stream, request, "https://offer.ebay.com/page", account, std::string("user=") + account),
              0);
  }
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 6u);
  for (const FakeRequest& r : seen) {
    const std::string account = r.FormValue("user");
    SCOPED_TRACE(account);
    EXPECT_EQ(r.cookies.size(), account == "anna" ? 2u : 1u);
    EXPECT_EQ(r.Cookie("sid"), account + "-session");
    EXPECT_EQ(r.connection, seen[0].connection);
  }
}

// Ahead of a bid the stream looks the bid's server up again and neither
// connects nor sends anything; its later transfers go on as before.
TEST_F(ConnectionReuseTest, LookingTheBidsServerUpAheadConnectsAndSendsNothing) {
  ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
  site.ClearRequests();
  const int connectionsBefore = site.ConnectionCount();
  const int done = LookAhead::Done();
  stream.ResolveAhead("https://offer.ebay.com/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid");
  ASSERT_TRUE(PumpUntil([&] { return LookAhead::Done() > done; }, 20000));
  stream.ResolveAhead("https://signin.ebay.com/ws/eBayISAPI.dll?SignIn");
  ASSERT_TRUE(PumpUntil([&] { return LookAhead::Done() > done + 1; }, 20000));
  EXPECT_EQ(site.ConnectionCount(), connectionsBefore);
  EXPECT_TRUE(site.Requests().empty());
  ASSERT_EQ(Fetch("https://offer.ebay.com/page", "item=6"), 0);
  ASSERT_EQ(Fetch("https://signin.ebay.com/page"), 0);
  const std::vector<FakeRequest> seen = site.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].onConnection, 1);  // the kept one
  EXPECT_EQ(seen[1].onConnection, 0);
}

// A confirmation goes out on a new connection of its own however recently
// the stream used a kept one, resuming the TLS session; a read still rides
// the kept connection.
TEST_F(ConnectionReuseTest, AConfirmationAlwaysGoesOutOnANewConnection) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    site.ClearRequests();
    ASSERT_EQ(Fetch("https://offer.ebay.com/page?review=1"), 0);
    request.PrepareStream(nullptr, "", 1, nullptr);
    request.url = "https://offer.ebay.com/page";
    request.postBody = "confirm=1";
    request.commits = 1;
    ASSERT_EQ(stream.Perform(request), 0);
    ASSERT_EQ(Fetch("https://offer.ebay.com/page?after=1"), 0);
    const std::vector<FakeRequest> seen = site.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].onConnection, 0) << "the confirmation rode a kept connection";
    EXPECT_NE(seen[1].connection, seen[0].connection);
    EXPECT_TRUE(seen[1].tlsResumed);
    if (round > 0) {
      EXPECT_GT(seen[0].onConnection, 0) << "the read took no kept connection";
    }
  }
}

// A confirmation's new connection that the server resets before the request
// went out is tried once more at once, and the confirmation reaches the site
// once; one that was sent when the connection died is never sent again.
TEST_F(ConnectionReuseTest, AConfirmationIsTriedAgainOnlyWhenNothingWentOut) {
  struct Case {
    const char* name;
    int resets;       // connections reset as soon as accepted
    FakeFault fault;  // on the confirmation itself
    int result;       // 0, or -1: a transport failure
    int posts;        // confirmations the site received
  };
  const Case cases[] = {
      {"reset before sending", 1, FakeFault::None, 0, 1},
      {"reset before sending, twice", 2, FakeFault::None, -1, 0},
      {"taken, then reset", 0, FakeFault::ResetAfterHandling, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Fetch("https://offer.ebay.com/page"), 0);
    site.ClearRequests();
    site.ClearFault();
    if (c.fault != FakeFault::None) {
      FakeFaultRule rule;
      rule.fault = c.fault;
      rule.method = "POST";
      rule.times = 1;
      site.AddFault(rule);
    }
    site.ResetNextConnections(c.resets);
    const int retried = LogLinesWith("tried again on a new connection");
    request.PrepareStream(nullptr, "", 1, nullptr);
    request.url = "https://offer.ebay.com/page";
    request.postBody = "confirm=1";
    request.commits = 1;
    const int result = stream.Perform(request);
    site.ResetNextConnections(0);
    if (c.result == 0)
      EXPECT_EQ(result, 0);
    else
      EXPECT_GT(result, kCommErrorBase);
    int posts = 0;
    for (const FakeRequest& r : site.Requests()) posts += r.method == "POST" ? 1 : 0;
    EXPECT_EQ(posts, c.posts);
    EXPECT_EQ(LogLinesWith("tried again on a new connection") - retried, c.resets > 0 ? 1 : 0);
  }
  site.ClearFault();
}
