// The real program while another of its threads holds the auction data
// (lock #1) for long, as a long job of the engine may: the window, with no
// command of the user running, goes on answering and keeps what it shows.
// The hold comes from the program's own test seam, which only a test start
// answers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "resources/eventlog_ids.h"
#include "resources/itemdetail_ids.h"
#include "resources/mainwindow_ids.h"
#include "app/program/TestStartSeams.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/AuctionFileTexts.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestPaths.h"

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
    file = PrepareProgramData(site, true, [] {
      AddSnipe(kBell, 5000, 5);
      AddSnipe(kLamp, 6000, 5);
    });
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
  }
  void TearDown() override { site.Stop(); }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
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

namespace {
constexpr char kHanded[] = "220000000303";
constexpr char kOtherFilesAuction[] = "220000000304";
constexpr DWORD kFortySeconds = 40000;

// Has the program's test seam hold lock #1 for holdMs on another of its
// threads; the event its holder sets just before it lets go, or null when
// the hold was not had.
HANDLE HoldDataLock(HWND main, DWORD processId, DWORD holdMs) {
  DWORD_PTR held = 0;
  if (::SendMessageTimeoutA(main, ::RegisterWindowMessageA("Tarnwick.Test.HoldDataLock"), holdMs, 0,
                            SMTO_NORMAL, 30000, &held) == 0 ||
      held != 1)
    return nullptr;
  return ::OpenEventA(SYNCHRONIZE, FALSE, HoldLetGoEventName(processId).c_str());
}

bool HoldEnded(HANDLE letGo) {
  return ::WaitForSingleObject(letGo, 0) == WAIT_OBJECT_0;
}

// Sends the window a message every 250 ms, as other threads and programs
// do, while a hold lasts: how many were sent while it lasted and how many
// of those were answered only once it had ended (or not at all).
class HoldPinger {
public:
  HoldPinger(HWND window, HANDLE letGo) : m_window(window), m_letGo(letGo) {
    m_thread = std::thread([this] {
      while (!m_stop.load() && !HoldEnded(m_letGo)) {
        ++m_sent;
        DWORD_PTR answer = 0;
        const bool answered =
            ::SendMessageTimeoutA(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer) != 0;
        if (!answered || HoldEnded(m_letGo)) ++m_late;
        ::Sleep(250);
      }
    });
  }
  ~HoldPinger() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  int Sent() const { return m_sent.load(); }
  int Late() const { return m_late.load(); }

private:
  HWND m_window;
  HANDLE m_letGo;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_sent{0};
  std::atomic<int> m_late{0};
  std::thread m_thread;
};

// The box the process shows next, or null after timeoutMs.
HWND NextBox(DWORD processId, DWORD timeoutMs) {
  HWND box = nullptr;
  PumpUntil([&] { return (box = FindMessageBoxOf(processId)) != nullptr; }, timeoutMs);
  return box;
}

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}
}  // namespace

// Another thread holds the auction data for 40 s while the user opens
// another file (a second start hands over an auction meanwhile), and again
// while the user chooses Refresh All in the tray: the window answers every
// message sent to it before the hold ends (the commands wait, bounded, and
// say that they were not done); the second start's hand-over is taken, so
// the start ends with 0, and its auction is added once, after the command,
// to the file open then; Refresh All says once that the data is busy.
TEST_F(ProgramDataLockTest, FileOpenHandOverAndRefreshAllAreAnsweredWhileAnotherThreadHoldsTheData) {
  const std::string other = file.substr(0, file.rfind('\\')) + "\\Other.tw3";
  ASSERT_TRUE(WriteWholeFile(other, AuctionFileText({kOtherFilesAuction})));
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  HWND main = program.Window();
  const DWORD pid = program.ProcessId();
  ASSERT_TRUE(program.Answers());

  {
    SCOPED_TRACE("File > Open and a second start");
    HANDLE letGo = HoldDataLock(main, pid, kFortySeconds);
    ASSERT_NE(letGo, nullptr) << "the program's holder did not get lock #1";
    HoldPinger pinger(main, letGo);
    ::PostMessageA(main, WM_COMMAND, ID_CMD_OPEN, 0);
    ASSERT_TRUE(AnswerFileDialog(pid, "Open", other));
    // Another start hands over an auction while the Open waits for the data.
    EXPECT_EQ(RunProgramToEnd("\"<ADD_TW_ATEM><URL>" + std::string(kHanded) + "</URL></ADD_TW_END>\"", 60000),
              0);
    EXPECT_FALSE(HoldEnded(letGo)) << "the hand-over was answered only once the data were free";
    EXPECT_EQ(FindMessageBoxOf(pid), nullptr) << "the Open had ended before the hand-over came";
    // The Open gives up, and says so once, while the data are still held.
    HWND box = NextBox(pid, 60000);
    ASSERT_NE(box, nullptr) << "the Open said nothing";
    EXPECT_FALSE(HoldEnded(letGo)) << "the Open waited for the hold's end";
    EXPECT_NE(MessageBoxText(box).find("not opened"), std::string::npos) << MessageBoxText(box);
    pinger.Stop();
    std::printf("File > Open: %d messages sent while the data were held, %d answered late\n", pinger.Sent(),
                pinger.Late());
    EXPECT_GT(pinger.Sent(), 0);
    EXPECT_EQ(pinger.Late(), 0) << "of " << pinger.Sent() << " messages sent while the data were held";
    // The hand-over's add waits for the command's end: the box is closed
    // once the data are free, so that the add can be made.
    ASSERT_EQ(::WaitForSingleObject(letGo, 60000), WAIT_OBJECT_0);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    // Added once, to the file that stayed open; the other file never had it.
    EXPECT_TRUE(PumpUntil(
        [&] {
          ::SendMessageA(main, WM_COMMAND, ID_CMD_SAVE, 0);
          return ReadWholeFile(file).find(kHanded) != std::string::npos;
        },
        30000));
    EXPECT_EQ(CountOf(ReadWholeFile(file), kHanded), 1);
    EXPECT_EQ(ReadWholeFile(other).find(kHanded), std::string::npos);
    EXPECT_EQ(FindMessageBoxOf(pid), nullptr) << MessageBoxText(FindMessageBoxOf(pid));
    ::CloseHandle(letGo);
  }

  {
    SCOPED_TRACE("the tray's Refresh All");
    HANDLE letGo = HoldDataLock(main, pid, kFortySeconds);
    ASSERT_NE(letGo, nullptr) << "the program's holder did not get lock #1";
    HoldPinger pinger(main, letGo);
    ::PostMessageA(main, WM_COMMAND, ID_CMD_TRAY_REFRESH_ALL, 0);
    HWND box = NextBox(pid, 60000);
    ASSERT_NE(box, nullptr) << "Refresh All said nothing";
    EXPECT_FALSE(HoldEnded(letGo)) << "Refresh All waited for the hold's end";
    EXPECT_NE(MessageBoxText(box).find("the auction data is busy"), std::string::npos) << MessageBoxText(box);
    pinger.Stop();
    std::printf("Refresh All: %d messages sent while the data were held, %d answered late\n", pinger.Sent(),
                pinger.Late());
    EXPECT_GT(pinger.Sent(), 0);
    EXPECT_EQ(pinger.Late(), 0) << "of " << pinger.Sent() << " messages sent while the data were held";
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(box); }, 10000));
    // Said once: the command is over, and no other box follows.
    ASSERT_TRUE(program.Answers());
    EXPECT_EQ(FindMessageBoxOf(pid), nullptr) << MessageBoxText(FindMessageBoxOf(pid));
    ASSERT_EQ(::WaitForSingleObject(letGo, 60000), WAIT_OBJECT_0);
    ASSERT_TRUE(program.Answers());
    EXPECT_EQ(FindMessageBoxOf(pid), nullptr) << MessageBoxText(FindMessageBoxOf(pid));
    ::CloseHandle(letGo);
  }
  EXPECT_EQ(program.Close(), 0);
}
