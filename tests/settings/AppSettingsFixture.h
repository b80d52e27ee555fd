// A settings object of the tests' own: its data root in a fresh temporary
// folder, its Run and Internet-settings keys under a registry key of the
// test process, and the process-wide locks made for this process only.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "base/EventLog.h"
#include "settings/ProfileStore.h"
#include "base/SyncObjects.h"
#include "tests/support/TestPaths.h"

class AppSettingsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pid = std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects((".set" + pid).c_str()), 0);
    m_testKey = "Software\\TarnwickTests\\" + pid;
    m_keys.RunKey = m_testKey + "\\Run";
    m_keys.InternetSettingsKey = m_testKey + "\\Internet";
  }
  void TearDown() override {
    SetProfileFolder(nullptr);
    GetEventLog().SetLogFolder("");
    ::RegDeleteTreeA(HKEY_CURRENT_USER, m_testKey.c_str());
    GetSyncObjects().CloseSyncObjects();
  }

  std::string Root() const { return m_temp.File("Tarnwick Free"); }
  std::string SettingsFile(const char* name) const { return Root() + "\\Settings\\" + name; }

  // A new object on the test's data root, not yet loaded.
  std::unique_ptr<CAppSettings> Make() {
    auto settings = std::make_unique<CAppSettings>(Root().c_str());
    settings->SetSystemKeys(m_keys);
    return settings;
  }
  std::unique_ptr<CAppSettings> MakeLoaded() {
    auto settings = Make();
    settings->LoadSettings(nullptr, nullptr);
    return settings;
  }

  void SetSystemProxy(DWORD enabled, const char* server) {
    HKEY key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, m_keys.InternetSettingsKey.c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled),
                     sizeof(enabled));
    ::RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server),
                     static_cast<DWORD>(strlen(server) + 1));
    ::RegCloseKey(key);
  }

  TempFolder m_temp;
  std::string m_testKey;
  CAppSettings::SystemKeys m_keys;
};
