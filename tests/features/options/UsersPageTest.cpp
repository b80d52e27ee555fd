// The Users page and the user dialog: the first account becomes the
// default, duplicate names (any letter case) are refused when adding and
// when modifying, the OK rule, a password passed on to the auctions, the
// sign-in test before a password is taken, and passwords never in clear.
#include <gtest/gtest.h>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SafeText.h"
#include "features/options/TestEbayLogin.h"
#include "features/options/UserDlg.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

using namespace options_test;

namespace {
// Every text passed to the hook installed in SetUp, in arrival order; it is cleared before each
// test, so g_results[0] is always the first report of the current test.
std::vector<std::string> g_results;
// Stands in for the dialog that shows the sign-in result: it records the text and answers IDOK at
// once, so no modal box stops the test.
INT_PTR RecordResult(HWND, const char* message, int) {
  g_results.push_back(message);
  return IDOK;
}

// Sets all three edit fields in a fixed order. The OK rule reacts to each change, so tests call
// this before reading OkEnabled or clicking OK.
void FillUser(HWND dialog, const char* name, const char* password, const char* again) {
  SetText(dialog, IDC_USER_NAME, name);
  SetText(dialog, IDC_USER_PASSWORD, password);
  SetText(dialog, IDC_USER_PASSWORD2, again);
}
// The only way these tests observe the OK rule: the enabled state of the IDOK button.
bool OkEnabled(HWND dialog) {
  return ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
}
// Reads one line of the page's user list into a fixed 600-byte buffer, which is enough for short
// entries such as "anna (Default)".
std::string ListLine(HWND page, int index) {
  char text[600] = "";
  ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
  return text;
}
}  // namespace

class UsersPageTest : public OptionsFixture {
protected:
  // The hook goes in after the base SetUp, and the accounts are emptied after it, so each test
  // starts with no users and the first one it adds can become the default.
  void SetUp() override {
    OptionsFixture::SetUp();
    g_results.clear();
    SetTestAccountDialog(&RecordResult);
    AccountsOf(*settings).RemoveAll();
  }
  // Removes the hook before the base TearDown, so no later test reports into RecordResult.
  void TearDown() override {
    SetTestAccountDialog(nullptr);
    OptionsFixture::TearDown();
  }
  // Reads the settings' account list directly. The cast relies on that list holding only
  // CEbayAccount objects.
  CEbayAccount* Account(int i) const { return static_cast<CEbayAccount*>(AccountsOf(*settings).GetAt(i)); }
};

TEST_F(UsersPageTest, TheFirstAccountAddedBecomesTheDefaultWithoutATestWhenItHasNoPassword) {
  auto dialog = Open(kOptionsUsers);
  HWND page = ShowPage(*dialog, kOptionsUsers);
  // Modify stays disabled while the list has no entry to act on.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_OPT_USER_MODIFY)));
  {
    // ModalDriver runs this body on the dialog captioned "User" once Add opens it modally. Done
    // reports whether the body ran.
    ModalDriver driver("User", [](HWND user) {
      // With no accounts yet, the Default box comes up already checked.
      EXPECT_EQ(::IsDlgButtonChecked(user, IDC_USER_DEFAULT), static_cast<UINT>(BST_CHECKED));
      // The trailing blanks are dropped on OK, so "anna  " is stored as "anna".
      FillUser(user, "anna  ", "", "");
      Click(user, IDOK);
    });
    Click(page, IDC_OPT_USER_ADD);
    EXPECT_TRUE(driver.Done());
  }
  ASSERT_EQ(AccountsOf(*settings).GetSize(), 1);
  EXPECT_STREQ(Account(0)->UserName, "anna");
  EXPECT_EQ(Account(0)->IsDefault, 1);
  // The default account is listed with the " (Default)" suffix after its name.
  EXPECT_EQ(ListLine(page, 0), "anna (Default)");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_OPT_USER_MODIFY)));
  // No sign-in was tried for an empty password.
  EXPECT_TRUE(site.Requests().empty());
  EXPECT_TRUE(g_results.empty());

  // Delete asks first.
  MessageAnswer() = IDNO;
  Click(page, IDC_OPT_USER_DELETE);
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Are you sure you want to delete this user ?");
  MessageAnswer() = IDYES;
  Click(page, IDC_OPT_USER_DELETE);
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 0);
  EXPECT_EQ(::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_GETCOUNT, 0, 0), 0);
  // Once the only account is gone, the list is empty and Delete is disabled again.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_OPT_USER_DELETE)));
  PressCancel(*dialog);
}

TEST_F(UsersPageTest, DuplicateNamesAreRefusedInAddAndInModify) {
  // Each refused case collides with "someuser". The expected message uses the stored spelling, not
  // the typed one.
  AddAccount("someuser", "");
  CEbayAccount* other = AddAccount("other", "");
  struct Case {
    const char* name;
    CEbayAccount* account;  // null: adding
    bool refused;
  } cases[] = {
      {"SomeUser", nullptr, true},
      {"SOMEUSER ", nullptr, true},
      {"SomeUser", other, true},
      {"Someone", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    CEbayAccount fresh;
    // Adding passes a fresh account and 1 as the second argument. Modifying passes the existing
    // account and 0.
    CUserDlg dialog(c.account ? c.account : &fresh, c.account ? 0 : 1, nullptr, settings.get());
    ASSERT_TRUE(dialog.Create());
    HWND window = dialog.m_hWnd;
    FillUser(window, c.name, "", "");
    Click(window, IDOK);
    if (c.refused) {
      // A refused OK keeps the dialog open so the user can correct the name, which is why the
      // window is destroyed by hand afterwards.
      EXPECT_TRUE(::IsWindow(window));
      ASSERT_EQ(Messages().size(), 1u);
      EXPECT_EQ(Messages()[0].text, "User someuser is already added");
      EXPECT_EQ(Text(window, IDC_USER_NAME), c.name);  // the input stays
      ::DestroyWindow(window);
    } else {
      EXPECT_FALSE(::IsWindow(window));
      EXPECT_TRUE(Messages().empty());
    }
  }
  // The refused modify must not have renamed the account it was editing.
  EXPECT_STREQ(other->UserName, "other");
  // An account may keep its own name in another case.
  CUserDlg same(Account(0), 0, nullptr, settings.get());
  ASSERT_TRUE(same.Create());
  HWND window = same.m_hWnd;
  FillUser(window, "SomeUser", "", "");
  Click(window, IDOK);
  EXPECT_FALSE(::IsWindow(window));
}

TEST_F(UsersPageTest, OkFollowsTheNameAndPasswordRule) {
  CEbayAccount account;
  CUserDlg dialog(&account, 1, nullptr, settings.get());
  ASSERT_TRUE(dialog.Create());
  HWND window = dialog.m_hWnd;
  // Both password fields must mask their input. The name field must not.
  for (int id : {IDC_USER_PASSWORD, IDC_USER_PASSWORD2})
    EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(window, id), GWL_STYLE) & ES_PASSWORD) << id;
  EXPECT_FALSE(::GetWindowLongA(::GetDlgItem(window, IDC_USER_NAME), GWL_STYLE) & ES_PASSWORD);
  struct Case {
    const char* name;
    const char* password;
    const char* again;
    bool ok;
  } cases[] = {
      {"", "", "", false},       {"   ", "", "", false},      {"anna", "", "", true},
      {"anna", "pw", "", false}, {"anna", "pw", "pW", false}, {"anna", "pw", "pw", true},
      {"anna", "", "x", true},
  };
  for (const Case& c : cases) {
    FillUser(window, c.name, c.password, c.again);
    EXPECT_EQ(OkEnabled(window), c.ok) << c.name << "/" << c.password << "/" << c.again;
  }
  // Disabled OK takes nothing, even when pressed by a message.
  FillUser(window, "anna", "pw", "other");
  Click(window, IDOK);
  EXPECT_TRUE(::IsWindow(window));
  // The account's name is still empty, which proves the disabled OK copied nothing into it.
  EXPECT_STREQ(account.UserName, "");
  ::DestroyWindow(window);
}

TEST_F(UsersPageTest, APasswordIsTestedAndReachesEveryAuctionOfThatUser) {
  CEbayAccount* anna = AddAccount("anna", "old", "new");
  CAuctionList& list = GetAuctionList();
  auto* mine = new CAuctionItem;
  // The bidder "Anna" differs in letter case from the account "anna", yet this auction still
  // receives the new password; bob's auction keeps its own.
  SafeFormat(mine->BidUserId, sizeof(mine->BidUserId), "%s", "Anna");
  SafeFormat(mine->BidPassword, sizeof(mine->BidPassword), "%s", "old");
  auto* theirs = new CAuctionItem;
  SafeFormat(theirs->BidUserId, sizeof(theirs->BidUserId), "%s", "bob");
  SafeFormat(theirs->BidPassword, sizeof(theirs->BidPassword), "%s", "bobs");
  ListedOf(list).Add(mine);
  ListedOf(list).Add(theirs);

  // A wrong password is refused by the test and changes nothing.
  CUserDlg wrong(anna, 0, nullptr, settings.get());
  ASSERT_TRUE(wrong.Create());
  // "bad" fails the sign-in test on the fake site. The failure is reported through the hook, the
  // dialog stays open, and neither the account nor the auction changes.
  FillUser(wrong.m_hWnd, "anna", "bad", "bad");
  Click(wrong.m_hWnd, IDOK);
  EXPECT_TRUE(::IsWindow(wrong.m_hWnd));
  ASSERT_EQ(g_results.size(), 1u);
  EXPECT_EQ(g_results[0], "eBay sign in attempt failed. Please check your username/password and try again.");
  EXPECT_EQ(WindowText(wrong.m_hWnd), "User");  // the title is back
  EXPECT_STREQ(anna->Password, "old");
  EXPECT_STREQ(mine->BidPassword, "old");
  ::DestroyWindow(wrong.m_hWnd);

  CUserDlg right(anna, 0, nullptr, settings.get());
  ASSERT_TRUE(right.Create());
  HWND window = right.m_hWnd;
  FillUser(window, "anna", "new", "new");
  Click(window, IDOK);
  EXPECT_FALSE(::IsWindow(window));
  ASSERT_EQ(g_results.size(), 2u);
  // The successful sign-in is also reported, as the second entry in the hook's list.
  EXPECT_EQ(g_results[1], "eBay Login successful");
  EXPECT_STREQ(anna->Password, "new");
  EXPECT_STREQ(mine->BidPassword, "new");
  EXPECT_STREQ(theirs->BidPassword, "bobs");
  // The list owns its auctions: removing deletes them.
  ListedOf(list).Remove(mine);
  ListedOf(list).Remove(theirs);
}

TEST_F(UsersPageTest, AfterOkNoIniFileHoldsTheTypedPassword) {
  const char* password = "Tz9-clear-Secret";
  // Registers anna with this password on the fake site, so the sign-in test at OK succeeds and the
  // account is kept.
  site.WithState([&](FakeSiteState& s) { return &s.AddAccount("anna", password); });
  auto dialog = Open(kOptionsUsers);
  HWND page = ShowPage(*dialog, kOptionsUsers);
  {
    ModalDriver driver("User", [&](HWND user) {
      for (int id : {IDC_USER_PASSWORD, IDC_USER_PASSWORD2})
        EXPECT_TRUE(::GetWindowLongA(::GetDlgItem(user, id), GWL_STYLE) & ES_PASSWORD) << id;
      FillUser(user, "anna", password, password);
      Click(user, IDOK);
    });
    Click(page, IDC_OPT_USER_ADD);
    EXPECT_TRUE(driver.Done());
  }
  ASSERT_EQ(AccountsOf(*settings).GetSize(), 1);
  ASSERT_EQ(g_results.size(), 1u);
  EXPECT_EQ(g_results[0], "eBay Login successful");
  // OK on the options dialog writes the settings to the ini files that SnapshotIni reads.
  PressOk(*dialog);
  auto files = SnapshotIni();
  ASSERT_FALSE(files.empty());
  // Each file's whole text is searched, so the typed password must not appear in clear in any of
  // them.
  for (const auto& [name, text] : files) EXPECT_EQ(text.find(password), std::string::npos) << name;
  // A UserPass0 entry is still written, and a fresh load returns the original password, so the
  // password is stored in some other form.
  EXPECT_NE(IniValue("Options.ini", "Options\\Users", "UserPass0"), "<absent>");
  auto fresh = LoadFresh();
  ASSERT_EQ(AccountsOf(*fresh).GetSize(), 1);
  EXPECT_STREQ(static_cast<CEbayAccount*>(AccountsOf(*fresh).GetAt(0))->Password, password);
}
