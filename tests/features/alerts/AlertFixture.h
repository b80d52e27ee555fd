// The global objects the alert engine works with, made for a test: the
// numbered locks (named for this process), the settings object on the test
// data root with its INI store, an empty alert queue and default kinds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventLog.h"
#include "base/SyncObjects.h"
#include "features/alerts/AlertKinds.h"
#include "features/alerts/AlertManager.h"
#include "features/alerts/AlertServices.h"
#include "base/LockCapabilities.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

class AlertFixture : public testing::Test {
protected:
  void SetUp() override {
    const std::string scope = ".alerts" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    CAppSettings& s = GetAppSettings();
    SetProfileFolder(s.GetSettingsFolder().c_str());
    m_saved = static_cast<AppOptions&>(s);
    s.AlertMute = 0;
    s.eMailSendTo[0] = s.eMailSendFrom[0] = s.eMailServer[0] = s.eMailUser[0] = s.eMailPass[0] = '\0';
    s.eMailPlainText = 0;
    {
      CSettingsLockHold lock;
      s.PublishMailFacts();
    }
    ResetAlertKinds();
    GetGlobalAlertSettings().Reset();
    GetAlertManager().DropQueued();
    GetAlertManager().SetWindows(nullptr, nullptr);
    GetAlertServices() = AlertServices();
  }
  void TearDown() override {
    GetAlertManager().DropQueued();
    GetAlertServices() = AlertServices();
    GetAppSettings().RestoreOptionsForTests(m_saved);
    GetSyncObjects().CloseSyncObjects();
  }
  // Texts of the log entries written since the test began (in order).
  static std::vector<std::string> LogTexts(int category) {
    std::vector<std::string> texts;
    CEventLog& log = GetEventLog();
    if (!log.Lock(kLockEventLog)) return texts;
    for (CObject* object : log) {
      auto* entry = static_cast<CLogEntry*>(object);
      if (entry->Category == category) texts.push_back(entry->Text);
    }
    log.Unlock(kLockEventLog);
    return texts;
  }

  AppOptions m_saved;
};
