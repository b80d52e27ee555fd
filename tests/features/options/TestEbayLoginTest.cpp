// The sign-in test against the fake site: its messages for success, a wrong
// password, the security-measure page, a reset connection and a time-out,
// and "Save Anyway".
#include "features/options/TestEbayLogin.h"

#include <string>
#include <vector>

#include "tests/features/FeaturesFixture.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
// Records what TestEbayLogin handed to the result dialog in place of showing it.
struct Shown {
  std::string message;
  int allowSaveAnyway;
};
std::vector<Shown> g_shown;
// Returned to TestEbayLogin as the button the user chose.
INT_PTR g_answer = IDOK;

INT_PTR RecordResult(HWND, const char* message, int allowSaveAnyway) {
  g_shown.push_back({message, allowSaveAnyway});
  return g_answer;
}

// The security-measure case appends its text directly after this one, with no separator.
const char kFailed[] = "eBay sign in attempt failed. Please check your username/password and try again.";
}  // namespace

class TestEbayLoginTest : public FeaturesFixture {
protected:
  // The record and the answer are reset before the hook is installed, so nothing from an earlier
  // test can leak in.
  void SetUp() override {
    FeaturesFixture::SetUp();
    g_shown.clear();
    g_answer = IDOK;
    SetTestAccountDialog(&RecordResult);
  }
  // The hook is removed before the base teardown so later tests get the real dialog again.
  void TearDown() override {
    SetTestAccountDialog(nullptr);
    FeaturesFixture::TearDown();
  }
};

TEST_F(TestEbayLoginTest, MessagesOfEachOutcome) {
  // allowSaveAnyway is what the test passes in and offered is what the dialog received; the
  // success case shows that Save Anyway is offered only after a failure, and a kSaveAnywayResult
  // choice turns the failed test into result 1.
  struct Case {
    const char* name;
    const char* answer;  // the fake's "signin.answer"
    const char* sitePassword;
    FakeFault fault;
    int allowSaveAnyway;
    INT_PTR userChoice;
    int result;
    std::string message;
    int offered;
  } cases[] = {
      {"success", "", "pw", FakeFault::None, 1, IDOK, 1, "eBay Login successful", 0},
      {"wrong password", "", "other", FakeFault::None, 0, IDOK, 0, kFailed, 0},
      {"security measure", "260", "pw", FakeFault::None, 0, IDOK, 0,
       std::string(kFailed) + "eBay Security Measure", 0},
      {"wrong password, save anyway", "", "other", FakeFault::None, 1, kSaveAnywayResult, 1, kFailed, 1},
      {"wrong password, OK", "", "other", FakeFault::None, 1, IDOK, 0, kFailed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accounts and fake site state are cleared on each pass, so one case's sign-in answer and
    // account cannot affect the next.
    AccountsOf(*settings).RemoveAll();
    site.WithState([&](FakeSiteState& s) {
      s.Clear();
      s.values["signin.answer"] = c.answer;
      return 0;
    });
    // The third argument is the password the fake site expects, and the wrong-password cases give
    // one other than "pw".
    CEbayAccount* account = AddAccount("anna", "pw", c.sitePassword);
    g_shown.clear();
    g_answer = c.userChoice;
    std::string message;
    EXPECT_EQ(TestEbayLogin(nullptr, account, c.allowSaveAnyway, 1, settings.get(), &message), c.result);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].message, c.message);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(g_shown[0].allowSaveAnyway, c.offered);
  }
}

TEST_F(TestEbayLoginTest, AResetConnectionGivesTheCommunicationErrorText) {
  CEbayAccount* account = AddAccount("anna", "pw");
  site.SetFault(FakeFault::Reset);
  EXPECT_EQ(TestEbayLogin(nullptr, account, 0, 1, settings.get()), 0);
  ASSERT_EQ(g_shown.size(), 1u);
  // Only the prefix is fixed; the rest comes from the connection error, so the test checks just
  // that something follows it.
  const std::string prefix = "Unable to login. Comunication error ";
  EXPECT_EQ(g_shown[0].message.substr(0, prefix.size()), prefix);
  EXPECT_GT(g_shown[0].message.size(), prefix.size());
}

TEST_F(TestEbayLoginTest, ATimeOutEndsWithTheCommunicationError) {
  settings->HTTPTimeOut = 2;
  CEbayAccount* account = AddAccount("anna", "pw");
  site.SetFault(FakeFault::Hang);
  std::string message;
  // The fourth argument is 0 here, so TestEbayLogin only fills message and shows nothing.
  EXPECT_EQ(TestEbayLogin(nullptr, account, 0, 0, settings.get(), &message), 0);
  // Frees the fake's hung answer once the call has already returned on its time-out.
  site.ReleaseHangs();
  EXPECT_TRUE(g_shown.empty());  // not shown when not asked
  EXPECT_EQ(message.rfind("Unable to login. Comunication error ", 0), 0u) << message;
  char timeout[256];
  // The expected text is built with the same formatter for the error code this test expects the
  // time-out to give.
  FormatCommError(kCommErrorBase + 28, timeout, sizeof(timeout));
  EXPECT_EQ(message, std::string("Unable to login. ") + timeout);
}

TEST_F(TestEbayLoginTest, NoAccountTestsNothing) {
  EXPECT_EQ(TestEbayLogin(nullptr, nullptr, 1, 1, settings.get()), 0);
  EXPECT_TRUE(g_shown.empty());
  EXPECT_TRUE(site.Requests().empty());
}

// Success depends only on signedIn, and a plain failure whether result is 0 or 208; the security
// text is added only when detail is 260.
TEST(LoginTestMessage, Table) {
  struct Case {
    int result, signedIn, detail;
    std::string message;
  } cases[] = {
      {0, 1, 0, "eBay Login successful"},
      {0, 0, 0, kFailed},
      {208, 0, 0, kFailed},
      {260, 0, 260, std::string(kFailed) + "eBay Security Measure"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatLoginTestMessage(c.result, c.signedIn, c.detail), c.message) << c.result;
}
