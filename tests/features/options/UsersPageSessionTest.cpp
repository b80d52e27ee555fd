// An account deleted on the Users page while a transfer in its name is still
// running: the site's answer comes after the delete and sets a new session
// cookie, and the account's cookie jar is not made again. An account that
// stays keeps the session such an answer sets, and an account added again
// under the deleted one's name keeps its own sessions as before, also when
// the deleted account's transfer ends after the new account signed in.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "base/SyncObjects.h"
#include "engine/http/CookieJar.h"
#include "engine/http/HttpStream.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AppSettingsAccess.h"

using namespace options_test;

namespace {
constexpr char kSlowPage[] = "/slow-session";
constexpr char kQuickPage[] = "/quick-session";

class UsersPageSessionTest : public OptionsFixture {
protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    AccountsOf(*settings).RemoveAll();
    gate = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The answer waits at the gate, then sets the account's new session.
    site.On("", kSlowPage, [this](const FakeRequest& r, FakeSiteState&) {
      arrived.fetch_add(1);
      ::WaitForSingleObject(gate, 30000);
      FakeResponse answer = FakeResponse::Html("signed in");
      answer.SetCookie("sid", r.QueryValue("session"));
      return answer;
    });
    site.On("", kQuickPage, [](const FakeRequest& r, FakeSiteState&) {
      FakeResponse answer = FakeResponse::Html("signed in");
      answer.SetCookie("sid", r.QueryValue("session"));
      return answer;
    });
    options.extraCaFile = site.CaFile();
    options.connectTo = site.ConnectToEntries();
    folder = settings->GetCommFolder();
    ::CreateDirectoryA(folder.c_str(), nullptr);
  }
  void TearDown() override {
    ::SetEvent(gate);
    ::CloseHandle(gate);
    OptionsFixture::TearDown();
  }

  // One transfer of the account to the page, whose answer sets session.
  int Transfer(const char* account, const char* page, const std::string& session) const {
    return Transfer(options, account, page, session);
  }
  int Transfer(const CTransportOptions& with, const char* account, const char* page,
               const std::string& session) const {
    CHttpStream stream;
    stream.SetOptions(with);
    stream.SetCookieUser(account, folder.c_str());
    CStreamRequest request;
    request.PrepareStream(nullptr, account, 1, nullptr);
    request.url = std::string("https://offer.ebay.com") + page + "?session=" + session;
    return stream.Perform(request);
  }

  // A transfer of the account whose answer sets session; once its request
  // has reached the site, during() runs; then the answer is let go.
  int SlowTransfer(const char* account, const std::string& session, const std::function<void()>& during) {
    ::ResetEvent(gate);
    const int before = arrived.load();
    int result = -1;
    std::thread transfer([&] { result = Transfer(account, kSlowPage, session); });
    const bool reached = PumpUntil([&] { return arrived.load() > before; }, 20000);
    if (reached) during();
    ::SetEvent(gate);
    transfer.join();
    EXPECT_TRUE(reached) << "the request did not reach the site";
    return result;
  }

  // A transfer of the account whose answer sets session, held after the
  // answer and before its cookies are saved (the transport asks for the
  // engine's mode there) while during() runs; then it ends.
  int TransferHeldBeforeSave(const char* account, const std::string& session,
                             const std::function<void()>& during) {
    HANDLE answered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CTransportOptions held = options;
    held.engineMode = [&] {
      ::SetEvent(answered);
      ::WaitForSingleObject(release, 60000);
      return 2;
    };
    int result = -1;
    std::thread transfer([&] { result = Transfer(held, account, kQuickPage, session); });
    const bool reached =
        PumpUntil([&] { return ::WaitForSingleObject(answered, 0) == WAIT_OBJECT_0; }, 20000);
    if (reached) during();
    ::SetEvent(release);
    transfer.join();
    ::CloseHandle(answered);
    ::CloseHandle(release);
    EXPECT_TRUE(reached) << "the transfer did not get its answer";
    return result;
  }

  void DeleteOnUsersPage(const char* account) {
    auto dialog = Open(kOptionsUsers);
    HWND page = ShowPage(*dialog, kOptionsUsers);
    const LRESULT row = ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(account));
    ASSERT_GE(row, 0);
    ::SendDlgItemMessageA(page, IDC_OPT_USER_LIST, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    MessageAnswer() = IDYES;
    Click(page, IDC_OPT_USER_DELETE);
    PressCancel(*dialog);
  }

  std::string Jar(const char* account) const { return CCookieJar::PathFor(folder, account); }
  static bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  HANDLE gate = nullptr;
  std::atomic<int> arrived{0};
  CTransportOptions options;
  std::string folder;
};
}  // namespace

TEST_F(UsersPageSessionTest, ATransferEndingAfterItsAccountWasDeletedLeavesNoJar) {
  AddAccount("anna", "");
  AddAccount("bruno", "");
  struct Case {
    const char* account;
    bool deleted;
  } cases[] = {{"anna", true}, {"bruno", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    const std::string session = std::string(c.account) + "-new";
    // A session from before, then a transfer still running at the delete.
    ASSERT_EQ(SlowTransfer(c.account, std::string(c.account) + "-old", [] {}), 0);
    ASSERT_TRUE(Exists(Jar(c.account)));
    ASSERT_EQ(SlowTransfer(c.account, session,
                           [&] {
                             if (c.deleted) {
                               DeleteOnUsersPage(c.account);
                               EXPECT_FALSE(Exists(Jar(c.account))) << "the delete left the jar";
                             }
                           }),
              0);
    if (c.deleted) {
      EXPECT_FALSE(Exists(Jar(c.account))) << ReadWholeFile(Jar(c.account));
    } else {
      EXPECT_NE(ReadWholeFile(Jar(c.account)).find(session), std::string::npos);
    }
  }
  EXPECT_EQ(AccountsOf(*settings).GetSize(), 1);

  // The name taken again by a new account: its transfers keep their
  // sessions.
  AddAccount("anna", "");
  ASSERT_EQ(SlowTransfer("anna", "anna-again", [] {}), 0);
  EXPECT_NE(ReadWholeFile(Jar("anna")).find("anna-again"), std::string::npos);
  ::DeleteFileA(Jar("anna").c_str());
  ::DeleteFileA(Jar("bruno").c_str());
}

TEST_F(UsersPageSessionTest, ANameTakenAgainKeepsItsJarWhenTheDeletedAccountsTransferEnds) {
  AddAccount("bob", "");
  ASSERT_EQ(Transfer("bob", kQuickPage, "bob-old"), 0);
  ASSERT_TRUE(Exists(Jar("bob")));
  // The old account's transfer has its answer when the account is deleted,
  // added again and signed in anew; then it ends.
  ASSERT_EQ(TransferHeldBeforeSave("bob", "bob-stale",
                                   [&] {
                                     DeleteOnUsersPage("bob");
                                     EXPECT_FALSE(Exists(Jar("bob"))) << "the delete left the jar";
                                     AddAccount("bob", "");
                                     EXPECT_EQ(Transfer("bob", kQuickPage, "bob-again"), 0);
                                     EXPECT_NE(ReadWholeFile(Jar("bob")).find("bob-again"),
                                               std::string::npos);
                                   }),
            0);
  ASSERT_TRUE(Exists(Jar("bob"))) << "the deleted account's transfer removed the new account's jar";
  const std::string jar = ReadWholeFile(Jar("bob"));
  EXPECT_NE(jar.find("bob-again"), std::string::npos) << jar;
  EXPECT_EQ(jar.find("bob-stale"), std::string::npos) << jar;
  EXPECT_EQ(jar.find("bob-old"), std::string::npos) << jar;
  ::DeleteFileA(Jar("bob").c_str());
}
