// The real program's end while a window's background work is under way: a
// test mail started from "Email setup" towards a server that accepts the
// connection and never answers. The end cuts the mail short and waits for
// its thread before the transfer library is cleaned up, and the program
// ends cleanly.
#include <gtest/gtest.h>

#include <string>

#include "resources/alerts_ids.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/FakeSmtpServer.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

class ProgramBackgroundWorkTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      return 0;
    });
    PrepareProgramData(site);
    ::DeleteFileA(LogPath().c_str());
  }
  void TearDown() override {
    smtp.Stop();
    site.Stop();
  }
  static std::string LogPath() { return UseTestDataRoot() + "\\log.txt"; }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  FakeSmtpServer smtp;
};

}  // namespace

TEST_F(ProgramBackgroundWorkTest, ExitWhileATestMailWaitsForASilentServerEndsCleanly) {
  SmtpScript silent;
  silent.silentAt = "GREETING";
  smtp.SetScript(silent);
  ASSERT_TRUE(smtp.Start());
  WriteProfileStringEx("Options\\Alerts", "eMailServer", "127.0.0.1");
  WriteProfileIntEx("Options\\Alerts", "eMailServerPort", smtp.Port());
  WriteProfileStringEx("Options\\Alerts", "eMailSendTo", "sniper@example.test");
  WriteProfileStringEx("Options\\Alerts", "eMailSendFrom", "sniper@example.test");
  WriteProfileIntEx("Options\\Alerts", "eMailUseSSL", 0);
  WriteProfileIntEx("Options\\Alerts", "eMailUseAuth", 0);

  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  // Options, its "Alerts" page (the tab moved on by the arrow key until the
  // page's "Email setup" button is there), "Email setup", "Test setting".
  ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_OPTIONS, 0);
  HWND options = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (options = ::FindWindowA(nullptr, "Options")) != nullptr; }, 15000));
  HWND tabs = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (tabs = FindDescendant(options, 0, "SysTabControl32")) != nullptr; }, 10000));
  HWND setup = nullptr;
  for (int page = 0; page < 12 && setup == nullptr; ++page) {
    ::PostMessageA(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    PumpUntil([&] { return (setup = FindDescendant(options, IDC_ALERT_EMAIL_SETUP)) != nullptr; }, 2000);
  }
  ASSERT_NE(setup, nullptr) << "the Alerts page was not reached";
  ::PostMessageA(::GetParent(setup), WM_COMMAND, MAKEWPARAM(IDC_ALERT_EMAIL_SETUP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(setup));
  HWND mail = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (mail = ::FindWindowA(nullptr, "Email setup")) != nullptr; }, 15000));
  HWND test = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (test = FindDescendant(mail, IDC_MAIL_TEST)) != nullptr; }, 10000));
  ::PostMessageA(mail, WM_COMMAND, MAKEWPARAM(IDC_MAIL_TEST, BN_CLICKED), reinterpret_cast<LPARAM>(test));
  ASSERT_TRUE(PumpUntil([&] { return smtp.Connections() > 0; }, 15000)) << "the test mail did not start";
  ::Sleep(1000);

  // The second start's close (as a tray Exit does it), with the options,
  // the mail set-up and its test under way.
  EXPECT_EQ(program.Close(60000), 0);
  EXPECT_TRUE(program.HasEnded());
  const std::string log = ReadWholeFile(LogPath());
  EXPECT_NE(log.find("The test mail was cancelled: the program is ending"), std::string::npos) << log;
  EXPECT_NE(log.find("Shut-down: 1 background task(s) ended"), std::string::npos) << log;
  EXPECT_EQ(log.find("still running after"), std::string::npos) << log;
}
