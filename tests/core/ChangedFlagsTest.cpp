// The two changed flags are written and read under lock #5.
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "base/SyncObjects.h"
#include "core/ChangedFlags.h"

namespace {
// Each test gets fresh sync objects and ends with both flags cleared, so a flag left set by one
// test cannot show up in the next.
class ChangedFlags : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the scope name keeps these named objects apart from those of another test
    // process running at the same time.
    std::string scope = ".flags" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override {
    // Both flags are cleared with the lock taken (second argument 1), and this happens before
    // CloseSyncObjects because clearing needs the lock.
    SetImportsChanged(0, 1);
    SetColumnsChanged(0, 1);
    GetSyncObjects().CloseSyncObjects();
  }
};
}  // namespace

TEST_F(ChangedFlags, SetAndClearEachFlagOnItsOwn) {
  EXPECT_EQ(SetColumnsChanged(1, 1), 1);
  EXPECT_EQ(IsColumnsChanged(), 1);
  EXPECT_EQ(IsImportsChanged(), 0);
  EXPECT_EQ(SetImportsChanged(1, 1), 1);
  EXPECT_EQ(SetColumnsChanged(0, 1), 1);
  EXPECT_EQ(IsColumnsChanged(), 0);
  EXPECT_EQ(IsImportsChanged(), 1);
}

TEST_F(ChangedFlags, CallerHoldingTheLockPassesZero) {
  // The test holds kLockSettings itself, so it passes 0 and SetColumnsChanged does not wait for a
  // lock its own caller already holds.
  ASSERT_EQ(AcquireLock(kLockSettings), 1);
  EXPECT_EQ(SetColumnsChanged(1, 0), 1);
  ReleaseLock(kLockSettings);
  EXPECT_EQ(IsColumnsChanged(), 1);
}

TEST_F(ChangedFlags, LockHeldElsewhereLeavesTheFlagAlone) {
  // Manual-reset events: held tells the test that the other thread owns the lock, and release lets
  // that thread give it up.
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    AcquireLock(kLockSettings);
    ::SetEvent(held);
    ::WaitForSingleObject(release, INFINITE);
    ReleaseLock(kLockSettings);
  });
  ::WaitForSingleObject(held, INFINITE);
  // The flag is still 0 after the join, so a failed wait leaves it untouched.
  EXPECT_EQ(SetColumnsChanged(1, 1), 0);  // gives up after the lock's wait
  ::SetEvent(release);
  holder.join();
  EXPECT_EQ(IsColumnsChanged(), 0);
  ::CloseHandle(held);
  ::CloseHandle(release);
}
