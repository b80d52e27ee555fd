// A settings import while another thread holds the settings lock (#5, the
// one the workers copy accounts under): no account is appended to the list
// unlocked; once the lock is free the same import adds it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "base/SyncObjects.h"
#include "core/SettingsTransfer.h"
#include "settings/EbayAccount.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
constexpr unsigned kAllGroups = (1u << kSettingsGroupCount) - 1;

class SettingsTransferBusyTest : public AppSettingsFixture {};
}  // namespace

TEST_F(SettingsTransferBusyTest, AccountsAreNotAppendedWhileTheSettingsLockIsHeldElsewhere) {
  auto source = MakeLoaded();
  auto* alice = new CEbayAccount;
  alice->SetUserName("alice");
  alice->SetPassword("secret");
  AccountsOf(*source).Add(alice);
  const std::string file = m_temp.File("busy.txt");
  ASSERT_EQ(ExportSettings(*source, kAllGroups, file.c_str()), kTransferOk);

  auto target = std::make_unique<CAppSettings>(m_temp.File("Busy Target").c_str());
  target->SetSystemKeys(m_keys);
  target->LoadSettings(nullptr, nullptr);
  const int before = AccountsOf(*target).GetSize();
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);

  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool held = false;
  std::thread holder([&] {
    held = AcquireLock(kLockSettings) != 0;
    ::SetEvent(taken);
    ::WaitForSingleObject(release, 60000);
    if (held) ReleaseLock(kLockSettings);
  });
  ::WaitForSingleObject(taken, 10000);
  ASSERT_TRUE(held);
  ImportSettings(*target, found);
  const int whileBusy = AccountsOf(*target).GetSize();
  ::SetEvent(release);
  holder.join();
  EXPECT_EQ(whileBusy, before);

  // The working file went with the first import: opened again.
  ASSERT_EQ(OpenSettingsFile(*target, file.c_str(), &found), kTransferOk);
  ImportSettings(*target, found);
  EXPECT_EQ(AccountsOf(*target).GetSize(), before + 1);
  ::CloseHandle(release);
  ::CloseHandle(taken);
}
