// The HTTP transport against the fake auction site: headers in their order,
// redirects, time-outs and cancelling, per-account cookie jars with their
// save modes and the named cookie mutex, TLS verification, temporary answer
// files and the describe text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/http/CookieJar.h"
#include "engine/http/DumpStream.h"
#include "engine/http/HttpStream.h"
#include "auctions/AuctionItem.h"
#include "auctions/ResultCodes.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/SiteClient.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {
const char kHoldFlag[] = "--hold-cookie-mutex=";

// Started as a second process by the test below (same program, one flag):
// takes the named cookie mutex of the given scope, tells the parent through
// the named event, holds the mutex for the given time and ends. Runs before
// the test framework starts.
struct CookieMutexHolderProcess {
  // Runs during static initialization of g_holder, before main and the test framework. In an
  // ordinary run the flag is absent and it returns at once; in the child started by
  // CookieMutexHolderProcess's test it takes the mutex, holds it and ends the process, so that
  // child never reaches any test.
  CookieMutexHolderProcess() {
    std::string line = ::GetCommandLineA();
    size_t at = line.find(kHoldFlag);
    if (at == std::string::npos) return;
    // --hold-cookie-mutex=<scope>,<milliseconds>,<event name>
    std::string args = line.substr(at + sizeof(kHoldFlag) - 1);
    // c1 ends the scope and c2 ends the milliseconds: for "<scope>,12000,<event>" the three fields
    // are cut at these two commas; missing commas are not checked.
    size_t c1 = args.find(','), c2 = args.find(',', c1 + 1);
    std::string scope = args.substr(0, c1);
    DWORD holdMs = std::strtoul(args.substr(c1 + 1, c2 - c1 - 1).c_str(), nullptr, 10);
    // The event name runs to the next space or quote, or to the end of the line; when neither is
    // found the length wraps to a huge value and substr simply stops at the end.
    std::string eventName = args.substr(c2 + 1, args.find_first_of(" \"", c2 + 1) - c2 - 1);
    // The name joins a fixed prefix with the scope the parent passed, which is the parent's
    // Scope() with its process id, so it is the parent's cookie mutex. Exit code 2 means the mutex
    // could not be made or taken within five seconds.
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, ("Tarnwick.Cookie.2" + scope).c_str());
    if (!mutex || ::WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0) ::ExitProcess(2);
    // The event is set only once the mutex is held, so the parent's transfer starts knowing the
    // mutex is taken; if the event cannot be opened the parent's twenty-second wait fails.
    HANDLE held = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
    if (held) ::SetEvent(held);
    ::Sleep(holdMs);
    ::ReleaseMutex(mutex);
    ::ExitProcess(0);
  }
} g_holder;

// The process id keeps the scope, and so the mutex name, apart from any other test process running
// at the same time.
std::string Scope() {
  return ".test" + std::to_string(::GetCurrentProcessId());
}

class HttpStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(StartSiteClient(Scope(), site, options, stream, temp, comm));
    // "/hop?n=N" redirects to "/hop?n=N-1" until N is zero, where it answers "landed"; a test asks
    // for as many redirects as it needs through N.
    site.On("", "/hop", [](const FakeRequest& r, FakeSiteState&) {
      int n = std::atoi(r.QueryValue("n").c_str());
      if (n > 0) return FakeResponse::Redirect("/hop?n=" + std::to_string(n - 1));
      return FakeResponse::Html("landed");
    });
    // The lambda returns the member as it is when called, so a test may change engineMode later
    // without calling SetOptions again; CookieSaveModes relies on this.
    options.engineMode = [this] { return engineMode; };
    stream.SetOptions(options);
  }
  void TearDown() override { StopSiteClient(site); }

  // An empty user takes the default jar; a non-empty body makes the transfer a POST; mode 2 is the
  // default save mode.
  int Fetch(const std::string& url, const std::string& user = "", int mode = 2,
            const std::string& body = "") {
    request.PrepareStream(nullptr, user.c_str(), mode, nullptr);
    request.url = url;
    request.postBody = body;
    return stream.Perform(request);
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CTransportOptions options;
  CHttpStream stream;
  CStreamRequest request;
  int engineMode = 2;
};

// Positions of the named headers in the order they were sent.
std::vector<std::string> Sequence(const FakeRequest& r, const std::vector<std::string>& names) {
  // Keeps the order of HeaderNames and drops every name not asked for, so comparing the result
  // checks only the relative order of the listed headers.
  std::vector<std::string> seen;
  for (const std::string& name : r.HeaderNames())
    if (std::find(names.begin(), names.end(), name) != names.end()) seen.push_back(name);
  return seen;
}
}  // namespace

TEST_F(HttpStreamTest, GetAndPostSendTheBrowserHeadersInOrder) {
  struct Case {
    const char* url;
    const char* body;
    int agent;
    int enGb;
    const char* language;
    const char* userAgent;
    const char* acceptLanguage;
  };
  // agent 0 and 1 pick the first and second user agent; enGb 1 puts "en-gb," before the language;
  // an empty language leaves Accept-Language out altogether.
  const Case cases[] = {
      {"https://www.ebay.com/page?x=1", "", 0, 0, "en-US", CHttpStream::kFirstUserAgent, "en-US"},
      {"http://offer.ebay.com/page", "item=1&maxbid=2.50", 1, 1, "en-US", CHttpStream::kSecondUserAgent,
       "en-gb,en-US"},
      {"https://signin.ebay.co.uk/page", "a=b", 0, 0, "", CHttpStream::kFirstUserAgent, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    site.ClearRequests();
    stream.SetAcceptLanguage(c.language);
    stream.SetEnGb(c.enGb);
    request.PrepareStream(nullptr, "", 2, nullptr);
    request.url = c.url;
    request.postBody = c.body;
    request.agentChoice = c.agent;
    ASSERT_EQ(stream.Perform(request), 0);
    bool post = *c.body != 0;
    // The answer starts with the status line, so the headers are kept ahead of the page in this
    // mode.
    EXPECT_EQ(request.response.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);  // headers kept
    EXPECT_NE(request.response.find(std::string("<p>page ") + (post ? "POST " : "GET ") + c.body),
              std::string::npos);
    auto seen = site.Requests();
    ASSERT_EQ(seen.size(), 1u);
    const FakeRequest& r = seen[0];
    EXPECT_EQ(r.method, post ? "POST" : "GET");
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.Header("User-Agent"), c.userAgent);
    EXPECT_EQ(r.Header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Accept-Language"), c.acceptLanguage);
    // Content-Type is expected on the GET as well, and Accept-Language, when sent, comes last.
    std::vector<std::string> expected = {"Proxy-Connection", "Connection", "Accept", "Content-Type",
                                         "Cache-Control"};
    if (*c.language) expected.push_back("Accept-Language");
    EXPECT_EQ(Sequence(r, {"Proxy-Connection", "Connection", "Accept", "Content-Type", "Cache-Control",
                           "Accept-Language"}),
              expected);
    EXPECT_EQ(r.Header("Proxy-Connection"), "Keep-Alive");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
  }
}

TEST_F(HttpStreamTest, ThreeRedirectsAreFollowedAndAFourthFails) {
  request.PrepareStream(nullptr, "", 2, nullptr);
  // n=3 takes three redirects to reach n=0; the last one was asked for from n=1, which is why that
  // is its Referer.
  request.url = "https://www.ebay.com/hop?n=3";
  request.wantEffectiveUrl = true;
  EXPECT_EQ(stream.Perform(request), 0);
  EXPECT_NE(request.response.find("landed"), std::string::npos);
  EXPECT_EQ(request.effectiveUrl, "https://www.ebay.com/hop?n=0");
  EXPECT_EQ(site.Requests().back().Header("Referer"), "https://www.ebay.com/hop?n=1");

  // n=4 needs a fourth redirect: the transport gives 7047 while request.result keeps the library's
  // own 47.
  EXPECT_EQ(Fetch("https://www.ebay.com/hop?n=4"), 7047);
  EXPECT_EQ(request.result, 47);
}

TEST_F(HttpStreamTest, OnlyWebAddressesAreFetchedOrFollowed) {
  site.On("", "/tofile", [](const FakeRequest&, FakeSiteState&) {
    return FakeResponse::Redirect("file:///c:/windows/win.ini");
  });
  // Refused whether the library lacks the scheme (7003) or the transport's
  // protocol list forbids it (7001).
  for (int code : {Fetch("http://www.ebay.com/tofile"), Fetch("file:///c:/windows/win.ini")})
    EXPECT_TRUE(code == 7001 || code == 7003) << code;
  EXPECT_TRUE(request.response.empty());
  // Only the redirecting page reached the site; the file was never read into the answer.
  EXPECT_EQ(site.Requests().size(), 1u);  // only the redirecting page was asked for
}

TEST_F(HttpStreamTest, SlowAnswerTimesOutWithTheConfiguredTimeOut) {
  options.httpTimeOut = 1;
  stream.SetOptions(options);
  // An answer held eight seconds against a one-second time-out ends with 7028.
  site.SetFault(FakeFault::Slow, 8000, "/page");
  EXPECT_EQ(Fetch("https://www.ebay.com/page"), 7028);
  site.ClearFault();
  // The same stream fetches again once the page answers; a roomy time-out so
  // that a busy machine's slow TLS handshake is not taken for the fault.
  options.httpTimeOut = 60;
  stream.SetOptions(options);
  EXPECT_EQ(Fetch("https://www.ebay.com/page"), 0);
}

TEST_F(HttpStreamTest, StopFlagAndProgramExitCancelTheTransfer) {
  struct Case {
    const char* name;
    bool exitEvent;
  };
  for (const Case& c : {Case{"stop flag", false}, Case{"program exit", true}}) {
    SCOPED_TRACE(c.name);
    // The slow page answers after 1.5 seconds while the cancel comes at 300 ms, so the transfer is
    // still waiting when it is cancelled; both ways end with 7023 and no answer.
    site.SetFault(FakeFault::Slow, 1500, "/page", 1);
    request.PrepareStream(nullptr, "", 2, nullptr);
    request.url = "https://www.ebay.com/page";
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (c.exitEvent)
        SignalProgramExit();
      else
        request.stop = 1;
    });
    EXPECT_EQ(stream.Perform(request), 7023);
    canceller.join();
    // Cleared after every case, so the exit signal cancels nothing in the next case or test.
    ClearProgramExit();
    EXPECT_TRUE(request.response.empty());
  }
}

TEST_F(HttpStreamTest, CookiesFollowTheirAccount) {
  ASSERT_EQ(Fetch("https://www.ebay.com/setcookie?name=sid&value=anna-1", "anna", 1), 0);
  // "bob/x" is stored as "bobax.AN2user" below: the slash becomes 'a', as NamesTable shows.
  ASSERT_EQ(Fetch("https://www.ebay.com/setcookie?name=sid&value=bob-1", "bob/x", 1), 0);
  EXPECT_EQ(Fetch("https://www.ebay.com/page", "anna", 2), 0);
  EXPECT_EQ(site.Requests().back().Cookie("sid"), "anna-1");
  EXPECT_EQ(Fetch("https://www.ebay.com/page", "bob/x", 2), 0);
  EXPECT_EQ(site.Requests().back().Cookie("sid"), "bob-1");
  EXPECT_EQ(Fetch("https://www.ebay.com/page", "", 2), 0);  // the default jar has none
  EXPECT_TRUE(site.Requests().back().cookies.empty());
  // Host-only cookies stay with their host.
  EXPECT_EQ(Fetch("https://offer.ebay.com/page", "anna", 2), 0);
  EXPECT_TRUE(site.Requests().back().cookies.empty());

  std::string jar = ReadWholeFile(comm.File("anna.AN2user"));
  EXPECT_EQ(jar.rfind("# Netscape HTTP Cookie File\n", 0), 0u);
  EXPECT_NE(jar.find("\tsid\tanna-1"), std::string::npos);
  EXPECT_NE(ReadWholeFile(comm.File("bobax.AN2user")).find("bob-1"), std::string::npos);
}

TEST_F(HttpStreamTest, CookieSaveModes) {
  struct Case {
    int mode;
    int engineMode;
    bool written;
  };
  // From the table: mode 1 always writes the jar, mode 2 only while the engine mode is 2, and mode
  // 3 never; every mode reads it.
  const Case cases[] = {{1, 1, true},  {1, 2, true},  {2, 2, true},
                        {2, 1, false}, {3, 2, false}, {3, 1, false}};
  const std::string old = "# kept\nwww.ebay.com\tFALSE\t/\tFALSE\t0\told\tvalue\n";
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " engine " + std::to_string(c.engineMode));
    ASSERT_TRUE(WriteWholeFile(comm.File("carol.AN2user"), old));
    engineMode = c.engineMode;
    ASSERT_EQ(Fetch("https://www.ebay.com/setcookie?name=new&value=1", "carol", c.mode), 0);
    EXPECT_EQ(site.Requests().back().Cookie("old"), "value");  // the jar was read
    std::string after = ReadWholeFile(comm.File("carol.AN2user"));
    if (c.written) {
      EXPECT_NE(after.find("\tnew\t1"), std::string::npos);
      EXPECT_NE(after.find("\told\tvalue"), std::string::npos);
    } else {
      EXPECT_EQ(after, old);
    }
  }
}

// Two transfers of one account overlap: one (a pre-bid the site leaves
// unanswered until its time-out) loaded the jar before a sign-in on another
// stream saved a new session. When the first ends, its save keeps the new
// session, and the next transfer of the account carries it.
TEST_F(HttpStreamTest, ATransferThatOutlivesASignInKeepsItsNewSession) {
  struct Case {
    const char* name;
    const char* jarBefore;  // the jar both transfers start from
  };
  const Case cases[] = {
      {"no session yet", ""},
      {"an older session", "www.ebay.com\tFALSE\t/\tFALSE\t0\tsid\terin-1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.ClearRequests();
    site.ClearFault();
    ASSERT_TRUE(WriteWholeFile(comm.File("erin.AN2user"), c.jarBefore));
    // Holds just the one request carrying held=1 unanswered until ReleaseHangs.
    FakeFaultRule hang;
    hang.fault = FakeFault::Hang;
    hang.field = "held";
    hang.value = "1";
    hang.times = 1;
    site.AddFault(hang);

    CHttpStream held;
    held.SetOptions(options);
    held.SetCookieUser("Default", comm.Path().c_str());
    CStreamRequest heldRequest;
    heldRequest.PrepareStream(nullptr, "erin", 1, nullptr);
    heldRequest.url = "https://www.ebay.com/page?held=1";
    int heldResult = 0;
    std::thread heldTransfer([&] { heldResult = held.Perform(heldRequest); });
    // The held request is at the site, its jar read: the sign-in saves now.
    const DWORD start = ::GetTickCount();
    while (site.HangingCount() == 0 && ::GetTickCount() - start < 20000) ::Sleep(10);
    const bool hanging = site.HangingCount() == 1;
    EXPECT_TRUE(hanging);
    if (hanging) {
      EXPECT_EQ(Fetch("https://www.ebay.com/setcookie?name=sid&value=erin-2", "erin", 1), 0);
    }
    site.ReleaseHangs();
    heldTransfer.join();
    // Without the hang the case proves nothing and is skipped once the thread has ended.
    if (!hanging) continue;
    EXPECT_GE(heldResult, 7000);  // ended unanswered, and saved the jar all the same

    EXPECT_EQ(Fetch("https://www.ebay.com/page", "erin", 2), 0);
    EXPECT_EQ(site.Requests().back().Cookie("sid"), "erin-2");
    EXPECT_NE(ReadWholeFile(comm.File("erin.AN2user")).find("\tsid\terin-2"), std::string::npos);
  }
}

// The save's merge of the jar as it is now with what one transfer changed:
// cookies are known by domain, path and name.
TEST(CookieJar, MergeTable) {
  const std::string sid1 = "www.ebay.com\tFALSE\t/\tFALSE\t0\tsid\t1";
  const std::string sid2 = "www.ebay.com\tFALSE\t/\tFALSE\t0\tsid\t2";
  const std::string sid3 = "www.ebay.com\tFALSE\t/\tFALSE\t0\tsid\t3";
  const std::string sidHttpOnly = "#HttpOnly_www.ebay.com\tFALSE\t/\tFALSE\t0\tsid\t4";
  const std::string sidOtherPath = "www.ebay.com\tFALSE\t/ws\tFALSE\t0\tsid\t5";
  const std::string lang = ".ebay.com\tTRUE\t/\tFALSE\t0\tlang\ten";
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    // current is the jar on disk at the save, before what this transfer loaded, after what it
    // holds at its end; merged is what is written.
    Lines current, before, after, merged;
  };
  const Case cases[] = {
      {"nothing changed anywhere", {sid1}, {sid1}, {sid1}, {sid1}},
      {"this transfer set a new value", {sid1}, {sid1}, {sid2}, {sid2}},
      {"another transfer set a new value since", {sid2}, {sid1}, {sid1}, {sid2}},
      {"both set one: this, saved last, wins", {sid2}, {sid1}, {sid3}, {sid3}},
      {"another set one, this set another", {sid2}, {sid1}, {sid1, lang}, {sid2, lang}},
      {"this dropped one nobody else touched", {sid1, lang}, {sid1, lang}, {lang}, {lang}},
      {"this dropped one another set anew since", {sid2, lang}, {sid1, lang}, {lang}, {sid2, lang}},
      {"the jar was emptied meanwhile", {}, {sid1}, {sid1, lang}, {lang}},
      {"no jar before, another saved one", {sid2}, {}, {}, {sid2}},
      {"HttpOnly is the same cookie", {sid1}, {sid1}, {sidHttpOnly}, {sidHttpOnly}},
      {"another path is another cookie", {sid1}, {}, {sidOtherPath}, {sid1, sidOtherPath}},
  };
  // For instance "another transfer set a new value since": this one left sid at 1 (before and
  // after equal), so the sid 2 on disk is kept.
  for (const Case& c : cases) EXPECT_EQ(CCookieJar::Merge(c.current, c.before, c.after), c.merged) << c.name;
}

TEST_F(HttpStreamTest, CookieMutexHeldByAnotherProcessDoesNotStallTheTransfer) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string eventName = "TarnwickTest.CookieHeld." + std::to_string(::GetCurrentProcessId());
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  const DWORD holdMs = 12000;
  // --gtest_list_tests goes along so that the child, should it ever reach the framework, only
  // lists the tests instead of running them.
  std::string command = std::string("\"") + exe + "\" --gtest_list_tests " + kHoldFlag + Scope() + "," +
                        std::to_string(holdMs) + "," + eventName;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(
      ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Up to twenty seconds for the child to signal that it holds the mutex.
  ASSERT_EQ(::WaitForSingleObject(held, 20000), WAIT_OBJECT_0);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch("https://www.ebay.com/setcookie?name=sid&value=dave-1", "dave", 1), 0);
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Reading and writing the jar each waited for the mutex and went on
  // without it, long before the other process let go.
  EXPECT_GE(ms, 2 * 2000 - 200);
  EXPECT_LT(ms, static_cast<long long>(holdMs) - 2000);
  EXPECT_NE(ReadWholeFile(comm.File("dave.AN2user")).find("dave-1"), std::string::npos);
  // The child still running proves the transfer finished while the mutex was still held.
  DWORD stillRunning = ::WaitForSingleObject(pi.hProcess, 0);
  EXPECT_EQ(stillRunning, static_cast<DWORD>(WAIT_TIMEOUT));

  ::TerminateProcess(pi.hProcess, 0);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(held);
}

TEST_F(HttpStreamTest, PeerWithAnUnknownAuthorityIsRefused) {
  // A site of a CA of its own: the shared test CA may be in the user's Root
  // store already, put there by a browser sign-in test of this process.
  FakeAuctionSite stranger;
  stranger.UseOwnAuthority();
  ASSERT_TRUE(stranger.Start());
  stranger.On("", "/page", [](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html("page"); });
  // Routes the site's host names to the stranger, so the address stays signin.ebay.com while the
  // certificate comes from the stranger's own authority.
  options.connectTo = stranger.ConnectToEntries();
  options.extraCaFile.clear();
  stream.SetOptions(options);
  EXPECT_EQ(Fetch("https://signin.ebay.com/page"), 7060);
  EXPECT_TRUE(stranger.Requests().empty());
  // The fixture's CA file does not vouch for it either; its own does.
  options.extraCaFile = site.CaFile();
  stream.SetOptions(options);
  EXPECT_EQ(Fetch("https://signin.ebay.com/page"), 7060);
  options.extraCaFile = stranger.CaFile();
  stream.SetOptions(options);
  EXPECT_EQ(Fetch("https://signin.ebay.com/page"), 0);
  EXPECT_EQ(stranger.Requests().size(), 1u);
}

TEST_F(HttpStreamTest, AnswerThroughATemporaryFile) {
  site.On("", "/big", [](const FakeRequest&, FakeSiteState&) {
    return FakeResponse::Html(std::string(300000, 'b') + "<end>");
  });
  request.PrepareStream(nullptr, "", 2, nullptr);
  request.url = "https://www.ebay.com/big";
  request.postBody = "x=1";
  // The answer goes through a temporary file; after Perform the response holds all of it, tempFile
  // is null again, and no "*.http" file is left in the temp folder.
  request.useTempFile = 1;
  request.threadIndex = 3;
  ASSERT_EQ(stream.Perform(request), 0);
  EXPECT_NE(request.response.find(std::string(300000, 'b') + "<end>"), std::string::npos);
  EXPECT_EQ(request.tempFile, nullptr);
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(temp.File("*.http").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);  // removed after reading
  if (h != INVALID_HANDLE_VALUE) ::FindClose(h);
}

TEST_F(HttpStreamTest, DownloadGoesToItsFileWithoutHeaders) {
  site.On("", "/pic.jpg",
          [](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html(std::string(5000, 'j')); });
  FILE* f = std::fopen(temp.File("pic.jpg").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Mode 3, kind 1 and browserHeaders 0 send the body straight to downloadFile: byteCount counts
  // it, the response stays empty and no User-Agent is sent.
  request.PrepareStream(nullptr, "", 3, nullptr);
  request.kind = 1;
  request.browserHeaders = 0;
  request.downloadFile = f;
  request.url = "https://i.ebay.com/pic.jpg";
  EXPECT_EQ(stream.Perform(request), 0);
  std::fclose(f);
  EXPECT_EQ(request.byteCount, 5000);
  EXPECT_EQ(ReadWholeFile(temp.File("pic.jpg")), std::string(5000, 'j'));
  EXPECT_TRUE(request.response.empty());
  EXPECT_EQ(site.Requests().back().Header("User-Agent"), "");
}

TEST_F(HttpStreamTest, DescribeBlanksCredentials) {
  request.PrepareStream(nullptr, "anna", 1, "ab:cdefgh");
  request.url = "https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome";
  request.postBody = "&userid=anna&pass=s3cret&keepMeSignInOption=1";
  request.extraText = "sign-in";
  request.result = 0;
  request.response = "<html>answer</html>";
  CDumpStream out;
  request.Describe(&out);
  // Only the pass value is replaced with five stars; the other form fields and the answer are
  // written unchanged.
  EXPECT_EQ(out.header,
            "ST_STREAM\r\ntype=2\tcmode=1\ttout=40\tstop=0\r\n"
            "https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome\r\n"
            "&userid=anna&pass=*****&keepMeSignInOption=1\r\nsign-in\r\nres=0\r\n");
  EXPECT_EQ(out.content, "<html>answer</html>");
}

TEST(CookieJar, NamesTable) {
  struct Case {
    const char* user;
    const char* file;
  };
  // An empty user gives "default"; the characters a file name cannot hold are replaced one for
  // one: '/' 'a', '\\' 'b', '*' 'c', '"' 'd', '<' 'e', '>' 'f', '|' 'g', ':' 'h'.
  const Case cases[] = {{"", "C:\\d\\default.AN2user"},
                        {"a/b:c", "C:\\d\\aabhc.AN2user"},
                        {"x\\*\"<>|", "C:\\d\\xbcdefg.AN2user"},
                        {"Anna.Smith", "C:\\d\\Anna.Smith.AN2user"}};
  for (const Case& c : cases) EXPECT_EQ(CCookieJar::PathFor("C:\\d", c.user), c.file) << c.user;
}

TEST(HttpStream, FormatCommErrorTable) {
  char text[256];
  FormatCommError(7028, text, sizeof(text));
  EXPECT_EQ(std::string(text).rfind("Comunication error ", 0), 0u);
  EXPECT_GT(std::strlen(text), std::strlen("Comunication error "));
  // 0, 7000, 7089 and 205 all leave the text empty, while 7028 gets the prefix and more.
  for (int code : {0, 7000, 7089, 205}) {
    FormatCommError(code, text, sizeof(text));
    EXPECT_STREQ(text, "") << code;
  }
}

TEST(HttpStream, GlobalSetUpGivesTransportCodesTheirTexts) {
  UseTestDataRoot();
  CAuctionItem auction;
  ASSERT_EQ(InitCurlGlobal(), 0);
  // After InitCurlGlobal a transport code such as 7028 gets its text through FormatResultMessage;
  // the formatter is reset and the global state cleaned up so that later tests start without them.
  int severity = -1;
  std::string text = FormatResultMessage(&auction, &severity, 7028);
  EXPECT_EQ(text.rfind("Comunication error ", 0), 0u) << text;
  SetTransportErrorFormatter(nullptr);
  CleanupCurlGlobal();
}

TEST_F(HttpStreamTest, ProxyWithoutAHostIsNoProxy) {
  // Enabled with an empty host, the proxy is taken as none and the transfer goes direct.
  stream.SetProxy(1, "", 8080, 4);
  EXPECT_EQ(Fetch("https://www.ebay.com/page"), 0);
  // A proxy that is not there fails the transfer: the setting reaches libcurl.
  stream.SetProxy(1, "127.0.0.1", 1, 0);
  // Nothing listens on port 1, so the transfer through it fails with 7007; switched off, the same
  // host and port are ignored.
  EXPECT_EQ(Fetch("http://www.ebay.com/page"), 7007);
  stream.SetProxy(0, "127.0.0.1", 1, 0);
  EXPECT_EQ(Fetch("http://www.ebay.com/page"), 0);
}
