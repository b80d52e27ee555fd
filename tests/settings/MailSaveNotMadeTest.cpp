// A save of the mail options that was not made (a file not written, or the
// settings busy) while the new options are in use already: the user is told
// the program's end saves them again, and it does, so that the next start
// sends with what the user chose.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "settings/MailOptions.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/HeldLock.h"

namespace {

struct MailNotSavedCase {
  const char* name;
  SettingsSaveOutcome outcome;
  // What the user is told of it.
  const char* told;
  // Runs the mail save with its write refused.
  std::function<SettingsSaveResult(CAppSettings&)> save;
};

void PrintTo(const MailNotSavedCase& c, std::ostream* os) {
  *os << c.name;
}

const MailNotSavedCase kCases[] = {
    {"AFileNotWritten", SettingsSaveOutcome::kWriteFailed, "which tries to save them again",
     [](CAppSettings& settings) {
       FillTheDisk();
       SettingsSaveResult result = settings.SaveMailSettings();
       FreeTheDisk();
       return result;
     }},
    {"TheSettingsBusy", SettingsSaveOutcome::kBusy, "Please try again",
     [](CAppSettings& settings) {
       HeldLock holder(kLockSettings);
       EXPECT_TRUE(holder.Held());
       return settings.SaveMailSettings();
     }},
};

class MailSaveNotMadeTest : public AppSettingsFixture,
                            public ::testing::WithParamInterface<MailNotSavedCase> {
protected:
  void TearDown() override {
    FreeTheDisk();
    AppSettingsFixture::TearDown();
  }
};

}  // namespace

TEST_P(MailSaveNotMadeTest, TheProgramsEndSavesTheMailOptionsInUse) {
  const MailNotSavedCase& c = GetParam();
  {
    auto settings = MakeLoaded();
    MailOptions mail;
    ASSERT_TRUE(CopyMailOptions(*settings, &mail));
    mail.Server = "smtp.chosen.example";
    mail.ServerPort = 2525;
    ASSERT_TRUE(SetMailOptions(*settings, mail));

    const SettingsSaveResult saved = c.save(*settings);
    ASSERT_EQ(saved.Outcome(), c.outcome);
    const std::string told = saved.UserMessage(settings->GetSettingsFolder(), "mail settings");
    EXPECT_NE(told.find(c.told), std::string::npos) << told;

    // The program's end.
    const SettingsSaveResult atEnd = settings->SaveSettings(1, 1);
    ASSERT_TRUE(atEnd.Saved()) << atEnd.Reason(settings->GetSettingsFolder());
  }
  auto next = MakeLoaded();
  MailOptions stored;
  ASSERT_TRUE(CopyMailOptions(*next, &stored));
  EXPECT_EQ(stored.Server, "smtp.chosen.example") << "the next start has the mail options before the change";
  EXPECT_EQ(stored.ServerPort, 2525);
}

INSTANTIATE_TEST_SUITE_P(Saves, MailSaveNotMadeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MailNotSavedCase>& info) {
                           return info.param.name;
                         });
