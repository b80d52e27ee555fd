// The main window's web snipe synchronisation against a web snipe server
// that never answers: the window keeps answering while the server's snipes
// are read, its web buttons and cursor say that it works, and a failed
// reading is told once the server lets go.
#include <gtest/gtest.h>

#include <string>

#include "engine/http/HttpStream.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/WebSnipeSettings.h"
#include "base/SafeText.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteRouting.h"

namespace {

class WebSyncWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    server = RegisterWebSnipeServer(site);
    WriteSiteRouting(site);
    UseSiteRouting(GetAppSettings(), site);
  }
  // The window's start reads the settings again: the web snipe server is
  // set after it.
  void OpenOnServer() {
    Open();
    WebSnipeSettings& ws = GetWebSnipeSettings();
    ws = WebSnipeSettings();
    ws.User = "joe";
    ws.Pass = "a";
    ws.BaseAddress = kFakeWebSnipeBase;
  }
  void TearDown() override {
    site.ClearFault();
    MainWindowTest::TearDown();
    GetWebSnipeSettings() = WebSnipeSettings();
    ForgetSiteRouting();
    site.Stop();
    CleanupCurlGlobal();
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::shared_ptr<FakeWebSnipeServer> server;
};

}  // namespace

TEST_F(WebSyncWindowTest, AHangingReadingLeavesTheWindowAnswering) {
  OpenOnServer();
  site.SetFault(FakeFault::Hang);
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_WEB_SYNC_CHANGED, 0);
  ASSERT_TRUE(dlg->IsWebSyncReading());
  ASSERT_TRUE(PumpUntil([&] { return !site.Requests().empty(); }, 20000));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(AnswersWhilePumping(dlg->m_hWnd));
  EXPECT_TRUE(dlg->IsWebSyncReading());
  EXPECT_TRUE(dlg->IsBackgroundCallRunning());
  const size_t asked = site.Requests().size();
  // A second command while the reading runs starts nothing.
  ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_WEB_SYNC_CHANGED, 0);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(site.Requests().size(), asked);
  EXPECT_TRUE(boxes.empty());

  // The server lets go without an answer: the failure is told.
  site.ClearFault();
  ASSERT_TRUE(PumpUntil([&] { return !dlg->IsWebSyncReading(); }, 60000));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Unable to read the web snipes (", 0), 0u) << boxes[0];
  EXPECT_FALSE(dlg->IsBackgroundCallRunning());
  EXPECT_FALSE(IsGone());
}
