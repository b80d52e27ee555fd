// The real program while another of its threads holds the auction data
// (lock #1) for long, as a long job of the engine may: the window, with no
// command of the user running, goes on answering and keeps what it shows.
// The hold comes from the program's own test seam, which only a test start
// answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resources/eventlog_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/mainwindow_ids.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"

namespace {

constexpr char kBell[] = "220000000301";
constexpr char kLamp[] = "220000000302";
constexpr char kUnsynchronised[] = "Unable to synchronize clock";

std::string ClockText(HWND main) {
  char text[256] = {};
  ::GetWindowTextA(::GetDlgItem(main, IDC_MAIN_CLOCK), text, sizeof(text));
  return text;
}

class ProgramDataLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.AddItem(kBell, "Ship's bell", 1500, s.Now() + 3600);
      s.AddItem(kLamp, "Storm lamp", 2500, s.Now() + 3600);
      return 0;
    });
    PrepareProgramData(site, true, [] {
      AddSnipe(kBell, 5000, 5);
      AddSnipe(kLamp, 6000, 5);
    });
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
  }
  void TearDown() override { site.Stop(); }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
};

}  // namespace

// Held for 14 s, nearly three of the 5 s waits a command may make: the idle
// window answers a sent message within 2 s every time (a bound for a loaded
// machine: it answers at once when it waits for nothing), its clock text
// stays the last one read instead of saying the clock is not synchronised,
// and once the data are free the status line moves on again. With each
// second pane that draws auctions' data on a timer or as it is told.
TEST_F(ProgramDataLockTest, TheIdleWindowAnswersAndKeepsItsTextWhileAnotherThreadHoldsTheData) {
  struct Case {
    const char* name;
    UINT pane;
    int control;
  };
  const Case cases[] = {
      {"item details pane", ID_CMD_PANE_DETAILS, IDC_INFO_TIME},
      {"event log pane", ID_CMD_PANE_LOG, IDC_LOG_PANE_LIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program;
    ASSERT_TRUE(program.Start(""));
    HWND main = program.Window();
    ASSERT_NE(ShowPaneWith(main, c.pane, c.control), nullptr);
    // The user clicks the grid's first row: the auction is the selection,
    // which the details pane shows.
    HWND grid = FindDescendant(main, IDC_MAIN_GRID);
    ASSERT_NE(grid, nullptr);
    RECT header = {};
    if (HWND top = ::GetWindow(grid, GW_CHILD); top != nullptr) ::GetClientRect(top, &header);
    const LPARAM firstRow = MAKELPARAM(60, header.bottom + 5);
    ::PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, firstRow);
    ::PostMessageA(grid, WM_LBUTTONUP, 0, firstRow);
    if (c.pane == ID_CMD_PANE_DETAILS) {
      HWND timeLabel = FindDescendant(main, IDC_INFO_TIME);
      ASSERT_TRUE(PumpUntil([&] { return ::GetWindowTextLengthA(timeLabel) > 0; }, 20000));
    }
    // The clock is synchronised with the site first: its text is what the
    // hold must not take away.
    ASSERT_TRUE(PumpUntil([&] { return ClockText(main).find(kUnsynchronised) == std::string::npos; }, 60000))
        << ClockText(main);
    ASSERT_TRUE(program.Answers());

    constexpr DWORD kHoldMs = 14000;
    const UINT hold = ::RegisterWindowMessageA("Tarnwick.Test.HoldDataLock");
    DWORD_PTR held = 0;
    ASSERT_NE(::SendMessageTimeoutA(main, hold, kHoldMs, 0, SMTO_NORMAL, 30000, &held), 0);
    ASSERT_EQ(held, 1u) << "the program's holder did not get lock #1";
    const DWORD began = ::GetTickCount();

    int asked = 0, unanswered = 0;
    DWORD longest = 0;
    std::string lostText;
    const std::string before = ClockText(main);
    while (::GetTickCount() - began < kHoldMs + 1000) {
      const DWORD sent = ::GetTickCount();
      DWORD_PTR answer = 0;
      const bool answered = ::SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
      const DWORD took = ::GetTickCount() - sent;
      ++asked;
      if (!answered) ++unanswered;
      if (took > longest) longest = took;
      const std::string now = ClockText(main);
      if (now.find(kUnsynchronised) != std::string::npos) lostText = now;
      ::Sleep(100);
    }
    std::printf("%s: %d messages sent during the hold, the longest answer took %lu ms\n", c.name, asked,
                static_cast<unsigned long>(longest));
    EXPECT_EQ(unanswered, 0) << "of " << asked;
    EXPECT_EQ(lostText, "") << "the clock text before the hold: " << before;

    // The data free again, the status line's countdown moves on.
    const std::string after = ClockText(main);
    EXPECT_TRUE(PumpUntil([&] { return ClockText(main) != after; }, 10000)) << after;
    EXPECT_EQ(program.Close(), 0);
  }
}
