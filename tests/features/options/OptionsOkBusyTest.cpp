// Options OK while another task of the program holds the settings (lock #5)
// past the save's wait: the values are in use at once, the dialog closes,
// the save is made once the settings are free, and no message blames the
// disk. A save that could not store a value names that value.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include "base/SyncObjects.h"
#include "system/AtomicFileWriter.h"
#include "settings/SettingsSaveNotice.h"
#include "settings/SettingsSaveRetry.h"
#include "tests/features/options/OptionsFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldLock.h"

using namespace options_test;

namespace {

bool AnyMessageWith(const char* part) {
  for (const auto& message : Messages())
    if (message.text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

class OptionsOkBusyTest : public OptionsFixture {
protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // As in a run that has not begun to end (an earlier test may have ended
    // one).
    RestartSettingsNotices();
    // The window the dialog belongs to, as the main window in the program.
    m_owner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_owner, nullptr);
  }
  void TearDown() override {
    FreeTheDisk();
    // No retry may outlive the test's settings object.
    EXPECT_TRUE(WaitForSettingsRetry(30000));
    RestartSettingsNotices();
    if (::IsWindow(m_owner)) ::DestroyWindow(m_owner);
    OptionsFixture::TearDown();
  }
  // OK on the Auto delete page with days typed in, while another task holds
  // the settings: the dialog closes and leaves the save to the retry;
  // whileHeld runs before they are let go.
  void OkWhileBusy(const char* days, const std::function<void()>& whileHeld = nullptr) {
    auto dialog = Open(kOptionsAutoDelete, nullptr, m_owner);
    HWND autoDelete = ShowPage(*dialog, kOptionsAutoDelete);
    SetText(autoDelete, IDC_OPT_HISTORY_DAYS, days);
    HeldLock holder(kLockSettings);
    ASSERT_TRUE(holder.Held());
    PressOk(*dialog);
    EXPECT_FALSE(::IsWindow(dialog->m_hWnd)) << "OK closes the dialog";
    EXPECT_TRUE(SettingsRetryPending());
    if (whileHeld) whileHeld();
  }
  // Pumps the window thread a while (the poll's timer has run by then).
  static void PumpAWhile() {
    for (int i = 0; i < 20; ++i) {
      ::Sleep(50);
      Pump();
    }
  }

  HWND m_owner = nullptr;
};

TEST_F(OptionsOkBusyTest, OkWhileTheSettingsAreBusySavesThemOnceFreeAndBlamesNoDisk) {
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  // Only the Auto delete page is visited (neither the Internet page nor the
  // General page's refresh period, which wait for the lock themselves).
  auto dialog = Open(kOptionsAutoDelete);
  HWND autoDelete = ShowPage(*dialog, kOptionsAutoDelete);
  SetText(autoDelete, IDC_OPT_HISTORY_DAYS, "27");
  ASSERT_NE(IniValue("Options.ini", "Options\\AutoDelete", "DeletedItemsDays"), "27");

  HeldLock holder(kLockSettings);
  ASSERT_TRUE(holder.Held());
  PressOk(*dialog);
  EXPECT_FALSE(::IsWindowVisible(dialog->m_hWnd)) << "OK closes the dialog";
  EXPECT_EQ(settings->DeletedItemsDays, 27) << "the value is in use at once";
  EXPECT_NE(IniValue("Options.ini", "Options\\AutoDelete", "DeletedItemsDays"), "27")
      << "not saved while busy";
  EXPECT_TRUE(SettingsRetryPending());

  holder.Release();
  ASSERT_TRUE(WaitForSettingsRetry(20000));
  EXPECT_EQ(IniValue("Options.ini", "Options\\AutoDelete", "DeletedItemsDays"), "27") << "saved once free";
  // The window thread hears of the retried save; a save made says nothing.
  for (int i = 0; i < 10; ++i) {
    ::Sleep(50);
    Pump();
  }
  EXPECT_FALSE(AnyMessageWith("disk")) << (Messages().empty() ? "" : Messages()[0].text);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(LoadFresh()->DeletedItemsDays, 27);
}

TEST_F(OptionsOkBusyTest, ARetriedSaveThatCannotBeWrittenIsToldWithItsTrueReason) {
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  // The answer comes after the dialog has gone: it is told over the window
  // the dialog belonged to (the main window in the program).
  auto dialog = Open(kOptionsAutoDelete, nullptr, m_owner);
  HWND autoDelete = ShowPage(*dialog, kOptionsAutoDelete);
  SetText(autoDelete, IDC_OPT_HISTORY_DAYS, "28");
  const auto before = SnapshotIni();
  {
    HeldLock holder(kLockSettings);
    ASSERT_TRUE(holder.Held());
    PressOk(*dialog);
    EXPECT_TRUE(Messages().empty()) << "a busy save is made later, not reported as failed";
    // Once the settings are free, every file write stops part way, as on a
    // full disk.
    SetProcessChunkWriter([](HANDLE file, const char* data, DWORD size) {
      DWORD written = 0;
      ::WriteFile(file, data, size / 2, &written, nullptr);
      return false;
    });
  }
  const bool finished = WaitForSettingsRetry(20000);
  SetProcessChunkWriter(FileChunkWriter());
  ASSERT_TRUE(finished);
  for (int i = 0; i < 20 && Messages().empty(); ++i) {
    ::Sleep(50);
    Pump();
  }
  ASSERT_EQ(Messages().size(), 1u) << "the window thread tells the retried save's failure";
  EXPECT_NE(Messages()[0].text.find("the disk may be full"), std::string::npos) << Messages()[0].text;
  EXPECT_EQ(SnapshotIni(), before);
  EXPECT_EQ(settings->DeletedItemsDays, 28);
}

// A retried save that failed and is not yet told stays to be told when a
// second OK leaves another save to the retry (which then saves). The first
// retry fails while the second dialog is open, and its OK comes before the
// window thread has run anything since (a click goes before a timer).
TEST_F(OptionsOkBusyTest, ASecondOkDoesNotClearAFailureNotYetTold) {
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  auto first = Open(kOptionsAutoDelete, nullptr, m_owner);
  SetText(ShowPage(*first, kOptionsAutoDelete), IDC_OPT_HISTORY_DAYS, "28");
  auto holder = std::make_unique<HeldLock>(kLockSettings);
  ASSERT_TRUE(holder->Held());
  PressOk(*first);
  auto second = Open(kOptionsAutoDelete, nullptr, m_owner);
  SetText(ShowPage(*second, kOptionsAutoDelete), IDC_OPT_HISTORY_DAYS, "29");
  FillTheDisk();
  holder.reset();
  ASSERT_TRUE(WaitForSettingsRetry(20000));
  FreeTheDisk();
  holder = std::make_unique<HeldLock>(kLockSettings);
  ASSERT_TRUE(holder->Held());
  PressOk(*second);
  EXPECT_TRUE(SettingsRetryPending());
  holder.reset();
  ASSERT_TRUE(WaitForSettingsRetry(20000));
  PumpAWhile();
  ASSERT_EQ(Messages().size(), 1u) << "the first retry's failure is told once";
  EXPECT_NE(Messages()[0].text.find("the disk may be full"), std::string::npos) << Messages()[0].text;
  EXPECT_EQ(IniValue("Options.ini", "Options\\AutoDelete", "DeletedItemsDays"), "29");
}

// The poll belongs to the dialog's window and opens nothing once the
// program's exit has begun, nor once that window is gone.
struct RetryAfterEndCase {
  const char* name;
  bool exitBegun;  // else the window is gone
};

void PrintTo(const RetryAfterEndCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionsRetryAfterEndTest : public OptionsOkBusyTest,
                                 public ::testing::WithParamInterface<RetryAfterEndCase> {};

TEST_P(OptionsRetryAfterEndTest, ARetriedSaveThatFailsOpensNothing) {
  ASSERT_TRUE(settings->SaveSettings(1, 0).Saved());
  OkWhileBusy("28", [this] {
    FillTheDisk();
    if (GetParam().exitBegun)
      EndSettingsNotices();
    else
      ::DestroyWindow(m_owner);
  });
  ASSERT_TRUE(WaitForSettingsRetry(20000));
  PumpAWhile();
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  EXPECT_EQ(PendingSettingsNotices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, OptionsRetryAfterEndTest,
                         ::testing::Values(RetryAfterEndCase{"ExitBegun", true},
                                           RetryAfterEndCase{"WindowGone", false}),
                         [](const ::testing::TestParamInfo<RetryAfterEndCase>& info) {
                           return info.param.name;
                         });

TEST_F(OptionsOkBusyTest, AValueThatCannotBeStoredIsNamedAndTheDiskIsNotBlamed) {
  const SettingsSaveResult refused(SettingsSaveOutcome::kValuesRefused, {"[Options\\Internet] HomePage"});
  COptionsDlg::TellSettingsNotSaved(nullptr, settings->GetSettingsFolder(), refused);
  const SettingsSaveResult failed(SettingsSaveOutcome::kWriteFailed, {});
  COptionsDlg::TellSettingsNotSaved(nullptr, settings->GetSettingsFolder(), failed);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_NE(Messages()[0].text.find("[Options\\Internet] HomePage"), std::string::npos) << Messages()[0].text;
  EXPECT_EQ(Messages()[0].text.find("disk"), std::string::npos) << Messages()[0].text;
  EXPECT_NE(Messages()[1].text.find("the disk may be full"), std::string::npos) << Messages()[1].text;
}
