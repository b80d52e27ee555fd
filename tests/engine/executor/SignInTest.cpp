// Sign-in (712) against the fake site: the page's form or the fixed post,
// the answers that refuse, ask for a code or a PIN, the re-posted form, and
// the password going nowhere but the sign-in posts over HTTPS.
#include "tests/engine/executor/ExecutorFixture.h"

#include <minizip/unzip.h>

#include "engine/executor/SignInRecord.h"
#include "engine/http/PageDump.h"
#include "auctions/ResultCodes.h"
#include "base/EventLog.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestPaths.h"

namespace {
const char kSignInPage[] = "GET https://signin.ebay.com/ws/eBayISAPI.dll?SignIn";
const char kSignInPost[] = "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInWelcome";
const char kConfirmPost[] = "POST https://signin.ebay.com/ws/eBayISAPI.dll?SignInConfirm";

// A file's text; an archive's entries inflated one after the other.
std::string ReadInflated(const std::string& path) {
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".zip") != 0) return ReadWholeFile(path);
  std::string all;
  unzFile uf = unzOpen(path.c_str());
  if (!uf) return ReadWholeFile(path);
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    unz_file_info info;
    unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    std::string data(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    if (!data.empty()) unzReadCurrentFile(uf, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(uf);
    all += data;
  }
  unzClose(uf);
  return all;
}
}  // namespace

TEST_F(ExecutorTest, SignInAnswers) {
  struct Case {
    const char* name;
    const char* form;         // "signin.form"
    const char* answer;       // "signin.answer"
    const char* refuseFixed;  // "signin.refuseFixed"
    int result;
    std::vector<std::string> trail;
    bool tokenInLastPost;
  } cases[] = {
      {"accepted", "", "", "", 0, {kSignInPage, kSignInPost}, true},
      {"no form: the fixed post", "none", "", "", 0, {kSignInPage, kSignInPost}, false},
      {"208 after the fixed post, then the page's form",
       "none",
       "",
       "1",
       0,
       {kSignInPage, kSignInPost, kSignInPost},
       true},
      {"refused", "", "208", "", 208, {kSignInPage, kSignInPost}, true},
      {"verification code", "", "260", "", 260, {kSignInPage, kSignInPost}, true},
      {"PIN", "", "285", "", 285, {kSignInPage, kSignInPost}, true},
      {"278: the form re-posted once", "", "278", "", 0, {kSignInPage, kSignInPost, kConfirmPost}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    site.WithState([&](FakeSiteState& s) {
      s.values["signin.form"] = c.form;
      s.values["signin.answer"] = c.answer;
      s.values["signin.refuseFixed"] = c.refuseFixed;
      return 0;
    });
    CEbayAccount* account = AddAccount("anna", "s3cret&pw");
    CSignInRecord record(nullptr, account);
    CEbayWorker worker(0);
    EXPECT_EQ(worker.ExecuteRequest(nullptr, 712, &record, 0, 0, 0), c.result);
    EXPECT_EQ(Trail(), c.trail);
    std::vector<FakeRequest> seen = site.Requests();
    ASSERT_FALSE(seen.empty());
    const FakeRequest& post = seen.back();
    if (post.path == "/ws/eBayISAPI.dll" && post.query.rfind("SignInWelcome", 0) == 0) {
      EXPECT_EQ(post.FormValue("userid"), "anna");
      EXPECT_EQ(post.FormValue("pass"), "s3cret&pw");
      EXPECT_EQ(!post.FormValue("tw_token").empty(), c.tokenInLastPost);
    }
    if (c.result == 0) {
      // The session cookie came back and is kept in the account's jar.
      std::string jar = ReadWholeFile(GetAppSettings().GetCommFolder() + "\\anna.AN2user");
      EXPECT_NE(jar.find("tw_session"), std::string::npos);
    }
  }
}

// Two accounts sign in side by side (a busy start-up): both fetch the
// sign-in page before either posts its form. Each form's token is its own,
// so both are accepted, whichever posts first.
TEST_F(ExecutorTest, TwoAccountsSigningInSideBySideAreBothAccepted) {
  struct Case {
    const char* name;
    bool laterFormPostsFirst;
  };
  const Case cases[] = {{"the first form posts first", false}, {"the later form posts first", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetScenario();
    CEbayAccount* accounts[2] = {AddAccount("anna", "pw-a"), AddAccount("bob", "pw-b", 0)};
    CEbayWorker workers[2] = {CEbayWorker(0), CEbayWorker(1)};
    std::string pages[2];
    for (int i = 0; i < 2; ++i) {
      workers[i].PrepareStream(nullptr, accounts[i]->UserName, 1);
      workers[i].Stream().url = EbayHostAddress(kHostSignIn, "/ws/eBayISAPI.dll?SignIn");
      ASSERT_EQ(workers[i].PerformStream(), 0);
      pages[i] = workers[i].Stream().response;
    }
    for (int n = 0; n < 2; ++n) {
      const int i = c.laterFormPostsFirst ? 1 - n : n;
      EXPECT_EQ(workers[i].SignIn(pages[i], nullptr, accounts[i]), 0) << accounts[i]->UserName;
    }
    EXPECT_EQ(Trail(), (std::vector<std::string>{kSignInPage, kSignInPage, kSignInPost, kSignInPost}));
  }
}

TEST_F(ExecutorTest, SignInCheckAlwaysAnswersZero) {
  CEbayAccount* account = AddAccount("anna", "pw");
  site.WithState([](FakeSiteState& s) { return s.values["signin.answer"] = "208"; });
  CSignInRecord record(nullptr, account);
  CEbayWorker worker(0);
  EXPECT_EQ(worker.ExecuteRequest(nullptr, 723, &record, 0, 0, 0), 0);
  EXPECT_EQ(Trail(), std::vector<std::string>{kSignInPage});
}

// The default account's credentials are copied under the account list's
// lock: held past the worker's wait, the sign-in ends with its failure code
// and sends nothing, rather than posting an empty user and password.
TEST_F(ExecutorTest, SignInWithoutTheAccountListsLockFailsAndSendsNothing) {
  AddAccount("anna", "pw");
  HeldLock busy(kLockSettings);
  ASSERT_TRUE(busy.Held());
  CEbayWorker worker(0);
  EXPECT_EQ(worker.IntSignIn(nullptr, nullptr), kResultSignInFailed);
  busy.Release();
  EXPECT_TRUE(Trail().empty());
  // The same sign-in once the lock is free goes out for the default account.
  CSignInRecord record(nullptr, nullptr);
  EXPECT_EQ(worker.ExecuteRequest(nullptr, 712, &record, 0, 0, 0), 0);
  EXPECT_EQ(Trail(), (std::vector<std::string>{kSignInPage, kSignInPost}));
}

TEST_F(ExecutorTest, PasswordAndSessionStayOutOfRecordsDumpsAndLogs) {
  const std::string password = "Pw-7x!unique";
  CEbayAccount* account = AddAccount("anna", password.c_str());
  site.WithState([](FakeSiteState& s) { return s.values["signin.answer"] = "278"; });
  GetEventLog().SetLogFolder(GetAppSettings().GetDataRoot().c_str());
  GetEventLog().OpenLogFiles(nullptr, nullptr);
  CPageDump dump;
  dump.SetTarget(GetAppSettings().GetTempFolder(), "3.0");
  CSignInRecord record(nullptr, account);
  CEbayWorker worker(0, &dump);
  ASSERT_EQ(worker.ExecuteRequest(nullptr, 712, &record, 0, 0, 0), 0);
  LogEvent(kLogSystem, 0, nullptr, 0, 0, 0, "sign-in of %s done", "anna");
  ASSERT_EQ(dump.SavePageDump("signin-check"), 1);
  GetEventLog().FlushFiles();

  std::string session = site.WithState([](FakeSiteState& s) { return s.accounts["anna"].session; });
  ASSERT_FALSE(session.empty());
  // The fake's record: the password only in sign-in posts over HTTPS to a site host.
  for (const FakeRequest& r : site.Requests()) {
    bool holds = r.body.find(password) != std::string::npos || r.target.find(password) != std::string::npos;
    if (!holds) holds = r.body.find("Pw-7x%21unique") != std::string::npos;
    if (holds) {
      EXPECT_EQ(r.method, "POST");
      EXPECT_TRUE(r.https);
      EXPECT_EQ(r.host, "signin.ebay.com");
    }
  }
  // Nothing written in the Temp folder or the logs holds the password or the
  // session value.
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  std::string temp = GetAppSettings().GetTempFolder();
  HANDLE find = ::FindFirstFileA((temp + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(temp + "\\" + found.cFileName);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  ASSERT_FALSE(files.empty());
  for (const std::string& file : files) {
    std::string data = ReadInflated(file);
    EXPECT_EQ(data.find(password), std::string::npos) << file;
    EXPECT_EQ(data.find("Pw-7x%21unique"), std::string::npos) << file;
    EXPECT_EQ(data.find(session), std::string::npos) << file;
  }
  std::string logs;
  for (const std::string& file : {GetEventLog().GetLogPath(), GetEventLog().GetSysLogPath()}) {
    std::string data = ReadWholeFile(file);
    EXPECT_EQ(data.find(password), std::string::npos) << file;
    EXPECT_EQ(data.find(session), std::string::npos) << file;
    logs += data;
  }
  EXPECT_NE(logs.find("sign-in of anna done"), std::string::npos);  // the logs were read
  GetEventLog().Close();
}

TEST_F(ExecutorTest, FixedPostGoesOnlyToTheSitesOwnHosts) {
  CEbayAccount* account = AddAccount("anna", "pw");
  ASSERT_TRUE(SetEbayHost(kHostSignIn, "signin.example.test"));
  CEbayWorker worker(0);
  // A page without a form: the fixed post would go to the host set.
  EXPECT_EQ(worker.SignIn("<html><body>no form</body></html>", nullptr, account), 205);
  EXPECT_TRUE(site.Requests().empty());
  ASSERT_TRUE(SetEbayHost(kHostSignIn, "signin.ebay.co.uk"));
  EXPECT_EQ(worker.SignIn("<html><body>no form</body></html>", nullptr, account), 0);
  EXPECT_EQ(Trail(),
            std::vector<std::string>{"POST https://signin.ebay.co.uk/ws/eBayISAPI.dll?SignInWelcome"});
  ResetEbayHosts();
}
