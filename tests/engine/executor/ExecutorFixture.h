// The request executor against the fake auction site: the program's own
// settings object in a test data folder whose Options.ini carries the fake's
// CA file and connect-to entries, the fake with every flow's pages, and a
// helper that lists the exchanges the fake saw.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/executor/EbayWorker.h"
#include "engine/executor/SystemClock.h"
#include "auctions/AuctionItem.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "site/EbayHosts.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/AppSettingsAccess.h"

class ExecutorTest : public ::testing::Test {
public:
  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".exec" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    CAppSettings& s = GetAppSettings();
    SetProfileFolder(s.GetSettingsFolder().c_str());
    WriteSiteRouting(site);
    WriteProfileIntEx("Options\\Internet", "HTTPTimeOut", 0);
    s.LoadSettings(nullptr, nullptr);
    ResetScenario();
    s.SynchronizeClock = 0;
    s.RefreshBidHistory = 1;
    s.ShipCountry = 0;
    s.ShipZipCode[0] = '\0';
    g_clockSets.clear();
    SetLocalTimeSetter(&RecordClockSet);
  }

  void TearDown() override {
    SetLocalTimeSetter(nullptr);
    site.Stop();
    CleanupCurlGlobal();
    GetSyncObjects().CloseSyncObjects();
  }

  // No accounts, no cookies, nothing recorded, no faults, a cleared fake.
  void ResetScenario() {
    site.ClearFault();
    site.ClearRequests();
    site.WithState([](FakeSiteState& s) {
      s.Clear();
      return 0;
    });
    AccountsOf(GetAppSettings()).RemoveAll();
    std::string comm = GetAppSettings().GetCommFolder();
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((comm + "\\*.AN2user").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do ::DeleteFileA((comm + "\\" + found.cFileName).c_str());
      while (::FindNextFileA(find, &found));
      ::FindClose(find);
    }
  }

  // An account of the settings and of the fake (same password).
  CEbayAccount* AddAccount(const char* user, const char* password, int isDefault = 1) {
    auto* account = new CEbayAccount;
    account->SetUserName(user);
    account->SetPassword(password);
    account->IsDefault = isDefault;
    AccountsOf(GetAppSettings()).Add(account);
    site.WithState([&](FakeSiteState& s) { return &s.AddAccount(user, password); });
    return account;
  }

  // "METHOD https://host/path?Command" for each exchange the fake saw.
  std::vector<std::string> Trail() const {
    std::vector<std::string> lines;
    for (const FakeRequest& r : site.Requests()) {
      std::string line = r.method + (r.https ? " https://" : " http://") + r.host + r.path;
      if (!r.query.empty()) line += "?" + r.query.substr(0, r.query.find_first_of("&="));
      lines.push_back(line);
    }
    return lines;
  }

  static BOOL RecordClockSet(const SYSTEMTIME* time) {
    g_clockSets.push_back(*time);
    return g_clockSetAnswer;
  }

  FakeAuctionSite site;
  static inline std::vector<SYSTEMTIME> g_clockSets;
  static inline BOOL g_clockSetAnswer = TRUE;
};
