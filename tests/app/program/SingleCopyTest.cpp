// Two starts of the real program at the same moment on one data folder:
// one copy runs its core, the other hands over and ends, and the snipe in
// the auction file is bid once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/program/MainApp.h"
#include "app/program/SingleCopy.h"
#include "resources/mainwindow_ids.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

struct Started {
  PROCESS_INFORMATION process = {};
  bool Ended() const { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }
  int ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
  }
  HWND Window() const { return FindProgramWindow(process.dwProcessId); }
  // Closes the copy the way the harness does; killed when it does not end.
  void End() {
    if (process.hProcess == nullptr) return;
    if (!Ended()) {
      if (HWND window = Window(); window != nullptr)
        ::PostMessageA(window, GetExternalMessage(), kExternalClose, 0);
      if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 99);
        ::WaitForSingleObject(process.hProcess, 5000);
      }
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = {};
  }
};

// A start that cannot hand over: it shows a message (while whatever holds
// it stays held, at most a minute is waited), whose text holds words; once
// the message is answered, as the user does with its OK button, the start
// ends with exit code 1.
void ExpectToldThenEnded(Started& start, const char* words) {
  const DWORD begin = ::GetTickCount();
  HWND box = nullptr;
  while (::GetTickCount() - begin < 60000 && (box = FindMessageBoxOf(start.process.dwProcessId)) == nullptr &&
         !start.Ended())
    ::Sleep(100);
  std::printf("The start showed its message after %lu ms\n",
              static_cast<unsigned long>(::GetTickCount() - begin));
  ASSERT_NE(box, nullptr) << (start.Ended() ? "ended without a message" : "no message");
  const std::string text = MessageBoxText(box);
  EXPECT_NE(text.find(words), std::string::npos) << text;
  EXPECT_FALSE(start.Ended());
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(::WaitForSingleObject(start.process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(start.ExitCode(), 1);
}

}  // namespace

TEST(SingleCopyName, OnePerUserAndDataFolder) {
  EXPECT_EQ(SingleCopyName("Ann", ""), SingleCopyName("ann", ""));
  EXPECT_NE(SingleCopyName("ann", ""), SingleCopyName("bob", ""));
  EXPECT_EQ(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", "c:\\data\\one"));
  EXPECT_NE(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", "C:\\Data\\Two"));
  EXPECT_NE(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", ""));
  EXPECT_EQ(SingleCopyName("ann", "").find('\\'), std::string::npos);
}

TEST(SingleCopyMutex, TheSecondTakerWaitsForTheFirstsWindowOrTakesOver) {
  const std::string name = SingleCopyName("single-copy-test", std::to_string(::GetCurrentProcessId()));
  // The first copy on a thread of its own: a mutex belongs to its thread.
  std::atomic<int> firstTook{-1};
  std::atomic<bool> endFirst{false};
  std::thread first([&] {
    CSingleCopy copy;
    firstTook = copy.Take(name) ? 1 : 0;
    while (!endFirst) ::Sleep(20);
  });
  while (firstTook.load() < 0) ::Sleep(10);
  ASSERT_EQ(firstTook.load(), 1);
  CSingleCopy second;
  EXPECT_FALSE(second.Take(name));
  // No window of the first copy carries the property: the wait runs out.
  const ATOM atom = ::GlobalAddAtomA("Tarnwick.SingleCopyTest");
  EXPECT_EQ(second.WaitForFirstWindow(atom, 500), nullptr);
  EXPECT_FALSE(second.Held());
  // A window of the first copy's process with the property is found.
  HWND window =
      ::CreateWindowExA(0, "STATIC", "first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ::SetPropA(window, MAKEINTATOM(atom), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(second.WaitForFirstWindow(atom, 5000), window);
  EXPECT_FALSE(second.Held());
  ::RemovePropA(window, MAKEINTATOM(atom));
  ::DestroyWindow(window);
  // The first copy ends: the waiting start becomes the first.
  endFirst = true;
  first.join();
  EXPECT_EQ(second.WaitForFirstWindow(atom, 5000), nullptr);
  EXPECT_TRUE(second.Held());
  ::GlobalDeleteAtom(atom);
}

TEST(SingleCopyMutex, AHolderThatIsNoCopyOfTheProgramIsToldApart) {
  const std::string name = SingleCopyName("foreign-holder-test", std::to_string(::GetCurrentProcessId()));
  // Another program holds the name: it publishes no process id.
  HANDLE foreign = ::CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(foreign, nullptr);
  std::atomic<bool> took{true};
  std::atomic<bool> isForeign{false};
  std::thread later([&] {
    CSingleCopy copy;
    took = copy.Take(name);
    const ATOM atom = ::GlobalAddAtomA("Tarnwick.SingleCopyTest");
    EXPECT_EQ(copy.WaitForFirstWindow(atom, 60000), nullptr);
    ::GlobalDeleteAtom(atom);
    EXPECT_FALSE(copy.Held());
    isForeign = copy.HolderIsForeign();
  });
  later.join();
  ::ReleaseMutex(foreign);
  ::CloseHandle(foreign);
  EXPECT_FALSE(took.load());
  EXPECT_TRUE(isForeign.load());
}

namespace {
// What the copy that holds the name shows a later start while it neither
// carries its property nor gives the name back.
struct HolderCase {
  const char* name;
  bool ending;   // it says it is ending
  bool answers;  // its main window answers
  bool waitsOn;  // the start waits on past its bound, until the copy ends
};
void PrintTo(const HolderCase& c, std::ostream* out) {
  *out << c.name;
}
class SingleCopyWaitTest : public ::testing::TestWithParam<HolderCase> {};
}  // namespace

// A start gives up on the copy that holds the name only when that copy has
// neither shown its window nor answered for the start's bound; an ending
// copy is waited for as long as it answers, and even silent for longer than
// the bound (its own waits of the end). The copy ends 4 s into the start's
// wait, whose bound is half a second: a start that waits on takes the name
// over then.
TEST_P(SingleCopyWaitTest, GivesUpOnlyOnACopyThatNeitherEndsNorAnswers) {
  const HolderCase& c = GetParam();
  const std::string name =
      SingleCopyName(std::string("wait-test-") + c.name, std::to_string(::GetCurrentProcessId()));
  constexpr DWORD kBoundMs = 500;
  constexpr DWORD kHolderEndsAfterMs = 4000;
  std::atomic<bool> ready{false};
  std::atomic<DWORD> waitStart{0};
  std::thread holder([&] {
    CSingleCopy copy;
    const bool took = copy.Take(name);
    HWND window =
        ::CreateWindowExA(0, "STATIC", "holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    copy.PublishWindow(window);
    copy.PublishEnding(c.ending);
    ready = took && window != nullptr;
    while (waitStart.load() == 0 || ::GetTickCount() - waitStart.load() < kHolderEndsAfterMs) {
      if (c.answers) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      } else {
        ::Sleep(10);
      }
    }
    copy.Release();
    ::DestroyWindow(window);
  });
  while (!ready.load()) ::Sleep(10);
  CSingleCopy start;
  EXPECT_FALSE(start.Take(name));
  const ATOM atom = ::GlobalAddAtomA("Tarnwick.SingleCopyWaitTest");
  waitStart = ::GetTickCount();
  EXPECT_EQ(start.WaitForFirstWindow(atom, kBoundMs), nullptr);
  const DWORD waited = ::GetTickCount() - waitStart.load();
  EXPECT_EQ(start.Held(), c.waitsOn) << "after " << waited << " ms";
  if (!c.waitsOn) {
    EXPECT_EQ(start.HolderWasEnding(), c.ending);
  }
  holder.join();
  ::GlobalDeleteAtom(atom);
}

INSTANTIATE_TEST_SUITE_P(Holders, SingleCopyWaitTest,
                         ::testing::Values(HolderCase{"EndingAndAnswering", true, true, true},
                                           HolderCase{"StartingAndAnswering", false, true, true},
                                           HolderCase{"EndingAndSilentForAWhile", true, false, true},
                                           HolderCase{"NeitherEndingNorAnswering", false, false, false}),
                         [](const ::testing::TestParamInfo<HolderCase>& info) { return info.param.name; });

namespace {
struct JudgeCase {
  const char* name;
  bool record;
  bool sent;
  DWORD_PTR answer;
  bool copyEnding;
  CMainApp::HandOver outcome;
};
void PrintTo(const JudgeCase& c, std::ostream* out) {
  *out << c.name;
}
class HandOverJudgeTest : public ::testing::TestWithParam<JudgeCase> {};
}  // namespace

// A record the running copy took is taken, even when the copy is seen
// ending right after (it adds it before its last save): the start never
// runs with it a second time. One the copy refused, or could not be given
// while the copy ends, goes to the copy after it.
TEST_P(HandOverJudgeTest, ATakenRecordIsNeverHandedOverAgain) {
  const JudgeCase& c = GetParam();
  EXPECT_EQ(CMainApp::JudgeHandOver(c.record, c.sent, c.answer, c.copyEnding), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HandOverJudgeTest,
    ::testing::Values(
        JudgeCase{"TakenByARunningCopy", true, true, 1, false, CMainApp::HandOver::kDone},
        JudgeCase{"TakenThenTheCopyBeganItsEnd", true, true, 1, true, CMainApp::HandOver::kDone},
        JudgeCase{"RefusedByAnEndingCopy", true, true, 0, true, CMainApp::HandOver::kCopyEnding},
        JudgeCase{"RefusedAsTheCopyBeganItsEnd", true, true, 0, false, CMainApp::HandOver::kCopyEnding},
        JudgeCase{"NotAnsweredWhileTheCopyEnds", true, false, 0, true, CMainApp::HandOver::kCopyEnding},
        JudgeCase{"NotAnsweredByARunningCopy", true, false, 0, false, CMainApp::HandOver::kNotDone},
        JudgeCase{"NothingToHandAnswered", false, true, 0, false, CMainApp::HandOver::kDone},
        JudgeCase{"NothingToHandTheCopyEnds", false, true, 0, true, CMainApp::HandOver::kCopyEnding},
        JudgeCase{"NothingToHandNoAnswer", false, false, 0, false, CMainApp::HandOver::kNotDone}),
    [](const ::testing::TestParamInfo<JudgeCase>& info) { return info.param.name; });

// The first copy's window thread held (suspended, as a hung copy is): a
// later start with an auction must not wait for it. It says so in a message
// and ends once the message is answered.
TEST(SingleCopyProgram, AHeldFirstCopyGivesTheNextStartAMessageNotAWait) {
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  RegisterAllFlows(site);
  PrepareProgramData(site);
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
  RunningProgram first;
  ASSERT_TRUE(first.Start(""));
  ASSERT_NE(::SuspendThread(first.WindowThread()), static_cast<DWORD>(-1));

  Started second;
  ASSERT_TRUE(LaunchProgram("\"<ADD_TW_ATEM><URL>220000000081</URL></ADD_TW_END>\"", &second.process));
  // The first copy stays held for as long as this waits: a start that waits
  // on its window never shows a message.
  ExpectToldThenEnded(second, "does not answer");

  // Let go, the first copy runs on and ends as usual.
  ::ResumeThread(first.WindowThread());
  second.End();
  EXPECT_EQ(first.Close(), 0);
  site.Stop();
}

// Another process of the user holds the single-copy name: a start says so
// instead of ending without a word.
TEST(SingleCopyProgram, AForeignHolderOfTheNameGivesAMessage) {
  ProgramDataScope keepSettings;
  char user[256] = {};
  DWORD size = sizeof(user);
  ASSERT_TRUE(::GetUserNameA(user, &size));
  const std::string name = SingleCopyName(user, UseTestDataRoot());
  HANDLE foreign = ::CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(foreign, nullptr);
  ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  Started start;
  ASSERT_TRUE(LaunchProgram("", &start.process));
  ExpectToldThenEnded(start, "another program holds");
  EXPECT_EQ(start.Window(), nullptr);
  start.End();
  ::ReleaseMutex(foreign);
  ::CloseHandle(foreign);
}

TEST(SingleCopyProgram, TwoStartsAtOnceRunOneCoreAndBidOnce) {
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  RegisterAllFlowsWithBids(site);
  const char* number = "220000000071";
  const std::time_t end = site.WithState([&](FakeSiteState& s) {
    s.AddAccount("sniper", "hunter2");
    FakeItem& item = s.AddItem(number, "Sea chest", 1000, s.Now() + 80);
    item.fields["competing"] = "2000";
    return item.endTime;
  });
  PrepareProgramData(site, true, [&] { AddSnipe(number, 5000, 5); });
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);

  Started copies[2];
  ASSERT_TRUE(LaunchProgram("", &copies[0].process));
  ASSERT_TRUE(LaunchProgram("", &copies[1].process));

  // One copy comes up; the other ends, having handed over. Never both
  // windows at once.
  bool bothWindows = false;
  int running = -1;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 90000) {
    const HWND a = copies[0].Window(), b = copies[1].Window();
    if (a != nullptr && b != nullptr) bothWindows = true;
    if (a != nullptr && copies[1].Ended()) running = 0;
    if (b != nullptr && copies[0].Ended()) running = 1;
    if (running >= 0) break;
    ::Sleep(100);
  }
  ASSERT_GE(running, 0) << "ended: " << copies[0].Ended() << " " << copies[1].Ended();
  EXPECT_FALSE(bothWindows);
  EXPECT_EQ(copies[1 - running].ExitCode(), 0);

  // The snipe goes in once, by the one core.
  const long long left = end - site.WithState([](FakeSiteState& s) { return s.Now(); });
  const DWORD waitMs = static_cast<DWORD>((left > 0 ? left : 0) + 20) * 1000;
  const DWORD waited = ::GetTickCount();
  while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - waited < waitMs) {
    // A second core would show as a second window now.
    if (copies[1 - running].Window() != nullptr) bothWindows = true;
    ::Sleep(200);
  }
  ::Sleep(5000);
  EXPECT_FALSE(copies[running].Ended());
  copies[0].End();
  copies[1].End();
  EXPECT_FALSE(bothWindows);
  EXPECT_EQ(CountKind(site.Requests(), number, "confirm"), 1);
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
  site.Stop();
}

namespace {
// Keeps every core of the machine busy while it lives: a spinning thread per
// processor, at the priority the program's own threads run at.
class CoreLoad {
public:
  CoreLoad() {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    for (DWORD i = 0; i < info.dwNumberOfProcessors; ++i)
      m_threads.emplace_back([this] {
        while (!m_stop.load(std::memory_order_relaxed)) {}
      });
  }
  ~CoreLoad() {
    m_stop = true;
    for (std::thread& t : m_threads) t.join();
  }
  CoreLoad(const CoreLoad&) = delete;
  CoreLoad& operator=(const CoreLoad&) = delete;

private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

std::string TraceFileOf(int round, int start) {
  char folder[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "tarnwick-two-starts-" + std::to_string(::GetCurrentProcessId()) + "-" +
         std::to_string(round) + "-" + std::to_string(start) + ".txt";
}
}  // namespace

// Two starts at the same moment on a machine whose every core is busy, with
// nothing running before, and while the copy that ran before is ending (its
// end held in the window's destruction by the program's test seam, as a
// busy machine makes it long): within a minute exactly one copy runs, with
// its window, the other has handed over and ended with 0, and the copy
// before has ended. When a round fails it says what each start did and how
// far its start-up got.
TEST(SingleCopyProgram, TwoStartsAtOnceOnABusyMachineLeaveOneCopyWithItsWindow) {
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  RegisterAllFlows(site);
  PrepareProgramData(site);
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
  struct Round {
    const char* name;
    DWORD lastCopyEndMs;  // 0: no copy runs before the starts
  };
  const Round rounds[] = {
      {"nothing running before", 0},
      {"the last copy ending", 6000},
      {"the last copy ending for longer than a hand-over waits", 12000},
  };
  const UINT holdEnd = ::RegisterWindowMessageA("Tarnwick.Test.HoldEnd");
  for (int round = 0; round < static_cast<int>(std::size(rounds)); ++round) {
    const Round& r = rounds[round];
    SCOPED_TRACE(r.name);
    RunningProgram last;
    if (r.lastCopyEndMs != 0) {
      ASSERT_TRUE(last.Start(""));
      DWORD_PTR taken = 0;
      ASSERT_NE(::SendMessageTimeoutA(last.Window(), holdEnd, r.lastCopyEndMs, 0, SMTO_NORMAL, 10000, &taken),
                0);
      ASSERT_EQ(taken, 1u);
      // The close is taken once the window is hidden: its end has begun.
      ::PostMessageA(last.Window(), GetExternalMessage(), kExternalClose, 0);
      const DWORD asked = ::GetTickCount();
      while (::IsWindowVisible(last.Window()) && ::GetTickCount() - asked < 30000) ::Sleep(20);
      ASSERT_FALSE(::IsWindowVisible(last.Window()));
    }
    Started copies[2];
    std::string traces[2] = {TraceFileOf(round, 0), TraceFileOf(round, 1)};
    DWORD endedAt[2] = {0, 0}, windowAt[2] = {0, 0};
    std::string boxes[2];
    int running = -1;
    DWORD began = 0;
    {
      CoreLoad load;
      began = ::GetTickCount();
      ASSERT_TRUE(LaunchProgramTraced("", traces[0], &copies[0].process));
      ASSERT_TRUE(LaunchProgramTraced("", traces[1], &copies[1].process));
      while (::GetTickCount() - began < 60000) {
        const DWORD now = ::GetTickCount() - began;
        for (int i = 0; i < 2; ++i) {
          if (endedAt[i] == 0 && copies[i].Ended()) endedAt[i] = now;
          if (windowAt[i] == 0 && copies[i].Window() != nullptr) windowAt[i] = now;
          // The main window, visible before it is found as the running copy's,
          // is no message.
          if (HWND box = FindMessageBoxOf(copies[i].process.dwProcessId);
              box != nullptr && boxes[i].empty() && copies[i].Window() == nullptr &&
              FindDescendant(box, IDC_MAIN_GRID) == nullptr)
            boxes[i] = MessageBoxText(box);
        }
        for (int i = 0; i < 2; ++i)
          if (copies[i].Window() != nullptr && ::IsWindowVisible(copies[i].Window()) &&
              copies[1 - i].Ended() && last.HasEnded())
            running = i;
        if (running >= 0) break;
        ::Sleep(100);
      }
    }
    std::string report;
    for (int i = 0; i < 2; ++i) {
      report += "start " + std::to_string(i + 1) + ": ";
      if (endedAt[i] == 0 && copies[i].Ended()) endedAt[i] = ::GetTickCount() - began;
      report += endedAt[i] != 0 ? "ended after " + std::to_string(endedAt[i]) + " ms with " +
                                      std::to_string(copies[i].ExitCode())
                                : std::string("running");
      report += windowAt[i] != 0 ? ", window after " + std::to_string(windowAt[i]) + " ms" : ", no window";
      if (!boxes[i].empty()) report += ", message: " + boxes[i];
      report += "\nits start-up marks:\n" + ReadWholeFile(traces[i]) + "\n";
    }
    report += std::string("the copy before: ") + (last.HasEnded() ? "ended" : "running") + "\n";
    std::printf("%s, after %lu ms:\n%s", r.name, static_cast<unsigned long>(::GetTickCount() - began),
                report.c_str());
    EXPECT_GE(running, 0) << report;
    if (running >= 0) {
      EXPECT_EQ(copies[1 - running].ExitCode(), 0) << report;
    }
    // A start that gave up is answered as the user does, so that it ends.
    for (Started& copy : copies)
      if (HWND box = FindMessageBoxOf(copy.process.dwProcessId); box != nullptr && copy.Window() == nullptr)
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    copies[0].End();
    copies[1].End();
    for (const std::string& trace : traces) ::DeleteFileA(trace.c_str());
  }
  site.Stop();
}
