// The real program in its own process: start and end, and the hand-over of
// a second start to the running copy, through tarnwick.exe itself. Every
// start runs on the test program's data folder with the transport routed to
// a fake site on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/MainApp.h"
#include "auctions/InstanceMessage.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "framework/Time.h"
#include "tests/app/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      s.AddItem("220000000101", "Ship's bell", 1500, s.Now() + 3600);
      s.AddItem("220000000102", "Telescope", 2500, s.Now() + 3600);
      return 0;
    });
    file = PrepareProgramData(site);
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    ::DeleteFileA(LogPath().c_str());
  }
  void TearDown() override { site.Stop(); }

  static std::string LogPath() { return UseTestDataRoot() + "\\log.txt"; }
  // File > Save in the running program, then the auction file's text.
  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
};

std::string AddLine(const char* item) {
  return std::string("\"<ADD_TW_ATEM><URL>") + item + "</URL></ADD_TW_END>\"";
}
}  // namespace

TEST_F(ProgramTest, StartsShowsItsWindowAndEndsWithZeroOnTheExternalClose) {
  RunningProgram program;
  ASSERT_TRUE(program.Start("")) << "main window not found";
  EXPECT_TRUE(::IsWindowVisible(program.Window()));
  // WM_CLOSE is the Escape road: the window minimises and the program runs on.
  ::SendMessageA(program.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_FALSE(program.HasEnded());
  EXPECT_EQ(program.Close(), 0);
}

TEST_F(ProgramTest, SecondStartHandsItsItemToTheRunningCopy) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  EXPECT_EQ(SavedFile(program).find("220000000101"), std::string::npos);
  DWORD elapsed = 0;
  EXPECT_EQ(RunProgramToEnd(AddLine("220000000101"), 60000, &elapsed), 0);
  EXPECT_LT(elapsed, 30000u);
  // The running copy adds it from a posted message: wait until it is saved.
  bool saved = PumpUntil([&] { return SavedFile(program).find("220000000101") != std::string::npos; }, 20000);
  EXPECT_TRUE(saved);
  // Brought forward (the option to keep it minimised is off).
  EXPECT_FALSE(::IsIconic(program.Window()));
  EXPECT_EQ(program.Close(), 0);
  EXPECT_NE(ReadWholeFile(file).find("220000000101"), std::string::npos);
}

TEST_F(ProgramTest, SecondStartWithoutArgumentsSendsNothing) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const std::string before = SavedFile(program);
  EXPECT_EQ(RunProgramToEnd("", 60000), 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_EQ(SavedFile(program), before);
  EXPECT_EQ(program.Close(), 0);
  EXPECT_EQ(CountOf(ReadWholeFile(LogPath()), "Hand-over from another start"), 0);
}

TEST_F(ProgramTest, KeepMinimizedOnImportLeavesTheWindowMinimised) {
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 1);
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  ::SendMessageA(program.Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(PumpUntil([&] { return ::IsIconic(program.Window()) != FALSE; }, 10000));
  EXPECT_EQ(RunProgramToEnd(AddLine("220000000102"), 60000), 0);
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("220000000102") != std::string::npos; }, 20000));
  EXPECT_TRUE(::IsIconic(program.Window()));
  EXPECT_EQ(program.Close(), 0);
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
}

TEST_F(ProgramTest, ClockSettingStartWhoseSettingFailsSendsNothing) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const long now = static_cast<long>(CTime::GetCurrentTime().GetTime());
  const std::string line = "\"<SYNHRO_TIME><EBAY_TIME>" + std::to_string(now) +
                           "</EBAY_TIME><LOCAL_TIME>-60</LOCAL_TIME></SYNHRO_TIME>\"";
  // A start on a data folder of its own never sets the computer's clock: the
  // setting fails, and the start ends without a word to the running copy.
  EXPECT_NE(RunProgramToEnd(line, 60000), 0);
  EXPECT_TRUE(program.Answers());
  EXPECT_EQ(program.Close(), 0);
  const std::string log = ReadWholeFile(LogPath());
  EXPECT_EQ(CountOf(log, "Hand-over"), 0);
  EXPECT_EQ(CountOf(log, "Clock synchronisation taken"), 0);
}

TEST_F(ProgramTest, ReceiverIgnoresBadRecordsAndKeepsAnswering) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  const std::string before = SavedFile(program);
  const long now = static_cast<long>(CTime::GetCurrentTime().GetTime());
  struct Case {
    const char* name;
    uintptr_t dwData;
    DWORD cbData;
    int kind;
    bool terminated;
    int count;
    int localTime;
  };
  const Case cases[] = {
      {"cbData 2087", 2088, 2087, 1, true, 0, 0},
      {"dwData 0", 0, 2088, 1, true, 0, 0},
      {"kind 7", 2088, 2088, 7, true, 0, 0},
      {"no terminator", 2088, 2088, 1, false, 0, 0},
      {"negative count", 2088, 2088, 1, true, -3, 0},
      {"clock two days off", 2088, 2088, 3, true, 0, 2 * 86400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceMessage record;
    if (c.terminated)
      record.SetAddress("220000000101");
    else
      std::memset(record.Address, '2', sizeof(record.Address));
    record.Kind = c.kind;
    record.Count = c.count;
    record.EbayTime = static_cast<int32_t>(now);
    record.LocalTime = c.localTime;
    COPYDATASTRUCT data = {c.dwData, c.cbData, &record};
    ::SendMessageA(program.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_TRUE(program.Answers());
  }
  ::Sleep(1000);
  EXPECT_EQ(SavedFile(program), before);
  // The same road with a sound record adds the auction.
  InstanceMessage good;
  good.SetAddress("220000000101");
  good.Kind = 1;
  COPYDATASTRUCT data = {2088, 2088, &good};
  ::SendMessageA(program.Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("220000000101") != std::string::npos; }, 20000));
  EXPECT_EQ(program.Close(), 0);
  const std::string log = ReadWholeFile(LogPath());
  EXPECT_EQ(CountOf(log, "Hand-over from another start ignored"), 6);
  EXPECT_EQ(CountOf(log, "Hand-over from another start: kind 1"), 1);
}

TEST_F(ProgramTest, ItemTypedIntoTheBoxIsAddedAndRefreshedFromTheSite) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
  ASSERT_NE(box, nullptr);
  ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("220000000102"));
  ::SendMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
  char left[64] = {};
  ::GetWindowTextA(box, left, sizeof(left));
  EXPECT_STREQ(left, "");
  // The core signs in, synchronises its clock and refreshes the new auction
  // from the fake site: its title comes from the site's item page.
  EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find("Telescope") != std::string::npos; }, 90000));
  EXPECT_NE(SavedFile(program).find("220000000102"), std::string::npos);
  EXPECT_EQ(program.Close(), 0);
  bool pageSeen = false;
  for (const FakeRequest& r : site.Requests()) pageSeen |= r.path.find("220000000102") != std::string::npos;
  EXPECT_TRUE(pageSeen);
}
