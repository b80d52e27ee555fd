// A captured child gets the pipe of its output and nothing else of ours: a
// file that another thread of the program has open with an inheritable
// handle is not held open by the child. The test program runs itself as
// the child, which looks for the file's handle and says what it found.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/Win.h"
#include "system/ChildProcessCapture.h"

namespace {

constexpr char kProbeVariable[] = "TARNWICK_INHERIT_PROBE";

// "<handle> <file index high> <file index low>" of an open file.
std::string Describe(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(file, &info)) return "";
  char text[96];
  std::snprintf(text, sizeof(text), "%llu %lu %lu",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(file)), info.nFileIndexHigh,
                info.nFileIndexLow);
  return text;
}

std::string OwnPath() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, sizeof(path));
  return path;
}

}  // namespace

// Runs only as the child of the test below: reports whether the handle it
// was told of names the same file here.
TEST(ChildProcessInheritProbe, ReportsWhetherTheFileHandleCameAlong) {
  const char* probe = std::getenv(kProbeVariable);
  if (probe == nullptr || *probe == '\0') GTEST_SKIP() << "run as the child of the inheritance test";
  unsigned long long handle = 0;
  unsigned long high = 0, low = 0;
  ASSERT_EQ(std::sscanf(probe, "%llu %lu %lu", &handle, &high, &low), 3);
  const std::string here = Describe(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle)));
  std::printf("probe: %s\n", here == probe ? "inherited" : "not inherited");
  std::fflush(stdout);
}

TEST(ChildProcessCapture, TheChildDoesNotInheritOtherHandles) {
  char temp[MAX_PATH] = {};
  ::GetTempPathA(sizeof(temp), temp);
  const std::string path =
      std::string(temp) + "tw-inherit-" + std::to_string(::GetCurrentProcessId()) + ".txt";
  SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string described = Describe(file);
  ASSERT_FALSE(described.empty());
  ::SetEnvironmentVariableA(kProbeVariable, described.c_str());
  std::string output;
  const std::string self = OwnPath();
  const std::string line = "\"" + self + "\" --gtest_filter=ChildProcessInheritProbe.*";
  const int started = RunProgramCapture(self.c_str(), line.c_str(), output);
  ::SetEnvironmentVariableA(kProbeVariable, nullptr);
  ::CloseHandle(file);
  ::DeleteFileA(path.c_str());
  ASSERT_EQ(started, 1);
  ASSERT_NE(output.find("probe: "), std::string::npos) << output;
  EXPECT_NE(output.find("probe: not inherited"), std::string::npos) << output;
}
