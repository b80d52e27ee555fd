// Every byte 0x01-0xFF at the start, inside and at the end of a stored text:
// each value reads back as it was, or that one value is refused and named
// while the rest of the file is written; a value that cannot be stored never
// blocks the next write. Also through the settings object's save, with a new
// account in the same save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"
#include "tests/support/AppSettingsAccess.h"

namespace {

enum Place { kStart, kInside, kEnd };
const char* const kPlaceNames[] = {"start", "inside", "end"};

std::string ValueWith(unsigned char byte, Place place) {
  const std::string c(1, static_cast<char>(byte));
  return place == kStart ? c + "home" : place == kInside ? "ho" + c + "me" : "home" + c;
}

std::string KeyFor(unsigned char byte, Place place) {
  char key[32];
  std::snprintf(key, sizeof(key), "Text%02X_%s", byte, kPlaceNames[place]);
  return key;
}

struct Sample {
  std::string Key;
  std::string Value;
};

std::vector<Sample> EverySample() {
  std::vector<Sample> samples;
  for (int byte = 1; byte <= 0xFF; ++byte)
    for (Place place : {kStart, kInside, kEnd})
      samples.push_back({KeyFor(static_cast<unsigned char>(byte), place),
                         ValueWith(static_cast<unsigned char>(byte), place)});
  return samples;
}

// A value that did not read back must have been refused by name.
void ExpectStoredOrRefused(const char* section, const Sample& sample,
                           const std::vector<std::string>& refused) {
  const std::string read = GetProfileStringEx(section, sample.Key.c_str(), "(absent)");
  if (read == sample.Value) return;
  const std::string name = std::string("[") + section + "] " + sample.Key;
  bool named = false;
  for (const std::string& r : refused) named = named || r == name;
  EXPECT_TRUE(named) << sample.Key << " reads back as another value and was not refused";
  EXPECT_EQ(read, "(absent)") << sample.Key << " was refused, yet the file holds another value for it";
}

class ProfileEveryByteTest : public ::testing::Test {
protected:
  void SetUp() override { SetProfileFolder(m_folder.Path().c_str()); }
  void TearDown() override { SetProfileFolder(nullptr); }
  TempFolder m_folder;
};

}  // namespace

TEST_F(ProfileEveryByteTest, EachValueAloneReadsBackOrIsRefusedByName) {
  for (const Sample& sample : EverySample()) {
    SCOPED_TRACE(sample.Key);
    // A refused value is named in the log as the user is told of it.
    const std::string name = "[Texts] " + sample.Key;
    const int before = LogLinesWith(name.c_str());
    const int written = WriteProfileStringEx("Texts", sample.Key.c_str(), sample.Value.c_str());
    std::vector<std::string> refused;
    if (!written && LogLinesWith(name.c_str()) > before) refused.push_back(name);
    ExpectStoredOrRefused("Texts", sample, refused);
    // The next write of the same file is not blocked by it.
    ASSERT_EQ(WriteProfileIntEx("Texts", "Next", static_cast<int>(sample.Value.size())), 1);
    EXPECT_EQ(GetProfileIntEx("Texts", "Next", -1), static_cast<int>(sample.Value.size()));
  }
}

TEST_F(ProfileEveryByteTest, AllValuesInOneBatchReadBackOrAreRefusedByNameAndTheRestIsWritten) {
  const std::vector<Sample> samples = EverySample();
  CProfileWriteBatch batch;
  for (const Sample& sample : samples)
    WriteProfileStringEx("Texts", sample.Key.c_str(), sample.Value.c_str());
  // In the same batch and file: an account, and a text too long to store.
  ASSERT_EQ(WriteProfileStringIdx("Texts", "UserName", 0, "newuser"), 1);
  EXPECT_EQ(WriteProfileStringEx("Texts", "Huge", std::string((1 << 20) + 1, 'h').c_str()), 0);
  const int committed = batch.Commit();
  const std::vector<std::string> refused = batch.RefusedValues();
  EXPECT_FALSE(batch.FilesFailed());
  EXPECT_EQ(committed, 0) << "a value was refused";
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back(), "[Texts] Huge");
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.Key);
    ExpectStoredOrRefused("Texts", sample, refused);
  }
  EXPECT_EQ(GetProfileStringIdx("Texts", "UserName", 0, ""), "newuser");
  EXPECT_EQ(GetProfileStringEx("Texts", "Huge", "(absent)"), "(absent)");

  // The next batch with another change is written whole.
  CProfileWriteBatch next;
  ASSERT_EQ(WriteProfileStringIdx("Texts", "UserName", 1, "seconduser"), 1);
  EXPECT_EQ(next.Commit(), 1);
  EXPECT_TRUE(next.RefusedValues().empty());
  EXPECT_EQ(GetProfileStringIdx("Texts", "UserName", 1, ""), "seconduser");
}

TEST_F(ProfileEveryByteTest, APlainValueThatNoLongerReadsBackIsWrittenInTheStructForm) {
  // A file left by an earlier build: the home page's 0x1A was written plainly
  // and reads back without it. The next write of the value stores it whole,
  // and the other values of the file stay.
  const std::string path = m_folder.File("Options.ini");
  ASSERT_TRUE(WriteWholeFile(path, "[Options\\Internet]\r\nHomePage=www.example.com\x1A\r\nUseProxy=0\r\n"));
  EXPECT_EQ(GetProfileStringEx("Options\\Internet", "HomePage", ""), "www.example.com");
  ASSERT_EQ(WriteProfileStringEx("Options\\Internet", "HomePage", "www.example.com\x1A"), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\Internet", "HomePage", ""), "www.example.com\x1A");
  EXPECT_EQ(GetProfileIntEx("Options\\Internet", "UseProxy", -1), 0);
}

namespace {
using SettingsEveryByteTest = AppSettingsFixture;

// The bytes the reader trims or changes, and two it keeps: through a whole
// save of the settings (each save writes every settings file).
const unsigned char kSavedBytes[] = {0x09, 0x0B, 0x0C, 0x1A, 0x20, 0x22, 0x27, 0xFF};
}  // namespace

TEST_F(SettingsEveryByteTest, ASaveWithAnUnreadableHomePageStillStoresTheNewAccountAndTheNextChange) {
  auto settings = MakeLoaded();
  std::vector<std::string> users;
  for (unsigned char byte : kSavedBytes)
    for (Place place : {kStart, kInside, kEnd}) {
      SCOPED_TRACE(KeyFor(byte, place));
      const std::string home = ValueWith(byte, place);
      std::snprintf(settings->HomePage, sizeof(settings->HomePage), "%s", home.c_str());
      users.push_back("newuser" + std::to_string(users.size()));
      auto* account = new CEbayAccount;
      account->SetUserName(users.back().c_str());
      AccountsOf(*settings).Add(account);
      const int round = static_cast<int>(users.size());
      settings->SpineTime = 10 + round;
      const SettingsSaveResult saved = settings->SaveSettings(1, 0);
      if (saved.Saved()) {
        EXPECT_EQ(GetProfileStringEx("Options\\Internet", "HomePage", ""), home);
      } else {
        EXPECT_EQ(saved.Outcome(), SettingsSaveOutcome::kValuesRefused);
        ASSERT_EQ(saved.RefusedValues().size(), 1u);
        EXPECT_EQ(saved.RefusedValues()[0], "[Options\\Internet] HomePage");
      }
      EXPECT_EQ(GetProfileIntEx("Options\\Users", "UsersCount", 0), round) << "the new account is on disk";
      EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", 0), 10 + round);

      // The next save with another change.
      settings->SpineTime = 200 + round;
      const SettingsSaveResult next = settings->SaveSettings(1, 0);
      EXPECT_TRUE(next.Saved() || next.Outcome() == SettingsSaveOutcome::kValuesRefused);
      EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", 0), 200 + round);
    }
  auto loaded = MakeLoaded();
  for (const std::string& user : users)
    EXPECT_NE(loaded->FindAccount(user.c_str(), 0, nullptr), nullptr) << user << " is not on disk";
}
