// A test program for the test harness itself, built with every test
// program's entry point and watchdog: its test passes, and with
// TW_PLANT_END_HANG=1 in its environment the program then does not end (a
// static object whose destruction waits for ever, as one that waits for a
// thread or a window a test left behind does). WatchdogEndControl runs it
// both ways: the hang must fail its run, with the watchdog's report of the
// threads, and the run without it must pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "framework/Win.h"

namespace {
bool HangPlanted() {
  const char* text = std::getenv("TW_PLANT_END_HANG");
  return text != nullptr && std::strcmp(text, "1") == 0;
}

// Destroyed after the tests, on the way out of the program: it never
// returns.
struct WaitsForEver {
  HANDLE never = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ~WaitsForEver() { ::WaitForSingleObject(never, INFINITE); }
};
}  // namespace

TEST(EndHangProbe, PassesAndLeavesTheEndToTheEnvironment) {
  // The thing a test would leave: made inside the test, so that it is
  // destroyed with the program's other statics after the tests.
  if (HangPlanted()) {
    static WaitsForEver waits;
    EXPECT_NE(waits.never, nullptr);
  }
  EXPECT_TRUE(::GetCurrentProcessId() != 0);
}
