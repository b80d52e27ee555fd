// The web snipe settings in "Options\WebSnipe": passwords kept enciphered,
// the key's default, and the credentials handed to the exchange.
#include <gtest/gtest.h>

#include <string>

#include "settings/ProfileStore.h"
#include "settings/WebSnipeSettings.h"
#include "tests/support/TestPaths.h"

namespace {

// Each test gets its own temporary profile folder, so the Options.ini that Save writes lands there
// and starts out absent.
class WebSnipeSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfileFolder(m_temp.Path().c_str()); }
  // Resetting the global settings object and clearing the profile folder keeps values set through
  // GetWebSnipeSettings in one test from reaching the next one.
  void TearDown() override {
    GetWebSnipeSettings() = WebSnipeSettings();
    SetProfileFolder(nullptr);
  }
  TempFolder m_temp;
};

TEST_F(WebSnipeSettingsTest, SavedValuesReadBackWithThePasswordsEnciphered) {
  WebSnipeSettings saved;
  saved.User = "joe";
  saved.Pass = "pa ss";
  saved.BaseAddress = "https://tarnwick.test/twsrv/www/web";
  saved.HttpUser = "tw";
  saved.HttpPass = "hsecret";
  saved.Key = "Ab12Cd34";
  // Save is expected to return 1 when it has written the section.
  ASSERT_EQ(saved.Save(), 1);
  std::string file = ReadWholeFile(m_temp.File("Options.ini"));
  EXPECT_NE(file.find("[Options\\WebSnipe]"), std::string::npos);
  // Searching the raw file for the clear passwords shows they are not stored as typed; the round
  // trip through Load below shows the stored form turns back into the same text.
  EXPECT_EQ(file.find("pa ss"), std::string::npos);
  EXPECT_EQ(file.find("hsecret"), std::string::npos);
  WebSnipeSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.User, "joe");
  EXPECT_EQ(loaded.Pass, "pa ss");
  EXPECT_EQ(loaded.BaseAddress, saved.BaseAddress);
  EXPECT_EQ(loaded.HttpUser, "tw");
  EXPECT_EQ(loaded.HttpPass, "hsecret");
  EXPECT_EQ(loaded.Key, "Ab12Cd34");
}

// With no file, Load falls back to the default key, and the HTTP user is empty. A stored key of
// "short" is not taken either: the default comes back.
TEST_F(WebSnipeSettingsTest, TheKeyDefaultsToThePeersKey) {
  WebSnipeSettings loaded;
  loaded.Load();
  EXPECT_EQ(loaded.Key, "Tz4Rk9Wd");
  EXPECT_EQ(loaded.HttpUser, "");
  WriteProfileStringEx(kWebSnipeSection, "Key", "short");
  loaded.Load();
  EXPECT_EQ(loaded.Key, "Tz4Rk9Wd");
}

// A login needs both a user and a password. The credentials copy the user as is and give the
// password as 32 lower-case hex digits of its MD5. With empty settings both outputs stay empty
// rather than carrying a hash.
TEST_F(WebSnipeSettingsTest, CredentialsGiveTheLowerCaseMd5OfThePassword) {
  char user[128], pass[128];
  GetWebSnipeCredentials(user, pass, sizeof(user));
  EXPECT_STREQ(user, "");
  EXPECT_STREQ(pass, "");
  EXPECT_FALSE(HasWebSnipeLogin());
  GetWebSnipeSettings().User = "joe";
  EXPECT_FALSE(HasWebSnipeLogin());
  GetWebSnipeSettings().Pass = "a";
  EXPECT_TRUE(HasWebSnipeLogin());
  GetWebSnipeCredentials(user, pass, sizeof(user));
  EXPECT_STREQ(user, "joe");
  EXPECT_STREQ(pass, "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace
