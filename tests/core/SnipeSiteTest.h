// The fixture of the end-to-end snipe tests: a fake site with every flow,
// bids included, on a test data folder; afterwards the collection, the
// accounts and the locks are left as a fresh process has them.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "settings/AppSettings.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/AppSettingsAccess.h"

class SnipeSiteTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestDataRoot();
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
  }
  void TearDown() override {
    site.ReleaseHangs();
    site.Stop();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    AccountsOf(GetAppSettings()).DeleteAllObjects();
    GetSyncObjects().CloseSyncObjects();
  }

  // Waits (letting time pass) until pred holds for the fake's record.
  bool WaitForRecord(const std::function<bool(const std::vector<FakeRequest>&)>& pred, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < timeoutMs) {
      if (pred(site.Requests())) return true;
      ::Sleep(200);
    }
    return pred(site.Requests());
  }

  // The item's end by the site's clock (UTC seconds); 0 while an item whose
  // end counts from the program's first look has not been looked at.
  std::time_t EndTimeOf(const std::string& number) {
    return site.WithState([&](FakeSiteState& s) { return s.items[number].endTime; });
  }

  FakeAuctionSite site;
};
