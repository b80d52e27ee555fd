// Settings export and import with "Alerts" checked carry the alert engine's
// own values (each kind's sound file, the ending-soon minutes, the global
// alert record and the mute flag) through the wiring the engine installs,
// not a hook the test fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auctions/AuctionListServices.h"
#include "base/SafeText.h"
#include "core/CoreServices.h"
#include "core/SettingsTransfer.h"
#include "settings/AlertSettingsText.h"
#include "tests/features/alerts/AlertFixture.h"
#include "tests/features/options/OptionsTestHelpers.h"

namespace {

constexpr char kLiveSection[] = "Options\\Alerts";

// Everything of the engine's alert settings that an export carries.
struct AlertState {
  std::vector<std::string> soundFiles;
  std::vector<int> minutes;  // -1 for the kinds without minutes
  std::string global;        // the global record as stored ("DefAlert")
  int mute = 0;

  static AlertState Live() {
    AlertState state;
    const AlertKind* kinds = GetAlertKinds();
    for (int i = 0; i < kAlertKindRows; ++i) {
      state.soundFiles.push_back(kinds[i].SoundFile);
      state.minutes.push_back(IsEndingSoonKind(kinds[i].Id) ? kinds[i].MinutesBeforeEnd : -1);
    }
    char text[256];
    FormatAlertSettings(GetGlobalAlertSettings(), text, sizeof(text));
    state.global = text;
    // The mute flag is the engine's own: read back from what it stores.
    SaveAlertSettings(kLiveSection);
    state.mute = GetProfileIntEx(kLiveSection, "MuteAlert", -1);
    return state;
  }
  bool operator==(const AlertState& other) const {
    return soundFiles == other.soundFiles && minutes == other.minutes && global == other.global &&
           mute == other.mute;
  }
};

// Puts a recognisable set of values into the engine; variant tells them apart.
void SetLiveAlerts(int variant) {
  WriteProfileIntEx(kLiveSection, "MuteAlert", variant == 1 ? 1 : 0);
  LoadAlertSettings(kLiveSection);
  AlertKind* kinds = GetAlertKinds();
  for (int i = 0; i < kAlertKindRows; ++i) {
    SafeFormat(kinds[i].SoundFile, sizeof(kinds[i].SoundFile), "C:\\sounds\\set%d\\kind%d.wav", variant, i);
    if (IsEndingSoonKind(kinds[i].Id)) kinds[i].MinutesBeforeEnd = variant * 10 + i;
  }
  CAlertSettings& global = GetGlobalAlertSettings();
  global.Masks[1] = variant == 1 ? 0x05 : 0x12;
  global.Masks[4] = variant == 1 ? 0x01 : 0x03;
  global.Masks[9] = variant == 1 ? 0x00 : 0x02;
}

// A value of the exported file's alert section (named as the export names it).
std::string FileValue(const std::string& file, const char* key) {
  char text[512] = "";
  ::GetPrivateProfileStringA("export\\Options\\Alerts", key, "<none>", text, sizeof(text), file.c_str());
  return text;
}

class AlertSettingsTransferTest : public AlertFixture {
protected:
  void SetUp() override {
    AlertFixture::SetUp();
    m_transfer = GetSettingsTransferServices();
    m_core = GetCoreServices();
    m_model = GetAuctionListServices();
    m_saveAlerts = GetAppSettings().Collaborators.SaveAlertOptions;
    GetSettingsTransferServices() = SettingsTransferServices();
    m_file = GetAppSettings().GetSettingsFolder() + "\\alerts-transfer.ini";
  }
  void TearDown() override {
    ::DeleteFileA(m_file.c_str());
    GetSettingsTransferServices() = m_transfer;
    GetCoreServices() = m_core;
    GetAuctionListServices() = m_model;
    GetAppSettings().Collaborators.SaveAlertOptions = m_saveAlerts;
    ResetAlertKinds();
    AlertFixture::TearDown();
  }

  SettingsTransferServices m_transfer;
  CoreServices m_core;
  AuctionListServices m_model;
  int (*m_saveAlerts)(const char*) = nullptr;
  std::string m_file;
  // The engine registers its options page too: the list is left as found.
  options_test::RegisteredPagesScope m_pages;
};

TEST_F(AlertSettingsTransferTest, ExportAndImportRoundTripEveryAlertKey) {
  // The links the program makes at start-up: the export carries the
  // engine's own values and the import takes them back.
  GetSettingsTransferServices().SaveAlertSettings = &SaveAlertSettings;
  GetSettingsTransferServices().LoadAlertSettings = &LoadAlertSettingsFromSection;
  GetAppSettings().Collaborators.SaveAlertOptions = &SaveAlertSettings;
  SetLiveAlerts(1);
  const AlertState exported = AlertState::Live();
  ASSERT_EQ(exported.mute, 1);

  CAppSettings& settings = GetAppSettings();
  ASSERT_EQ(ExportSettings(settings, GroupBit(kGroupAlerts), m_file.c_str()), kTransferOk);
  // Every alert key is in the file with the engine's value.
  EXPECT_EQ(FileValue(m_file, "ExportAlert"), "1");
  EXPECT_EQ(FileValue(m_file, "MuteAlert"), "1");
  EXPECT_EQ(FileValue(m_file, "DefAlert"), exported.global);
  char key[32];
  for (int i = 0; i < kAlertKindRows; ++i) {
    SCOPED_TRACE(i);
    SafeFormat(key, sizeof(key), "AlertFile%d", i);
    EXPECT_EQ(FileValue(m_file, key), exported.soundFiles[i]);
    SafeFormat(key, sizeof(key), "AlertEndTime%d", i);
    EXPECT_EQ(FileValue(m_file, key),
              exported.minutes[i] >= 0 ? std::to_string(exported.minutes[i]) : "<none>");
  }

  // Other values meanwhile; the import brings the exported ones back.
  SetLiveAlerts(2);
  ASSERT_FALSE(AlertState::Live() == exported);
  unsigned found = 0;
  ASSERT_EQ(OpenSettingsFile(settings, m_file.c_str(), &found), kTransferOk);
  EXPECT_EQ(found, GroupBit(kGroupAlerts));
  ImportSettings(settings, found);
  const AlertState imported = AlertState::Live();
  EXPECT_EQ(imported.soundFiles, exported.soundFiles);
  EXPECT_EQ(imported.minutes, exported.minutes);
  EXPECT_EQ(imported.global, exported.global);
  EXPECT_EQ(imported.mute, 1);

  // And they are the stored options now, not only the running ones.
  ResetAlertKinds();
  GetGlobalAlertSettings().Reset();
  LoadAlertSettings(kLiveSection);
  EXPECT_TRUE(AlertState::Live() == exported);
}

}  // namespace
