// Options OK while another task of the program holds the settings (lock #5)
// past the save's wait: the values are in use at once, the dialog closes,
// the save is made once the settings are free, and no message blames the
// disk. A save that could not store a value names that value.
#include <gtest/gtest.h>

#include <thread>

#include "base/SyncObjects.h"
#include "system/AtomicFileWriter.h"
#include "settings/SettingsSaveRetry.h"
#include "tests/features/options/OptionsFixture.h"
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
  void TearDown() override {
    // No retry may outlive the test's settings object.
    EXPECT_TRUE(WaitForSettingsRetry(30000));
    OptionsFixture::TearDown();
  }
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
  auto dialog = Open(kOptionsAutoDelete);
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
