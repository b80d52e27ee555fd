// The Users page and the user dialog when the lists they change are busy: a
// delete that cannot have the account list's lock deletes nothing and says
// so, and a new password that cannot have the auction list's lock is given
// to no auction (never written unlocked) and the user is told. Another
// thread holds the lock for longer than the wait.
#include <gtest/gtest.h>

#include <thread>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "engine/http/CookieJar.h"
#include "features/options/TestEbayLogin.h"
#include "features/options/UserDlg.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AppSettingsAccess.h"

using namespace options_test;

namespace {
std::vector<std::string> g_logins;
INT_PTR RecordLogin(HWND, const char* message, int) {
  g_logins.push_back(message);
  return IDOK;
}

bool MessageShown(const char* part) {
  for (const auto& message : Messages())
    if (message.text.find(part) != std::string::npos) return true;
  return false;
}
}  // namespace

class UsersPageLocksTest : public OptionsFixture {
protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    g_logins.clear();
    SetTestAccountDialog(&RecordLogin);
    AccountsOf(*settings).RemoveAll();
  }
  void TearDown() override {
    SetTestAccountDialog(nullptr);
    OptionsFixture::TearDown();
  }
};

TEST_F(UsersPageLocksTest, DeleteWhileTheAccountListIsBusyDeletesNothingAndSaysSo) {
  AddAccount("anna", "");
  auto dialog = Open(kOptionsUsers);
  HWND page = ShowPage(*dialog, kOptionsUsers);
  ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_SETCURSEL, 0, 0);
  MessageAnswer() = IDYES;
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    Click(page, IDC_OPT_USER_DELETE);
  }
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 1);
  EXPECT_EQ(::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(MessageShown("was not deleted"));
  // Once the list is free the same delete goes through.
  ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_SETCURSEL, 0, 0);
  Click(page, IDC_OPT_USER_DELETE);
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 0);
  PressCancel(*dialog);
}

TEST_F(UsersPageLocksTest, ANewPasswordIsGivenToNoAuctionWhileTheAuctionListIsBusy) {
  CEbayAccount* anna = AddAccount("anna", "old", "new");
  CAuctionList& list = GetAuctionList();
  auto* mine = new CAuctionItem;
  SafeFormat(mine->BidUserId, sizeof(mine->BidUserId), "%s", "anna");
  SafeFormat(mine->BidPassword, sizeof(mine->BidPassword), "%s", "old");
  ListedOf(list).Add(mine);
  {
    HeldLock busy(kLockData);
    ASSERT_TRUE(busy.Held());
    CUserDlg dialog(anna, 0, nullptr, settings.get());
    ASSERT_TRUE(dialog.Create());
    SetText(dialog.m_hWnd, IDC_USER_NAME, "anna");
    SetText(dialog.m_hWnd, IDC_USER_PASSWORD, "new");
    SetText(dialog.m_hWnd, IDC_USER_PASSWORD2, "new");
    Click(dialog.m_hWnd, IDOK);
    EXPECT_STREQ(mine->BidPassword, "old");
    if (::IsWindow(dialog.m_hWnd)) ::DestroyWindow(dialog.m_hWnd);
  }
  EXPECT_STREQ(anna->Password, "new");
  EXPECT_STREQ(mine->BidPassword, "old");
  EXPECT_TRUE(MessageShown("the new password was not given to the auctions of anna"));
  ListedOf(list).Remove(mine);  // the list deletes it
}

// A deleted account's cookie jar is deleted with it; another account's
// stays, and so does the jar of an account whose delete did not go through.
TEST_F(UsersPageLocksTest, DeletingAnAccountDeletesItsCookieJar) {
  AddAccount("anna", "");
  AddAccount("bruno", "");
  const std::string folder = settings->GetCommFolder();
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string anna = CCookieJar::PathFor(folder, "anna");
  const std::string bruno = CCookieJar::PathFor(folder, "bruno");
  const char jar[] = "# Netscape HTTP Cookie File\n\n.ebay.com\tTRUE\t/\tFALSE\t0\tsid\tsession\n";
  ASSERT_TRUE(WriteWholeFile(anna, jar));
  ASSERT_TRUE(WriteWholeFile(bruno, jar));
  auto dialog = Open(kOptionsUsers);
  HWND page = ShowPage(*dialog, kOptionsUsers);
  const int annaRow =
      static_cast<int>(::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_FINDSTRINGEXACT,
                                             static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("anna")));
  ASSERT_GE(annaRow, 0);
  MessageAnswer() = IDYES;
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_SETCURSEL, static_cast<WPARAM>(annaRow), 0);
    Click(page, IDC_OPT_USER_DELETE);
  }
  EXPECT_NE(::GetFileAttributesA(anna.c_str()), INVALID_FILE_ATTRIBUTES) << "not deleted: the jar stays";
  ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_SETCURSEL, static_cast<WPARAM>(annaRow), 0);
  Click(page, IDC_OPT_USER_DELETE);
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 1);
  EXPECT_EQ(::GetFileAttributesA(anna.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesA(bruno.c_str()), INVALID_FILE_ATTRIBUTES);
  PressCancel(*dialog);
  ::DeleteFileA(bruno.c_str());
}
