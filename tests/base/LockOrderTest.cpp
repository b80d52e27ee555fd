// The lock order check: each pair of locks taken one inside the other is
// allowed or reported as base/SyncObjects.h says, and the check fires (the
// control that it is on at all).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/LockOrder.h"
#include "base/SyncObjects.h"
#include "tests/support/LockOrderFailure.h"

namespace {
class LockOrderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".order" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};
}  // namespace

TEST_F(LockOrderTest, EachPairIsAllowedOrReportedAsTheOrderSays) {
  struct Case {
    int outer;
    int inner;
    bool breach;
  };
  const Case cases[] = {
      {kLockSettings, kLockData, false},         {kLockData, kLockSettings, true},
      {kLockRequestQueue, kLockData, false},     {kLockData, kLockRequestQueue, true},
      {kLockSettings, kLockRequestQueue, false}, {kLockRequestQueue, kLockSettings, true},
      {kLockData, kLockAlerts, false},           {kLockAlerts, kLockData, true},
      {kLockSettings, kLockAlerts, false},       {kLockData, kLockEventLog, false},
      {kLockAlerts, kLockEventLog, false},       {kLockEventLog, kLockData, true},
      {kLockEventLog, kLockSettings, true},      {kLockData, kLockData, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outer) + " then " + std::to_string(c.inner));
    LockOrderRecorder recorder;
    ASSERT_EQ(AcquireLock(c.outer), 1);
    ASSERT_EQ(AcquireLock(c.inner), 1);
    ReleaseLock(c.inner);
    ReleaseLock(c.outer);
    const auto breaches = recorder.Breaches();
    ASSERT_EQ(breaches.size(), c.breach ? 1u : 0u);
    if (c.breach) {
      EXPECT_EQ(breaches[0], "lock #" + std::to_string(c.inner) + " is waited for while lock #" +
                                 std::to_string(c.outer) + " is held (the order forbids it)");
    }
    EXPECT_EQ(HeldLockCount(c.outer), 0);
  }
}

// Taking again a lock the thread holds never waits, whatever it holds in
// between; the counts are per thread.
TEST_F(LockOrderTest, RetakingAHeldLockAndOtherThreadsLocksAreNoBreach) {
  LockOrderRecorder recorder;
  ASSERT_EQ(AcquireLock(kLockSettings), 1);
  ASSERT_EQ(AcquireLock(kLockData), 1);
  ASSERT_EQ(AcquireLock(kLockSettings), 1);
  ReleaseLock(kLockSettings);
  std::thread other([] {
    // This thread holds nothing: lock #5 after lock #1 elsewhere is fine.
    EXPECT_EQ(HeldLockCount(kLockData), 0);
  });
  other.join();
  ReleaseLock(kLockData);
  ReleaseLock(kLockSettings);
  EXPECT_TRUE(recorder.Breaches().empty());
}

// The control: with the program's handler the breach fails the test. The
// failure is caught here and looked at.
TEST_F(LockOrderTest, TheTestProgramsHandlerFailsTheTest) {
  const LockOrderHandler previous = GetLockOrderHandler();
  const bool previousFileWrites = GetLockOrderFileWrites();
  SetLockOrderHandler(&FailTestOnLockOrderBreach, false);
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ASSERT_EQ(AcquireLock(kLockData), 1);
    ASSERT_EQ(AcquireLock(kLockSettings), 1);
    ReleaseLock(kLockSettings);
    ReleaseLock(kLockData);
  }
  SetLockOrderHandler(previous, previousFileWrites);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                .find("lock #5 is waited for while lock #1 is held"),
            std::string::npos);
}

// A plain test installs nothing, yet a lock taken out of order and a file
// written under a numbered lock each fail it: the test program's main has
// switched both checks on for every test.
TEST_F(LockOrderTest, EveryTestFailsOnABreachWithoutInstallingAnything) {
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ASSERT_EQ(AcquireLock(kLockData), 1);
    ASSERT_EQ(AcquireLock(kLockSettings), 1);
    ReleaseLock(kLockSettings);
    CheckFileWrite("C:\\plain.txt");
    ReleaseLock(kLockData);
    // Nothing held: no breach.
    CheckFileWrite("C:\\plain.txt");
  }
  ASSERT_EQ(failures.size(), 2);
  EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                .find("lock #5 is waited for while lock #1 is held"),
            std::string::npos);
  EXPECT_NE(std::string(failures.GetTestPartResult(1).message())
                .find("C:\\plain.txt is written while lock #1 is held"),
            std::string::npos);
}

// The gate of the auction file comes before every numbered lock.
TEST_F(LockOrderTest, GateWaitedForUnderALockIsABreach) {
  LockOrderRecorder recorder;
  CheckGateWait("a test");
  EXPECT_TRUE(recorder.Breaches().empty());
  ASSERT_EQ(AcquireLock(kLockData), 1);
  CheckGateWait("a test");
  ReleaseLock(kLockData);
  ASSERT_EQ(recorder.Breaches().size(), 1u);
  EXPECT_EQ(recorder.Breaches()[0], "the auction file's gate is waited for (a test) while lock #1 is held");
}

// New lock objects forget what a thread held of the old ones.
TEST_F(LockOrderTest, NewLockObjectsStartFromNothingHeld) {
  LockOrderRecorder recorder;
  ASSERT_EQ(AcquireLock(kLockData), 1);
  EXPECT_EQ(HeldLockCount(kLockData), 1);
  std::string scope = ".order2" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  EXPECT_EQ(HeldLockCount(kLockData), 0);
  ASSERT_EQ(AcquireLock(kLockSettings), 1);
  ReleaseLock(kLockSettings);
  EXPECT_TRUE(recorder.Breaches().empty());
}
