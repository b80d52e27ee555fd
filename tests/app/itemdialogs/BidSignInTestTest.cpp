// The sign-in test before a bid: skipped for the auction's own stored
// account and for a configured account with the same password; otherwise the
// sign-in runs with the typed user and password, and after a failure Yes
// goes on while No and Cancel stop the bid with 261.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/itemdialogs/BidSignInTest.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionListServices.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
// Each entry is the user and password one sign-in was made with, so a test can see whether a
// sign-in ran and with what.
std::vector<std::string> g_signIns;  // "user/password" per sign-in made
int g_signedIn = 1;
// Stands in for the real sign-in. The return value comes from g_signedIn, where 0 means the
// sign-in failed.
int SignIn(HWND, CEbayAccount* account) {
  g_signIns.push_back(std::string(account->UserName) + "/" + account->Password);
  return g_signedIn;
}
std::vector<std::string> g_asked;
UINT g_askedType = 0;
int g_answer = IDYES;
// Records the caption and text of each question and its button flags, then returns the answer the
// case has set.
int Answer(HWND, const char* text, const char* caption, UINT type) {
  g_asked.push_back(std::string(caption) + ": " + text);
  g_askedType = type;
  return g_answer;
}
}  // namespace

class BidSignInTest : public ::testing::Test {
protected:
  // Routes questions and sign-ins to the stubs and adds a configured account "sniper" with
  // password "hunter2" for the skip rule.
  void SetUp() override {
    saved = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Answer;
    SetSignInTester(&SignIn);
    g_signIns.clear();
    g_asked.clear();
    account = new CEbayAccount();
    account->SetUserName("sniper");
    account->SetPassword("hunter2");
    AccountsOf(GetAppSettings()).Add(account);
  }
  void TearDown() override {
    AccountsOf(GetAppSettings()).Remove(account);
    SetSignInTester(nullptr);
    GetAuctionListServices() = saved;
  }
  AuctionListServices saved;
  CEbayAccount* account = nullptr;
  CAuctionItem auction;
};

// The pair stored on the auction, and a configured account whose name and password both match,
// each return 0 without any sign-in.
TEST_F(BidSignInTest, KnownCredentialsAreNotTested) {
  CopyItemText(auction.BidUserId, "stored");
  CopyItemText(auction.BidPassword, "pw");
  EXPECT_EQ(TestSignIn(nullptr, &auction, "stored", "pw"), 0);
  EXPECT_EQ(TestSignIn(nullptr, &auction, "sniper", "hunter2"), 0);
  EXPECT_TRUE(g_signIns.empty());
}

TEST_F(BidSignInTest, UnknownCredentialsAreTestedAndAFailureAsks) {
  struct Case {
    const char* user;
    const char* password;
    int signedIn;
    int answer;
    int result;
    bool asked;
  } cases[] = {
      {"sniper", "typo", 1, IDYES, 0, false},
      {"newbie", "pw", 1, IDYES, 0, false},
      {"newbie", "pw", 0, IDYES, 0, true},
      {"newbie", "pw", 0, IDNO, kSignInTestStop, true},
      {"newbie", "pw", 0, IDCANCEL, kSignInTestStop, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.answer));
    g_signIns.clear();
    g_asked.clear();
    g_signedIn = c.signedIn;
    g_answer = c.answer;
    EXPECT_EQ(TestSignIn(nullptr, &auction, c.user, c.password), c.result);
    // Every case makes exactly one sign-in, with the typed user and password.
    EXPECT_EQ(g_signIns, std::vector<std::string>{std::string(c.user) + "/" + c.password});
    if (c.asked) {
      EXPECT_EQ(g_asked, std::vector<std::string>{"Place Bid: eBay sign in attempt failed. Please check your "
                                                  "username/password.\nDo you want to place bid?"});
      // The question offers Yes, No and Cancel, with No as the default button.
      EXPECT_EQ(g_askedType & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
      EXPECT_EQ(g_askedType & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
    } else {
      EXPECT_TRUE(g_asked.empty());
    }
  }
}
