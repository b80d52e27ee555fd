// The options pages while another thread holds the settings' lock (lock #5)
// past its wait: the window thread never waits for it without a bound,
// answers what other threads send it meanwhile and leaves its posted
// messages for after the wait; a page that cannot have the
// lock at OK changes nothing, says so and keeps the dialog open; the
// Internet page opened while the lock is busy fills its connection fields
// once it is free; the Users page's Modify puts the changed account in place
// whole, so that no copy taken meanwhile mixes old and new fields.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "features/options/SettingProxyPage.h"
#include "features/options/UserDlg.h"
#include "framework/UiWaitGuard.h"
#include "framework/Wnd.h"
#include "settings/ConnectionOptions.h"
#include "settings/EbayAccount.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/AppSettingsAccess.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMessageWaiting.h"

using namespace options_test;

namespace {
constexpr UINT kPosted = WM_APP + 501;
constexpr UINT kSent = WM_APP + 502;

// A window of the test's thread that notes when it handles a posted and a
// sent message.
struct PostedCounter : CWnd {
  std::atomic<DWORD> handledAt{0};
  std::atomic<int> handled{0};
  std::atomic<DWORD> sentAt{0};
  std::atomic<int> sent{0};
  std::atomic<int> sentInWait{0};
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    return Create(a);
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == kPosted) {
      handledAt = ::GetTickCount();
      ++handled;
      return 0;
    }
    if (msg == kSent) {
      sentAt = ::GetTickCount();
      ++sent;
      if (IsInsideUiWait()) ++sentInWait;
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  ~PostedCounter() override {
    if (m_hWnd) DestroyWindow();
  }
};

std::string ProxyNameNow(const CAppSettings& settings) {
  ConnectionOptions now;
  EXPECT_TRUE(CopyConnectionOptions(settings, &now));
  return now.ProxyName;
}

bool MessageShown(const char* part) {
  for (const auto& message : Messages())
    if (message.text.find(part) != std::string::npos) return true;
  return false;
}
}  // namespace

class SettingsBusyPagesTest : public OptionsFixture {};

// OK on the Internet page while lock #5 is held past its wait: a message another
// thread sends during the wait is answered in it, one posted is handled only
// after it (nothing of the window's own runs inside a wait), the wait ends at
// its bound,
// nothing of the page is changed and the user is told; the next OK, once
// the lock is free, stores the page.
TEST_F(SettingsBusyPagesTest, InternetPageOkWithTheSettingsBusyKeepsTheWindowRunning) {
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(internet, IDC_OPT_USE_PROXY)));
  SetCheckAndClick(internet, IDC_OPT_USE_PROXY, BST_CHECKED);
  SetText(internet, IDC_OPT_PROXY_NAME, "busy.proxy");
  SetText(internet, IDC_OPT_PROXY_PORT, "8080");
  const std::string before = ProxyNameNow(*settings);
  PostedCounter counter;
  ASSERT_TRUE(counter.Make());
  DWORD okReturned = 0;
  int handledInWait = -1;
  bool waitSeen = false;
  LRESULT answered = 0;
  bool queued = false;
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    const int waitsBefore = UiWaitsBegun();
    // Both wait already as OK's wait begins: its bound ends it, and
    // however late this thread runs they cannot come after it.
    std::thread poster([&] {
      ::PostMessageA(counter.m_hWnd, kPosted, 0, 0);
      DWORD_PTR result = 0;
      answered = ::SendMessageTimeoutA(counter.m_hWnd, kSent, 0, 0, SMTO_NORMAL, 60000, &result);
    });
    queued = UntilSentMessageWaits();
    PressOk(*dialog);
    okReturned = ::GetTickCount();
    waitSeen = UiWaitsBegun() != waitsBefore;
    handledInWait = counter.handled.load();
    poster.join();
    EXPECT_FALSE(busy.LetGo()) << "the wait ended at its bound, before the holder let go";
  }
  ASSERT_TRUE(queued);
  ASSERT_TRUE(waitSeen);
  EXPECT_NE(answered, 0) << "the sent message was answered during the wait";
  ASSERT_EQ(counter.sent.load(), 1);
  EXPECT_EQ(counter.sentInWait.load(), 1) << "the sent message was answered inside the wait";
  EXPECT_LE(counter.sentAt.load(), okReturned);
  EXPECT_EQ(handledInWait, 0) << "the posted message ran inside the wait";
  EXPECT_TRUE(PumpUntil([&] { return counter.handled.load() == 1; }))
      << "the posted message ran after the wait";
  EXPECT_TRUE(dialog->IsWindow()) << "the dialog stays open";
  EXPECT_EQ(ProxyNameNow(*settings), before);
  EXPECT_TRUE(MessageShown("nothing on the Internet page was changed"));
  Messages().clear();
  PressOk(*dialog);
  EXPECT_EQ(ProxyNameNow(*settings), "busy.proxy");
  EXPECT_FALSE(MessageShown("nothing on the Internet page was changed"));
}

// OK on the General page while lock #5 is held past its wait: the refresh
// period (which other threads read) and every other value of the page stay
// as they were, the page says so and the dialog stays open.
TEST_F(SettingsBusyPagesTest, GeneralPageOkWithTheSettingsBusyChangesNothing) {
  ASSERT_TRUE(settings->SetAutoRefresh(900));
  const int spine = settings->SpineTime;
  auto dialog = Open(kOptionsGeneral);
  HWND general = ShowPage(*dialog, kOptionsGeneral);
  SetText(general, IDC_OPT_AUTO_REFRESH, "20");
  const std::string otherSpine = spine == 10 ? "11" : "10";
  SetText(general, IDC_OPT_SNIPE_TIME, otherSpine.c_str());
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    PressOk(*dialog);
  }
  EXPECT_TRUE(dialog->IsWindow()) << "the dialog stays open";
  EXPECT_EQ(settings->LiveAutoRefresh(), 900);
  EXPECT_EQ(settings->SpineTime, spine);
  EXPECT_TRUE(MessageShown("nothing on the General page was changed"));
  PressOk(*dialog);
  EXPECT_EQ(settings->LiveAutoRefresh(), 1200);
  EXPECT_EQ(settings->SpineTime, std::stoi(otherSpine));
}

// The page opened while lock #5 is busy: its connection fields wait greyed
// (never emptied into the settings) and are filled once the lock is free.
TEST_F(SettingsBusyPagesTest, InternetPageOpenedWithTheSettingsBusyFillsOnceFree) {
  ConnectionOptions stored;
  stored.UseProxy = 1;
  stored.ProxyName = "stored.proxy";
  stored.ProxyPort = 3128;
  ASSERT_TRUE(SetConnectionOptions(*settings, stored));
  HeldLock busy(kLockSettings);
  ASSERT_TRUE(busy.Held());
  auto dialog = Open(kOptionsInternet);
  HWND internet = ShowPage(*dialog, kOptionsInternet);
  auto* page = static_cast<CDlgSettingProxyPage*>(dialog->GetPage(kOptionsInternet));
  EXPECT_FALSE(page->ConnectionShown());
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(internet, IDC_OPT_USE_PROXY)));
  EXPECT_TRUE(AnswersWhilePumping(internet));
  busy.Release();
  EXPECT_TRUE(PumpUntil([&] { return page->ConnectionShown(); }, 5000));
  EXPECT_EQ(Text(internet, IDC_OPT_PROXY_NAME), "stored.proxy");
  EXPECT_EQ(Text(internet, IDC_OPT_PROXY_PORT), "3128");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(internet, IDC_OPT_USE_PROXY)));
  PressCancel(*dialog);
}

namespace {
// Another thread copies the account by its new name while Modify has put
// the new name in and not yet the new password.
std::atomic<CAppSettings*> g_copied{nullptr};
CEbayAccount g_copy;
std::atomic<int> g_copyAnswer{-2};
std::thread g_copier;
void CopyWhilePaused() {
  g_copier = std::thread([] { g_copyAnswer = g_copied.load()->CopyAccount("newname", &g_copy); });
  // Long enough for the copier to read whatever it may read now.
  ::Sleep(500);
}
}  // namespace

TEST_F(SettingsBusyPagesTest, UsersModifyPutsTheAccountInPlaceWhole) {
  CEbayAccount* anna = AddAccount("oldname", "");
  anna->SetPassword("oldpass");  // the user empties it: no sign-in test
  g_copied = settings.get();
  g_copyAnswer = -2;
  SetPutAccountPauseForTests(&CopyWhilePaused);
  CUserDlg dialog(anna, 0, nullptr, settings.get());
  ASSERT_TRUE(dialog.Create());
  SetText(dialog.m_hWnd, IDC_USER_NAME, "newname");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD, "");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD2, "");
  Click(dialog.m_hWnd, IDOK);
  SetPutAccountPauseForTests(nullptr);
  ASSERT_TRUE(g_copier.joinable()) << "the put ran";
  g_copier.join();
  EXPECT_STREQ(anna->UserName, "newname");
  EXPECT_STREQ(anna->Password, "");
  // The copy was taken before the put began, or after it ended: never a
  // new name with the old password.
  ASSERT_EQ(g_copyAnswer.load(), CAppSettings::kAccountFound);
  EXPECT_STREQ(g_copy.UserName, "newname");
  EXPECT_STREQ(g_copy.Password, "") << "a copy mixed the new name with the old password";
  if (::IsWindow(dialog.m_hWnd)) ::DestroyWindow(dialog.m_hWnd);
}

// Add's OK while another thread holds the accounts' lock past its wait: the
// account is not added, the dialog stays open with what was typed and says
// so; the next OK adds it.
TEST_F(SettingsBusyPagesTest, UsersAddWithTheAccountsBusyKeepsTheDialogOpen) {
  const int before = AccountsOf(*settings).GetSize();
  auto* fresh = new CEbayAccount;
  CUserDlg dialog(fresh, 1, nullptr, settings.get());
  ASSERT_TRUE(dialog.Create());
  SetText(dialog.m_hWnd, IDC_USER_NAME, "carla");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD, "");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD2, "");
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    Click(dialog.m_hWnd, IDOK);
  }
  const HWND window = dialog.m_hWnd;
  EXPECT_TRUE(::IsWindow(window)) << "the dialog stays open";
  EXPECT_EQ(AccountsOf(*settings).GetSize(), before);
  EXPECT_TRUE(MessageShown("nothing was changed"));
  char typed[64] = "";
  ::GetDlgItemTextA(window, IDC_USER_NAME, typed, sizeof(typed));
  EXPECT_STREQ(typed, "carla");
  Click(window, IDOK);
  EXPECT_FALSE(::IsWindow(window)) << "closed once the account was added";
  ASSERT_EQ(AccountsOf(*settings).GetSize(), before + 1);
  EXPECT_EQ(AccountsOf(*settings).IndexOf(fresh), before);  // the list owns it now
  EXPECT_STREQ(fresh->UserName, "carla");
}

// Modify's OK while another thread holds the accounts' lock past its wait:
// the account keeps every field, the dialog stays open and says so; the
// next OK puts the change in place.
TEST_F(SettingsBusyPagesTest, UsersModifyWithTheAccountsBusyChangesNothing) {
  CEbayAccount* anna = AddAccount("anna", "");
  anna->SetPassword("secret");
  anna->Country = 3;
  CUserDlg dialog(anna, 0, nullptr, settings.get());
  ASSERT_TRUE(dialog.Create());
  SetText(dialog.m_hWnd, IDC_USER_NAME, "bruno");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD, "");
  SetText(dialog.m_hWnd, IDC_USER_PASSWORD2, "");
  {
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    Click(dialog.m_hWnd, IDOK);
  }
  const HWND window = dialog.m_hWnd;
  EXPECT_TRUE(::IsWindow(window)) << "the dialog stays open";
  EXPECT_STREQ(anna->UserName, "anna");
  EXPECT_STREQ(anna->Password, "secret");
  EXPECT_TRUE(MessageShown("nothing was changed"));
  Click(window, IDOK);
  EXPECT_FALSE(::IsWindow(window)) << "closed once the change was made";
  EXPECT_STREQ(anna->UserName, "bruno");
  EXPECT_STREQ(anna->Password, "");
  EXPECT_EQ(anna->Country, 3);
}
