// Start-up marks: off without the environment value; with it, each mark is
// a line of the milliseconds since the process was created and the step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/StartupTrace.h"
#include "framework/Win.h"

TEST(StartupTrace, MarksGoToTheNamedFileWithTheirTimes) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(sizeof(temp), temp);
  const std::string file = std::string(temp) + "startup-trace-" + std::to_string(::GetCurrentProcessId());
  ::DeleteFileA(file.c_str());
  // Read once, at the first mark of the process: this test makes it.
  ::SetEnvironmentVariableA(kStartupTraceVariable, file.c_str());
  _putenv_s(kStartupTraceVariable, file.c_str());
  StartupMark("first step");
  ::Sleep(20);
  StartupMark("second step");
  StartupMark(nullptr);

  std::vector<std::pair<double, std::string>> lines;
  if (FILE* in = std::fopen(file.c_str(), "r"); in != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof(line), in) != nullptr) {
      double ms = 0;
      char step[200] = {};
      if (std::sscanf(line, "%lf %199[^\n]", &ms, step) == 2) lines.emplace_back(ms, step);
    }
    std::fclose(in);
  }
  ::DeleteFileA(file.c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, "first step");
  EXPECT_EQ(lines[1].second, "second step");
  EXPECT_GT(lines[0].first, 0.0);
  EXPECT_GE(lines[1].first - lines[0].first, 15.0);
  EXPECT_LE(lines[1].first, MillisecondsSinceProcessStart());
}
