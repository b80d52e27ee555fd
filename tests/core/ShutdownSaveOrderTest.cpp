// The exit's saves: what the threads change while they are being stopped
// (here the alert thread, the last to stop) reaches the settings file and
// the auction file, because both are saved again once the threads stopped.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "core/CoreServices.h"
#include "settings/ProfileStore.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {
CAuctionItem* g_changed = nullptr;

// The alert service's stop, as the core calls it while stopping the threads.
int StopAlertThreadChangingSettingsAndList() {
  GetAppSettings().SpineTime = 23;
  g_changed->SetTitle("Changed while the threads stopped");
  return 0;
}

class ShutdownSaveOrderTest : public CoreFixture {};
}  // namespace

TEST_F(ShutdownSaveOrderTest, ChangesMadeWhileTheThreadsStopAreSaved) {
  GetAppSettings().SpineTime = 11;
  g_changed = AddAuction("110000000081");
  GetCoreServices().StopAlertThread = &StopAlertThreadChangingSettingsAndList;
  EXPECT_EQ(m_core->Shutdown(), 0);
  GetCoreServices().StopAlertThread = nullptr;
  EXPECT_EQ(GetProfileIntEx("Options\\General", "SpineTime", -1), 23);
  const std::string text = ReadWholeFile(GetAuctionFile().GetFileName());
  EXPECT_NE(text.find("Changed while the threads stopped"), std::string::npos);
}
