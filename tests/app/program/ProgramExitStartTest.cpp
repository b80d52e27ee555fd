// A second start with an auction to add while the running copy is ending:
// the user chose Exit, and the exit's save waits for the auction file
// (another thread of the copy holds it, the test start's seam) and then
// asks whether to save elsewhere. The start waits while the copy ends, as
// long as that takes, and never advises ending a copy: when the exit goes
// on (Yes, saved elsewhere) the start runs in the copy's place and adds its
// auction itself, which its file then keeps; when the exit is called off
// (Cancel) it hands its auction over to the same copy and ends with 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "app/program/MainApp.h"
#include "resources/mainwindow_ids.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr char kNumber[] = "220000000301";
// The exit's save waits this long for the file at most (the gate's bound),
// and the copy's other thread holds the file longer than that, but not as
// long as a start waits for a copy that neither shows its window nor
// answers: once the start has waited that long, the file is free again.
constexpr DWORD kFileHoldMs = 20000;
constexpr char kSaveQuestion[] = "Save the auctions in another place before the program ends?";

struct Process {
  PROCESS_INFORMATION info = {};
  ~Process() {
    if (info.hProcess == nullptr) return;
    if (!Ended()) {
      if (HWND window = FindProgramWindow(info.dwProcessId); window != nullptr)
        ::PostMessageA(window, GetExternalMessage(), kExternalClose, 0);
      if (::WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) ::TerminateProcess(info.hProcess, 99);
    }
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
  }
  bool Ended() const { return ::WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; }
  int ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(info.hProcess, &code);
    return static_cast<int>(code);
  }
  bool WaitEnd(DWORD ms) const { return ::WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0; }
};

struct BoxSearch {
  DWORD processId;
  const char* words;
  HWND found;
  std::string text;
};

// A message box of the process (not its main window) whose text holds
// words (any box when words is null).
HWND FindBoxSaying(DWORD processId, const char* words, std::string* text = nullptr) {
  BoxSearch search = {processId, words, nullptr, {}};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<BoxSearch*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        char name[16] = {};
        ::GetClassNameA(window, name, sizeof(name));
        if (owner != s->processId || std::string(name) != "#32770" || !::IsWindowVisible(window) ||
            FindDescendant(window, IDC_MAIN_GRID) != nullptr)
          return TRUE;
        const std::string said = MessageBoxText(window);
        if (s->words != nullptr && said.find(s->words) == std::string::npos) return TRUE;
        s->found = window;
        s->text = said;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (text != nullptr) *text = search.text;
  return search.found;
}

// The file a running copy has open: its window's title is "<application>
// - <file>".
std::string OpenFileOf(HWND window) {
  char title[512] = {};
  ::GetWindowTextA(window, title, sizeof(title));
  const std::string text = title;
  const size_t dash = text.find(" - ");
  return dash == std::string::npos ? std::string() : text.substr(dash + 3);
}

struct ExitCase {
  const char* name;
  int answer;  // to the exit's question whether to save elsewhere
};
void PrintTo(const ExitCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgramExitStartTest : public ::testing::TestWithParam<ExitCase> {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    site.WithState([](FakeSiteState& s) { s.AddItem(kNumber, "Brass compass", 1500, s.Now() + 3600); });
    file = PrepareProgramData(site);
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 1);
  }
  void TearDown() override {
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    site.Stop();
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
};

}  // namespace

TEST_P(ProgramExitStartTest, TheStartWaitsWhileTheCopyEndsThenRunsOrHandsOver) {
  const ExitCase& c = GetParam();
  RunningProgram first;
  ASSERT_TRUE(first.Start(""));
  const DWORD firstId = first.ProcessId();
  ASSERT_EQ(ReadWholeFile(file).find(kNumber), std::string::npos);

  // Another thread of the copy holds the auction file; the user chooses
  // Exit.
  const UINT holdFile = ::RegisterWindowMessageA("Tarnwick.Test.HoldAuctionFile");
  DWORD_PTR held = 0;
  ASSERT_NE(::SendMessageTimeoutA(first.Window(), holdFile, kFileHoldMs, 0, SMTO_NORMAL, 20000, &held), 0);
  ASSERT_EQ(held, 1u);
  ::PostMessageA(first.Window(), WM_COMMAND, ID_CMD_EXIT, 0);
  // The exit has begun once later starts no longer find the copy's window.
  ASSERT_TRUE(PumpUntil([&] { return FindProgramWindow(firstId) == nullptr; }, 30000));

  const std::string trace = UseTestDataRoot() + "\\exit-start-" + c.name + ".txt";
  ::DeleteFileA(trace.c_str());
  Process second;
  ASSERT_TRUE(LaunchProgramTraced(std::string("\"<ADD_TW_ATEM><URL>") + kNumber + "</URL></ADD_TW_END>\"",
                                  trace, &second.info));
  // The exit's save gives up waiting for the file and asks.
  HWND question = nullptr;
  ASSERT_TRUE(
      PumpUntil([&] { return (question = FindBoxSaying(firstId, kSaveQuestion)) != nullptr; }, 60000));
  // The start has waited for the ending copy longer than it waits for a
  // copy that neither shows its window nor answers, and said nothing.
  const std::string waited =
      "ending; waited " + std::to_string(CMainApp::kFirstWindowWaitMs / 1000) + " s for it";
  std::string told;
  ASSERT_TRUE(PumpUntil(
      [&] {
        return ReadWholeFile(trace).find(waited) != std::string::npos || second.Ended() ||
               FindBoxSaying(second.info.dwProcessId, nullptr, &told) != nullptr;
      },
      90000))
      << "the start's marks:\n"
      << ReadWholeFile(trace);
  EXPECT_TRUE(told.empty()) << "the start said: " << told;
  EXPECT_FALSE(second.Ended());
  ASSERT_NE(ReadWholeFile(trace).find(waited), std::string::npos) << "the start's marks:\n"
                                                                  << ReadWholeFile(trace);

  ::PostMessageA(question, WM_COMMAND, c.answer, 0);
  if (c.answer == IDCANCEL) {
    // Called off: the start hands its auction to the same copy and ends.
    ASSERT_TRUE(second.WaitEnd(60000)) << ReadWholeFile(trace);
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(FindProgramWindow(second.info.dwProcessId), nullptr);
    ASSERT_FALSE(first.HasEnded());
    // The copy took it: it is in the file the copy saves at its end.
    EXPECT_EQ(first.Close(), 0);
    EXPECT_NE(ReadWholeFile(file).find(kNumber), std::string::npos);
    return;
  }

  // Saved elsewhere, the copy ends; the start runs in its place.
  const std::string elsewhere = UseTestDataRoot() + "\\ExitStartElsewhere.tw3";
  ::DeleteFileA(elsewhere.c_str());
  ASSERT_TRUE(AnswerFileDialog(firstId, "Save As", elsewhere));
  ASSERT_TRUE(PumpUntil([&] { return first.HasEnded(); }, 60000));
  HWND window = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        window = FindProgramWindow(second.info.dwProcessId);
        char clock[64] = {};
        return window != nullptr && ::GetDlgItemTextA(window, IDC_MAIN_CLOCK, clock, sizeof(clock)) > 0;
      },
      60000))
      << ReadWholeFile(trace);
  EXPECT_EQ(FindBoxSaying(second.info.dwProcessId, nullptr, &told), nullptr) << told;
  const std::string open = OpenFileOf(window);
  ASSERT_FALSE(open.empty());
  // Its own add, kept by its file once it ends.
  ::PostMessageA(window, GetExternalMessage(), kExternalClose, 0);
  ASSERT_TRUE(second.WaitEnd(60000));
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_NE(ReadWholeFile(open).find(kNumber), std::string::npos) << open;
}

INSTANTIATE_TEST_SUITE_P(Answers, ProgramExitStartTest,
                         ::testing::Values(ExitCase{"SavedElsewhere", IDYES},
                                           ExitCase{"CalledOff", IDCANCEL}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });
