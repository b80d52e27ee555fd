// The wake-timer commands run beside the main window's start: Start returns
// before the work ends, Finish waits for it with a bound, and a run left
// behind at the end neither blocks nor touches its owner again.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "framework/Win.h"
#include "system/WakeTimersRun.h"

namespace {

// Work that holds until the test lets it go, then answers a count.
struct HeldWork {
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> thread{0};
  ~HeldWork() { ::CloseHandle(release); }
  std::function<int()> Work(int answer) {
    return [this, answer] {
      thread.store(::GetCurrentThreadId());
      ::WaitForSingleObject(release, 30000);
      return answer;
    };
  }
};

}  // namespace

TEST(WakeTimersRun, StartReturnsBeforeTheWorkEndsAndFinishGivesItsCount) {
  struct Case {
    int answer;
  } cases[] = {{0}, {1}, {3}};
  for (const Case& c : cases) {
    HeldWork held;
    CWakeTimersRun run;
    const DWORD before = ::GetTickCount();
    ASSERT_TRUE(run.Start(held.Work(c.answer)));
    EXPECT_TRUE(run.IsRunning());
    EXPECT_EQ(run.Finish(0), -1) << "the work is still held";
    EXPECT_LT(::GetTickCount() - before, 5000u);
    // Finish(0) left the thread to itself; release it and read the result.
    ::SetEvent(held.release);
    for (int i = 0; i < 500 && run.Finish(0) == -1; ++i) ::Sleep(10);
    EXPECT_EQ(run.Finish(0), c.answer);
    EXPECT_NE(held.thread.load(), ::GetCurrentThreadId()) << "ran on its own thread";
  }
}

TEST(WakeTimersRun, FinishWaitsForTheWork) {
  HeldWork held;
  CWakeTimersRun run;
  ASSERT_TRUE(run.Start(held.Work(3)));
  std::thread releaser([&] {
    ::Sleep(100);
    ::SetEvent(held.release);
  });
  EXPECT_EQ(run.Finish(CWakeTimersRun::kExitWaitMs), 3);
  EXPECT_FALSE(run.IsRunning());
  releaser.join();
}

TEST(WakeTimersRun, RunsOnlyOnce) {
  std::atomic<int> calls{0};
  CWakeTimersRun run;
  ASSERT_TRUE(run.Start([&] { return ++calls; }));
  EXPECT_FALSE(run.Start([&] { return ++calls; }));
  EXPECT_EQ(run.Finish(CWakeTimersRun::kExitWaitMs), 1);
  EXPECT_EQ(calls.load(), 1);
}

TEST(WakeTimersRun, ARunLeftBehindDoesNotHoldItsOwnersEnd) {
  HeldWork held;
  {
    auto run = std::make_unique<CWakeTimersRun>();
    ASSERT_TRUE(run->Start(held.Work(2)));
    EXPECT_EQ(run->Finish(50), -1);
    const DWORD before = ::GetTickCount();
    run.reset();  // already waited once: the owner's end does not wait again
    EXPECT_LT(::GetTickCount() - before, 2000u);
  }
  // The thread ends later on memory of its own.
  ::SetEvent(held.release);
  ::Sleep(100);
}

TEST(WakeTimersRun, WithoutStartThereIsNothingToWaitFor) {
  CWakeTimersRun run;
  EXPECT_FALSE(run.IsRunning());
  EXPECT_EQ(run.Finish(0), 0);
}
