// A test program for the test harness itself, built with every test
// program's entry point and watchdog: its test passes, and with
// TW_PLANT_END_HANG=1 in its environment the program then does not end (a
// static object whose destruction waits for ever, as one that waits for a
// thread or a window a test left behind does). WatchdogEndControl runs it
// both ways: the hang must fail its run, with the watchdog's report of the
// threads, and the run without it must pass. With TW_PLANT_END_HANG=thread-end
// a thread is left inside the runtime's end of a thread (its thread_local
// objects' destruction), holding the runtime's lock of its keys, as a thread
// ended by force there leaves it: the program must still end, and pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "framework/Win.h"

namespace {
bool Planted(const char* what) {
  const char* text = std::getenv("TW_PLANT_END_HANG");
  return text != nullptr && std::strcmp(text, what) == 0;
}

// Destroyed after the tests, on the way out of the program: it never
// returns.
struct WaitsForEver {
  HANDLE never = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ~WaitsForEver() { ::WaitForSingleObject(never, INFINITE); }
};

// A thread's own object, destroyed in the runtime's end of that thread.
struct StuckAtThreadEnd {
  ~StuckAtThreadEnd() {
    ::SetEvent(entered);
    ::WaitForSingleObject(never, INFINITE);
  }
  HANDLE entered = nullptr;
  HANDLE never = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
};
thread_local StuckAtThreadEnd t_stuck;
}  // namespace

TEST(EndHangProbe, PassesAndLeavesTheEndToTheEnvironment) {
  // The thing a test would leave: made inside the test, so that it is
  // destroyed with the program's other statics after the tests.
  if (Planted("thread-end")) {
    HANDLE entered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread([entered] { t_stuck.entered = entered; }).detach();
    ASSERT_EQ(::WaitForSingleObject(entered, 30000), WAIT_OBJECT_0) << "the thread did not reach its end";
  }
  if (Planted("1")) {
    static WaitsForEver waits;
    EXPECT_NE(waits.never, nullptr);
  }
  EXPECT_TRUE(::GetCurrentProcessId() != 0);
}
