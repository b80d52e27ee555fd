// Fixed system commands: only the listed lines run, from the system folder,
// and their output is collected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Win.h"
#include "system/ChildProcessCapture.h"
#include "system/SystemCommands.h"

namespace {
// Records each line FakeRunner is handed, in call order, so the tests can check which commands ran
// and in what sequence.
std::vector<std::string> g_ran;
// FakeRunner reports success for the first g_failFrom calls since g_ran was last cleared, and
// failure after that. With 99, every call in these tests succeeds.
int g_failFrom = 99;
int FakeRunner(const char* line, std::string& output) {
  g_ran.push_back(line);
  output = "ok";
  // Worked example with g_failFrom 1: the first call has size 1, and 1 < 2 gives 1. The second has
  // size 2, and 2 < 2 gives 0.
  return (int)g_ran.size() < g_failFrom + 1 ? 1 : 0;
}
std::string SystemFile(const char* name) {
  char folder[MAX_PATH];
  ::GetSystemDirectoryA(folder, sizeof(folder));
  return std::string(folder) + "\\" + name;
}
}  // namespace

TEST(SystemCommands, OnlyListedCommandLinesRun) {
  // Chained commands (&, CRLF, ;), a doubled space, a relative path prefix, an empty line and an
  // upper-case copy are all refused. So a line must match a listed one exactly, case included.
  const char* refused[] = {
      "cmd /c echo hi",
      "ipconfig /renew & calc",
      "ipconfig /renew\r\ncalc",
      "ipconfig  /renew",
      "..\\ipconfig /renew",
      "powercfg -setactive scheme_current; del x",
      "",
      "IPCONFIG /RENEW",
  };
  for (const char* line : refused) {
    // The "previous" value checks that a refused line clears the output instead of leaving old
    // text.
    std::string output = "previous";
    EXPECT_EQ(IsFixedSystemCommand(line), 0) << line;
    EXPECT_EQ(RunCommandCapture(line, output), 0) << line;
    EXPECT_EQ(output, "") << line;
  }
  std::string output;
  EXPECT_EQ(RunCommandCapture(nullptr, output), 0);
  for (const char* line : {"ipconfig /renew", "arp -d *", "nbtstat -R"})
    EXPECT_EQ(IsFixedSystemCommand(line), 1);
  for (const char* line : kWakeTimerCommands) EXPECT_EQ(IsFixedSystemCommand(line), 1);
}

TEST(SystemCommands, WakeTimersOnlyFromVistaOn) {
  g_ran.clear();
  g_failFrom = 99;
  EXPECT_EQ(EnableWakeTimers(0, &FakeRunner), 0);  // Windows XP
  EXPECT_TRUE(g_ran.empty());

  EXPECT_EQ(EnableWakeTimers(1, &FakeRunner), 3);  // Windows 7
  ASSERT_EQ(g_ran.size(), 3u);
  EXPECT_EQ(g_ran[0],
            "powercfg -setacvalueindex SCHEME_CURRENT SUB_SLEEP bd3b718a-0680-4d9d-8ab2-e1d2b4ac806d 1");
  EXPECT_EQ(g_ran[1],
            "powercfg -setdcvalueindex SCHEME_CURRENT SUB_SLEEP bd3b718a-0680-4d9d-8ab2-e1d2b4ac806d 1");
  EXPECT_EQ(g_ran[2], "powercfg -setactive scheme_current");

  g_ran.clear();
  g_failFrom = 1;  // only the first starts
  EXPECT_EQ(EnableWakeTimers(1, &FakeRunner), 1);
  // All three commands are still tried after a failure, and the return value counts only the ones
  // that started.
  EXPECT_EQ(g_ran.size(), 3u);
}

TEST(ChildProcessCapture, CollectsOutputOfAProgram) {
  std::string output;
  ASSERT_EQ(RunProgramCapture(SystemFile("cmd.exe").c_str(), "cmd /c echo captured-line", output), 1);
  EXPECT_NE(output.find("captured-line"), std::string::npos) << output;
}

TEST(ChildProcessCapture, MissingProgramDoesNotStart) {
  std::string output = "previous";
  // A program that cannot start returns 0 and clears the output. An empty path is refused the same
  // way.
  EXPECT_EQ(RunProgramCapture(SystemFile("no-such-tool.exe").c_str(), "no-such-tool", output), 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(RunProgramCapture("", "x", output), 0);
}
