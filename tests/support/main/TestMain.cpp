// The entry point of every test program. After the tests, the process ends
// without Windows' library detach pass: a thread that a test left behind
// (a server's connection thread, a worker stopped mid-wait) is killed at exit
// wherever it stands, and had it been inside the heap or loader lock, the
// detach pass would wait for that lock for ever and the finished program would
// never end. Static objects (the temporary data folders) are still destroyed
// first, by the normal exit path, before the hook below runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/BackgroundTask.h"
#include "base/UiThread.h"
#include "framework/Win.h"
#include "tests/support/LockOrderFailure.h"
#include "settings/TestRouting.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/main/TestWatchdog.h"

namespace {
int g_result = 1;

// Every test starts as the program does: background work may start. A test
// before it may have ended a core, whose shut-down refuses new work for the
// rest of the process.
class BackgroundWorkAllowed : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { CBackgroundTask::AllowNewWork(); }
};

// An object whose end the runtime keeps for the thread's end: its first
// use makes the runtime's key for such ends, and the deletion of that key
// is registered then, for the exit.
struct ThreadEndRegistered {
  ~ThreadEndRegistered() {}
};
thread_local ThreadEndRegistered t_threadEnd;

void EndProcessNow() {
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(g_result));
}
}  // namespace

int main(int argc, char** argv) {
  // The key for thread ends is made before the hook below, so that the hook
  // runs before the key is deleted: a test's shut-down may end a thread by
  // force while that thread ends (holding the runtime's lock of its keys),
  // and the deletion would wait for that lock for ever.
  static_cast<void>(&t_threadEnd);
  // Registered before any function-local static exists, so it runs after all
  // of them are destroyed.
  std::atexit(EndProcessNow);
  // Whichever test first touches the global settings object, it is made on
  // the process's own data folder: never in the prefix's real profile, where
  // test programs running side by side would share cookie jars and files.
  UseTestDataRoot();
  // A test program is a test start: the settings it loads may route the
  // site's traffic to its fake site.
  AllowTestRouting(true);
  // The test's main thread runs its windows and reads what the program's UI
  // thread reads: it is the UI thread of the test program.
  RegisterUiThread();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new BackgroundWorkAllowed);
  // Every test fails on a lock taken in an order base/SyncObjects.h forbids
  // and on a file written while a numbered lock is held.
  testing::UnitTest::GetInstance()->listeners().Append(MakeLockOrderListener());
  SetLockOrderHandler(&FailTestOnLockOrderBreach, true);
  testing::UnitTest::GetInstance()->listeners().Append(StartTestWatchdog());
  g_result = RUN_ALL_TESTS();
  WatchProgramEnd(g_result);
  return g_result;
}
