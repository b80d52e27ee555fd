// The options windows against a settings object of the tests' own (a fresh
// data root, test registry keys) whose Options.ini sends eBay's hosts to the
// fake auction site on 127.0.0.1, with the transport and the locks made for
// this process.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/http/HttpStream.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ProfileStore.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/AppSettingsAccess.h"

class FeaturesFixture : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    settings = Make();
    SetProfileFolder(settings->GetSettingsFolder().c_str());
    WriteSiteRouting(site);
    settings->LoadSettings(nullptr, nullptr);
  }
  void TearDown() override {
    settings.reset();
    site.Stop();
    CleanupCurlGlobal();
    AppSettingsFixture::TearDown();
  }

  // An account of the settings object, and of the fake with the password
  // the fake accepts.
  CEbayAccount* AddAccount(const char* user, const char* password, const char* sitePassword = nullptr) {
    auto* account = new CEbayAccount;
    account->SetUserName(user);
    account->SetPassword(password);
    AccountsOf(*settings).Add(account);
    site.WithState(
        [&](FakeSiteState& s) { return &s.AddAccount(user, sitePassword ? sitePassword : password); });
    return account;
  }

  FakeAuctionSite site;
  std::unique_ptr<CAppSettings> settings;
};
