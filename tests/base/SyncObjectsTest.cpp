// The numbered locks, the semaphores and the exit events.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/SyncObjects.h"
#include "tests/support/LogLines.h"
#include "tests/support/HeldLock.h"

namespace {
// Each test process gets objects of its own, so tests running side by side
// do not share the named objects.
class SyncObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".test" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }
};

}  // namespace

TEST_F(SyncObjectsTest, LocksAreRecursiveForTheirThread) {
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(AcquireLock(n), 1) << n;
    EXPECT_EQ(AcquireLock(n), 1) << n;
    EXPECT_EQ(ReleaseLock(n), 1) << n;
    EXPECT_EQ(ReleaseLock(n), 1) << n;
  }
  EXPECT_EQ(ReleaseLock(1), 0);  // not held
}

// Nested takes are counted by the thread itself: the lock stays held, for
// every other thread, until the outermost release, and a lock held across
// the objects' re-creation counts for nothing in the new objects.
TEST_F(SyncObjectsTest, NestedTakesHoldTheLockUntilTheOutermostRelease) {
  ASSERT_EQ(AcquireLock(kLockRequestQueue), 1);
  ASSERT_EQ(AcquireLock(kLockRequestQueue), 1);
  ASSERT_EQ(AcquireLock(kLockRequestQueue), 1);
  std::atomic<int> taken{-1};
  std::thread other([&] {
    taken = AcquireLock(kLockRequestQueue);
    if (taken == 1) ReleaseLock(kLockRequestQueue);
  });
  EXPECT_EQ(ReleaseLock(kLockRequestQueue), 1);
  EXPECT_EQ(ReleaseLock(kLockRequestQueue), 1);
  ::Sleep(300);
  EXPECT_EQ(taken.load(), -1);  // still waiting
  EXPECT_EQ(ReleaseLock(kLockRequestQueue), 1);
  other.join();
  EXPECT_EQ(taken.load(), 1);
  EXPECT_EQ(ReleaseLock(kLockRequestQueue), 0);  // no longer held

  ASSERT_EQ(AcquireLock(kLockData), 1);
  std::string scope = ".again" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  EXPECT_EQ(ReleaseLock(kLockData), 0);  // the new lock #1 was never taken
  HeldLock holder(kLockData);
  EXPECT_TRUE(holder.Held());
}

TEST_F(SyncObjectsTest, OtherNumbersSelectTheDataLock) {
  EXPECT_EQ(AcquireLock(7), 1);
  EXPECT_EQ(ReleaseLock(1), 1);  // lock 7 was lock #1
  EXPECT_EQ(AcquireLock(0), 1);
  EXPECT_EQ(ReleaseLock(1), 1);
}

TEST_F(SyncObjectsTest, LockHeldElsewhereGivesUpAfterFiveSeconds) {
  HeldLock holder(kLockEventLog);
  ASSERT_TRUE(holder.Held());
  DWORD start = ::GetTickCount();
  EXPECT_EQ(AcquireLock(kLockEventLog), 0);
  DWORD waited = ::GetTickCount() - start;
  EXPECT_GE(waited, 4900u);
  EXPECT_LT(waited, 8000u);
  EXPECT_EQ(AcquireLock(kLockData), 1);  // other locks are unaffected
  ReleaseLock(kLockData);
  holder.Release();
  EXPECT_EQ(AcquireLock(kLockEventLog), 1);
  ReleaseLock(kLockEventLog);
}

TEST_F(SyncObjectsTest, AWaitThatGivesUpIsOneLineOfTheLog) {
  struct Case {
    int lock;
    const char* said;  // null: nothing is written
  } cases[] = {
      {kLockData, "Lock #1 (data) was not had within 5000 ms"},
      {kLockSettings, "Lock #5 (settings) was not had within 5000 ms"},
      {kLockEventLog, nullptr},  // the log's own lock: the log cannot say it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    const int before = LogLinesWith("was not had within");
    const int saidBefore = c.said != nullptr ? LogLinesWith(c.said) : 0;
    HeldLock holder(c.lock);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(AcquireLock(c.lock), 0);
    holder.Release();
    if (c.said != nullptr) {
      EXPECT_EQ(LogLinesWith(c.said), saidBefore + 1) << LogTextsWith("was not had");
      EXPECT_EQ(LogLinesWith("was not had within"), before + 1);
    } else {
      EXPECT_EQ(LogLinesWith("was not had within"), before);
    }
  }
  // A lock left by a thread that ended holding it answers at once: no wait
  // gave up, nothing is written.
  const int before = LogLinesWith("was not had within");
  std::thread([] { AcquireLock(kLockAlerts); }).join();
  EXPECT_EQ(AcquireLock(kLockAlerts), 0);
  EXPECT_EQ(LogLinesWith("was not had within"), before);
}

TEST_F(SyncObjectsTest, AbandonedLockIsNotLeftHeld) {
  std::thread([] { AcquireLock(kLockSettings); }).join();  // ends holding it
  EXPECT_EQ(AcquireLock(kLockSettings), 0);                // abandoned: not obtained
  std::atomic<int> otherThread{-1};
  std::thread([&] {
    otherThread = AcquireLock(kLockSettings);
    if (otherThread == 1) ReleaseLock(kLockSettings);
  }).join();
  EXPECT_EQ(otherThread, 1);
}

TEST_F(SyncObjectsTest, ProgramExitEvent) {
  EXPECT_EQ(WaitForProgramExit(0), 0);
  SignalProgramExit();
  EXPECT_EQ(WaitForProgramExit(0), 1);
  ClearProgramExit();
  EXPECT_EQ(WaitForProgramExit(0), 0);
}

TEST_F(SyncObjectsTest, ProcessExitEvent) {
  EXPECT_EQ(WaitForProcessExit(0), 0);
  SignalProcessExit();
  EXPECT_EQ(WaitForProcessExit(0), 1);
  EXPECT_NE(GetSyncObjects().GetProcessExitEvent(), nullptr);
  ClearProcessExit();
  EXPECT_EQ(WaitForProcessExit(0), 0);
}

TEST_F(SyncObjectsTest, RequestSignalsWakeWorkersAndTheBidThread) {
  CSyncObjects& sync = GetSyncObjects();
  SignalRequestQueued(0);
  EXPECT_EQ(sync.WaitForRequest(1, 0), kWaitTimedOut);  // not for the bid thread
  EXPECT_EQ(sync.WaitForRequest(0, 0), kWaitSignalled);
  EXPECT_EQ(sync.WaitForRequest(0, 0), kWaitTimedOut);  // one release, one waiter

  SignalRequestQueued(1);  // a bid-class request wakes either kind
  EXPECT_EQ(sync.WaitForRequest(1, 0), kWaitSignalled);
  EXPECT_EQ(sync.WaitForRequest(0, 0), kWaitSignalled);

  SignalAlertQueued();
  EXPECT_EQ(sync.WaitForAlert(0), kWaitSignalled);
  EXPECT_EQ(sync.WaitForAlert(0), kWaitTimedOut);
}

// A worker takes one request per wake-up, so a counted release must give
// exactly one wake-up per request it stands for, of the bid thread too when
// it says so.
TEST_F(SyncObjectsTest, ACountedReleaseWakesOneWaitPerRequest) {
  CSyncObjects& sync = GetSyncObjects();
  auto drain = [&sync](int bid) {
    int n = 0;
    while (sync.WaitForRequest(bid, 0) == kWaitSignalled) ++n;
    return n;
  };
  struct Case {
    int bidClass, count, requestWaits, bidWaits;
  };
  const Case cases[] = {{0, 1, 1, 0}, {0, 50, 50, 0}, {1, 3, 3, 3}, {0, 0, 0, 0}, {1, -4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bidClass << " x" << c.count);
    SignalRequestQueued(c.bidClass, c.count);
    EXPECT_EQ(drain(1), c.bidWaits);
    EXPECT_EQ(drain(0), c.requestWaits);
  }

  // What a hold owes, released at once and emptied.
  QueueWakeups owed;
  owed.requests = 7;
  owed.bidRequests = 2;
  SignalQueueWakeups(&owed);
  EXPECT_EQ(owed.requests, 0);
  EXPECT_EQ(owed.bidRequests, 0);
  EXPECT_EQ(drain(1), 2);
  EXPECT_EQ(drain(0), 7);
  SignalQueueWakeups(&owed);  // nothing owed: nothing released
  EXPECT_EQ(drain(0), 0);
}

// A release that does not fit under the semaphore's maximum is not lost
// whole: as much as fits is released, so the waiting workers still wake.
TEST_F(SyncObjectsTest, ACountedReleasePastTheMaximumReleasesWhatFits) {
  CSyncObjects& sync = GetSyncObjects();
  const std::string name = "TarnwickRequestSemaphore.2.test" + std::to_string(::GetCurrentProcessId());
  HANDLE semaphore = ::OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, name.c_str());
  ASSERT_NE(semaphore, nullptr);
  SignalRequestQueued(0, 2147483647);  // full
  ASSERT_EQ(sync.WaitForRequest(0, 0), kWaitSignalled);
  ASSERT_EQ(sync.WaitForRequest(0, 0), kWaitSignalled);
  // Room for two: five do not fit, two do.
  SignalRequestQueued(0, 5);
  LONG before = -1;
  EXPECT_FALSE(::ReleaseSemaphore(semaphore, 1, &before)) << "room left for " << before;
  ::CloseHandle(semaphore);
}

TEST_F(SyncObjectsTest, ExitEndsRequestWaitsEvenWithRequestsQueued) {
  SignalRequestQueued(1);
  SignalProgramExit();
  EXPECT_EQ(WaitForQueuedRequest(0), kWaitExit);
  EXPECT_EQ(WaitForQueuedRequest(1), kWaitExit);
  EXPECT_EQ(WaitForQueuedAlert(), kWaitExit);
}

TEST_F(SyncObjectsTest, CookieMutexIsNamedAcrossHandles) {
  HANDLE* cookie = GetCookieMutex();
  ASSERT_NE(*cookie, nullptr);
  std::string name = "Tarnwick.Cookie.2.test" + std::to_string(::GetCurrentProcessId());
  HANDLE other = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(other, nullptr);
  ::CloseHandle(other);
}

TEST(SyncObjectsLifecycle, ClosedObjectsRefuseEverything) {
  CSyncObjects sync;
  EXPECT_FALSE(sync.IsCreated());
  EXPECT_EQ(sync.LockMutex(1), 0);
  EXPECT_EQ(sync.UnlockMutex(1), 0);
  EXPECT_EQ(sync.WaitForRequest(0, 0), kWaitExit);  // a failed wait stops a worker
  ASSERT_EQ(sync.CreateSyncObjects(".lifecycle"), 0);
  EXPECT_TRUE(sync.IsCreated());
  EXPECT_EQ(sync.LockMutex(3), 1);
  EXPECT_EQ(sync.UnlockMutex(3), 1);
  sync.CloseSyncObjects();
  EXPECT_EQ(sync.LockMutex(3), 0);
}

TEST(SyncObjectsLifecycle, CreationFailureIsReportedWithTheObjectName) {
  // A name already taken by an object of another kind cannot be created.
  std::string scope = ".clash" + std::to_string(::GetCurrentProcessId());
  std::string clash = "TarnwickRequestSemaphore.2" + scope;
  HANDLE squatter = ::CreateEventA(nullptr, TRUE, FALSE, clash.c_str());
  ASSERT_NE(squatter, nullptr);
  CSyncObjects sync;
  EXPECT_NE(sync.CreateSyncObjects(scope.c_str()), 0);
  EXPECT_FALSE(sync.IsCreated());
  EXPECT_NE(sync.GetCreateError().find("request semaphore"), std::string::npos) << sync.GetCreateError();
  EXPECT_NE(sync.GetCreateError().find(clash), std::string::npos);
  ::CloseHandle(squatter);
}
