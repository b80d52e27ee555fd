// What the group windows' tests stand on: a registry key and sync objects
// of this process's own, the settings files in a folder of their own and the
// model's hooks; at the end the collection and the groups emptied, the
// group windows' services reset and the rest put back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "framework/App.h"
#include "settings/ProfileStore.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/TestPaths.h"

class GroupTestEnvironment {
public:
  // name makes the registry key and the sync objects' scope this test's own.
  void Start(const std::string& name) {
    m_app.SetRegistryKey("Tarnwick Tests", (name + std::to_string(::GetCurrentProcessId())).c_str());
    const std::string scope = "." + name + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    m_savedFolder = GetProfileFolder();
    SetProfileFolder(m_dir.Path().c_str());
    GetAuctionList().InstallModelHooks();
  }
  void Stop() {
    EXPECT_TRUE(ClearCollection(GetAuctionList(), 0));
    GetBidGroupList().RemoveAll();
    GetGroupWindowServices() = GroupWindowServices();
    SetProfileFolder(m_savedFolder.c_str());
    GetSyncObjects().CloseSyncObjects();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, m_app.GetRegistryPath().c_str());
  }

private:
  class App : public CWinApp {};
  App m_app;
  TempFolder m_dir;
  std::string m_savedFolder;
};
