// A blocking piece of work on a thread of its own: the window is told by a
// posted message once it has ended, a second start waits its turn, and a
// window or task object that goes first is left alone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "base/BackgroundTask.h"
#include "tests/support/MessagePump.h"

namespace {

constexpr UINT kDone = WM_APP + 5;
std::atomic<int> g_told{0};
std::atomic<WPARAM> g_wParam{0};

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDone) {
    ++g_told;
    g_wParam = wParam;
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwBackgroundTaskTest";
    ::RegisterClassA(&wc);
    registered = true;
  }
  return ::CreateWindowExA(0, "TwBackgroundTaskTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           ::GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

TEST(BackgroundTask, RunsTheWorkOffThisThreadAndTellsTheWindow) {
  g_told = 0;
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  CBackgroundTask task;
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> workThread{0};
  auto result = std::make_shared<int>(0);
  ASSERT_TRUE(task.Start(window, kDone, 7, 0, [&, result] {
    workThread = ::GetCurrentThreadId();
    ::WaitForSingleObject(release, 10000);
    *result = 42;
  }));
  EXPECT_TRUE(task.IsRunning());
  // One at a time.
  EXPECT_FALSE(task.Start(window, kDone, 8, 0, [] {}));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(g_told.load(), 0);
  ::SetEvent(release);
  ASSERT_TRUE(PumpUntil([] { return g_told.load() == 1; }, 10000));
  EXPECT_EQ(g_wParam.load(), 7u);
  EXPECT_EQ(*result, 42);
  EXPECT_NE(workThread.load(), ::GetCurrentThreadId());
  EXPECT_FALSE(task.IsRunning());
  EXPECT_TRUE(task.Wait(0));
  // Free again for the next work.
  EXPECT_TRUE(task.Start(window, kDone, 9, 0, [] {}));
  ASSERT_TRUE(PumpUntil([] { return g_told.load() == 2; }, 10000));
  EXPECT_EQ(g_wParam.load(), 9u);
  ::DestroyWindow(window);
  ::CloseHandle(release);
}

TEST(BackgroundTask, AWindowAndTaskGoneBeforeTheEndAreLeftAlone) {
  g_told = 0;
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto state = std::make_shared<int>(0);
  std::weak_ptr<int> watch = state;
  {
    CBackgroundTask task;
    ASSERT_TRUE(task.Start(window, kDone, 1, 0, [release, state] {
      ::WaitForSingleObject(release, 10000);
      *state = 1;
    }));
  }
  state.reset();
  ::DestroyWindow(window);
  ::SetEvent(release);
  // The work ends on its own and lets its state go; nobody is told.
  EXPECT_TRUE(PumpUntil([&] { return watch.expired(); }, 10000));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(g_told.load(), 0);
  ::CloseHandle(release);
}

// The program's end waits for every work of the process, however its task
// object and window fared, and starts no new one; a work that outlasts the
// wait is counted, not cut off.
TEST(BackgroundTask, TheEndWaitsForEveryWorkAndStartsNoneAfter) {
  // The works of earlier tests are over first.
  ASSERT_EQ(CBackgroundTask::StopAll(10000), 0);
  CBackgroundTask::AllowNewWork();
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  auto ended = std::make_shared<std::atomic<int>>(0);
  auto state = std::make_shared<int>(0);
  std::weak_ptr<int> watch = state;
  auto first = std::make_unique<CBackgroundTask>();
  CBackgroundTask second;
  ASSERT_TRUE(first->Start(nullptr, 0, 0, 0, [release, ended, state] {
    ::WaitForSingleObject(release, 10000);
    ++*ended;
  }));
  ASSERT_TRUE(second.Start(nullptr, 0, 0, 0, [release, ended] {
    ::WaitForSingleObject(release, 10000);
    ++*ended;
  }));
  first.reset();
  state.reset();
  EXPECT_EQ(CBackgroundTask::RunningCount(), 2);
  // Nothing ends them within a short wait: both are counted.
  EXPECT_EQ(CBackgroundTask::StopAll(100), 2);
  EXPECT_EQ(ended->load(), 0);
  // Released (as the exit event ends a transfer), they end within the wait,
  // having let go of what they held.
  ::SetEvent(release);
  EXPECT_EQ(CBackgroundTask::StopAll(10000), 0);
  EXPECT_EQ(ended->load(), 2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(CBackgroundTask::RunningCount(), 0);
  // No work starts after the end, until work is allowed again.
  CBackgroundTask late;
  EXPECT_FALSE(late.Start(nullptr, 0, 0, 0, [ended] { ++*ended; }));
  EXPECT_FALSE(late.IsRunning());
  CBackgroundTask::AllowNewWork();
  EXPECT_TRUE(late.Start(nullptr, 0, 0, 0, [ended] { ++*ended; }));
  EXPECT_EQ(CBackgroundTask::StopAll(10000), 0);
  CBackgroundTask::AllowNewWork();
  EXPECT_EQ(ended->load(), 3);
  ::CloseHandle(release);
}
