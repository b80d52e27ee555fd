// The UI thread's registration and the check of the reads only it may make:
// another thread's read is reported (to the test's handler, or as one log
// line in the program, which has none) and the UI thread's is not.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/LockOrder.h"
#include "base/SyncObjects.h"
#include "base/UiThread.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/LogLines.h"

namespace {
class UiThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".ui" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  // The answer of CheckUiThreadRead(what) made on a thread of its own.
  static bool CheckOnAnotherThread(const char* what) {
    bool answer = true;
    std::thread other([&answer, what] { answer = CheckUiThreadRead(what); });
    other.join();
    return answer;
  }
};
}  // namespace

// The test program's main thread is its UI thread (TestMain registers it).
TEST_F(UiThreadTest, TheMainThreadIsTheUiThreadAndNoOtherIs) {
  EXPECT_TRUE(IsUiThread());
  bool other = true;
  std::thread([&other] { other = IsUiThread(); }).join();
  EXPECT_FALSE(other);
}

TEST_F(UiThreadTest, AnotherThreadsReadIsReportedAndTheUiThreadsIsNot) {
  const struct {
    const char* name;
    bool onUiThread;
  } cases[] = {
      {"the UI thread", true},
      {"another thread", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockOrderRecorder recorder;
    const bool answer =
        c.onUiThread ? CheckUiThreadRead("the planted list") : CheckOnAnotherThread("the planted list");
    EXPECT_EQ(answer, c.onUiThread);
    const auto breaches = recorder.Breaches();
    ASSERT_EQ(breaches.size(), c.onUiThread ? 0u : 1u);
    if (!c.onUiThread) {
      EXPECT_EQ(breaches[0].rfind("the planted list is read on thread ", 0), 0u) << breaches[0];
      EXPECT_NE(breaches[0].find("not on the UI thread"), std::string::npos) << breaches[0];
    }
  }
}

// The program sets no handler: the first breach of each read is one line of
// the event log, a later one of the same read none, and the UI thread's
// read none.
TEST_F(UiThreadTest, WithoutAHandlerTheFirstBreachOfEachReadIsOneLogLine) {
  const LockOrderHandler handler = GetLockOrderHandler();
  const bool fileWrites = GetLockOrderFileWrites();
  SetLockOrderHandler(nullptr, false);
  const char* what = "the log-line list";
  const char* other = "the other log-line list";
  const int before = LogLinesWith(what);
  ASSERT_GE(before, 0);
  EXPECT_TRUE(CheckUiThreadRead(what));
  const int afterUi = LogLinesWith(what);
  EXPECT_FALSE(CheckOnAnotherThread(what));
  const int afterFirst = LogLinesWith(what);
  EXPECT_FALSE(CheckOnAnotherThread(what));
  const int afterSecond = LogLinesWith(what);
  EXPECT_FALSE(CheckOnAnotherThread(other));
  const int afterOther = LogLinesWith(other);
  SetLockOrderHandler(handler, fileWrites);
  EXPECT_EQ(afterUi, before) << LogTextsWith(what);
  EXPECT_EQ(afterFirst, before + 1) << LogTextsWith(what);
  EXPECT_EQ(afterSecond, before + 1) << LogTextsWith(what);
  EXPECT_EQ(afterOther, 1) << LogTextsWith(other);
}
