// The main window's web snipe synchronisation against a web snipe server
// that never answers: the window keeps answering while the server's snipes
// are read, its web buttons and cursor say that it works, and a failed
// reading is told once the server lets go.
#include <gtest/gtest.h>

#include <string>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"
#include "engine/http/HttpStream.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/WebSnipeSettings.h"
#include "base/SafeText.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeServicePages.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteRouting.h"
#include "tests/support/TestPaths.h"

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

// A session end while the synchronise dialog's exchange runs, made from a
// timer inside the dialog's own modal loop: the server answers late (or
// not at all), "Synchronize" is pressed, and Windows at once asks to end the
// session and ends it; what the session end saved is read before anything
// else runs, as the process would be gone then.
struct SessionEndScript {
  FakeAuctionSite* site = nullptr;
  FakeFault fault = FakeFault::None;
  int faultParameter = 0;
  HWND main = nullptr;
  std::string path;
  bool ran = false;
  LRESULT queried = 0;
  std::string saved;
};
SessionEndScript* g_script = nullptr;

void CALLBACK EndTheSessionDuringTheExchange(HWND, UINT, UINT_PTR id, DWORD) {
  SessionEndScript& s = *g_script;
  HWND sync = ::FindWindowA(nullptr, "TW Web - Synchronize web snipes");
  if (sync == nullptr || s.ran) return;
  s.ran = true;
  ::KillTimer(nullptr, id);
  s.site->SetFault(s.fault, s.faultParameter, "/twsrv/");
  ::SendMessageA(sync, WM_COMMAND, IDOK, 0);
  s.queried = ::SendMessageA(s.main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  ::SendMessageA(s.main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  s.saved = ReadWholeFile(s.path);
  if (::IsWindow(sync)) ::SendMessageA(sync, WM_COMMAND, IDCANCEL, 0);
}

// The auction of an item number as the saved file holds it.
bool SavedAuction(const std::string& file, const char* number, CAuctionItem& out) {
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    at = end + 1;
    if (line.rfind(std::string(number) + "\t", 0) == 0) return ParseAuctionLine(line, out) == kLineRead;
  }
  return false;
}

constexpr char kToSend[] = "220000000501";   // the program's snipe, not yet on the web
constexpr char kFromWeb[] = "220000000502";  // a snipe only the web holds

}  // namespace

// The session ends while the exchange started by "Synchronize" runs: the
// end waits for the server in the time Windows gives, so the saved file has
// the snipe the server stored no longer to send and the server's snipe the
// user chose placed. A server that does not answer in that time leaves the
// sent snipe to send (nothing says it was stored) and still the server's
// snipe taken.
TEST_F(WebSyncWindowTest, TheSessionsEndKeepsTheExchangesResult) {
  const struct {
    const char* name;
    FakeFault fault;
    int parameter;
    DWORD wait;
    bool answered;
  } cases[] = {
      {"the server answers within the wait", FakeFault::Slow, 1500, 4000, true},
      {"the server does not answer", FakeFault::Hang, 0, 300, false},
  };
  OpenOnServer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    site.ClearFault();
    site.ReleaseHangs();
    ASSERT_TRUE(ClearCollection(GetAuctionList()));
    CAuctionItem* local = AddAuction(kToSend, kStatePending, 9, 7200);
    local->ItemFlags |= kItemWebSyncNeeded;
    AddAuction(kFromWeb, kStateOpen, 0, 7200);
    site.WithState([&](FakeSiteState&) {
      server->user = "joe";
      server->passwordDigest = "0cc175b9c0f1b6a831c399e269772661";  // MD5 of "a"
      server->heldRows = {std::string("<td n='i'>") + kFromWeb +
                          "</td><td n='q'>1</td><td n='p'>5500</td><td n='t'>11</td><td n='u'>sniper</td>"};
      server->rows.clear();
      return 0;
    });
    dlg->Seams.SessionEndExchangeWaitMs = c.wait;
    SessionEndScript script;
    script.site = &site;
    script.fault = c.fault;
    script.faultParameter = c.parameter;
    script.main = dlg->m_hWnd;
    script.path = GetAuctionFile().GetFileName();
    g_script = &script;
    const int givenUp = LogLinesWith("The web snipe exchange had no answer in time");
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &EndTheSessionDuringTheExchange);
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_WEB_SYNC_CHANGED, 0);
    PumpUntil([&] { return script.ran && !dlg->IsWebSyncReading(); }, 30000);
    ::KillTimer(nullptr, timer);
    g_script = nullptr;
    ASSERT_TRUE(script.ran) << "the synchronise dialog never opened"
                            << (boxes.empty() ? "" : ": " + boxes[0]);
    EXPECT_EQ(script.queried, TRUE);
    if (c.answered) {
      EXPECT_EQ(site.WithState([&](FakeSiteState&) { return static_cast<int>(server->rows.size()); }), 1)
          << "the snipe to send was not sent";
    }

    CAuctionItem sent(0), taken(0);
    ASSERT_TRUE(SavedAuction(script.saved, kToSend, sent)) << script.saved;
    ASSERT_TRUE(SavedAuction(script.saved, kFromWeb, taken)) << script.saved;
    if (c.answered) {
      EXPECT_EQ(sent.ItemFlags & kItemWebSyncNeeded, 0) << "stored on the web, still to send";
      EXPECT_NE(sent.ItemFlags & kItemWebSnipePending, 0);
    } else {
      EXPECT_NE(sent.ItemFlags & kItemWebSyncNeeded, 0) << "not known to be stored";
    }
    EXPECT_EQ(LogLinesWith("The web snipe exchange had no answer in time") - givenUp, c.answered ? 0 : 1);
    EXPECT_EQ(taken.SnipeKind, kSnipeAtBidTime) << "the web's snipe was not taken";
    EXPECT_EQ(taken.MaxBid, 5500);
    EXPECT_EQ(taken.LeadSeconds, 11);
    EXPECT_NE(taken.ItemFlags & kItemWebSnipePending, 0);
    EXPECT_FALSE(IsGone());
    PumpUntil([] { return ::FindWindowA(nullptr, "TW Web - Synchronize web snipes") == nullptr; }, 10000);
  }
  site.ClearFault();
  site.ReleaseHangs();
}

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
