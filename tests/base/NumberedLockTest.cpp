// The numbered lock without kernel calls on its uncontended path: it still
// excludes, wakes its waiters, counts nested takes and treats an owner that
// ended holding it as an abandoned mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/NumberedLock.h"

namespace {

class NumberedLockTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_wake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(m_wake, nullptr);
    m_lock.Reset(m_wake);
  }
  void TearDown() override {
    m_lock.Reset(nullptr);
    ::CloseHandle(m_wake);
  }

  HANDLE m_wake = nullptr;
  CNumberedLock m_lock;
};

}  // namespace

TEST_F(NumberedLockTest, ThreadsExcludeEachOtherAndNoneIsLeftWaiting) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 3000;
  long long counter = 0;  // guarded by the lock only
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        if (m_lock.Lock(5000) != 1) {
          ++failures;
          continue;
        }
        // A nested take, as the locked accessors make.
        if (m_lock.Lock(5000) != 1) ++failures;
        const long long seen = counter;
        if (i % 64 == 0) ::Sleep(0);
        counter = seen + 1;
        if (m_lock.Unlock() != 1) ++failures;
        if (m_lock.Unlock() != 1) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(counter, static_cast<long long>(kThreads) * kRounds);
  EXPECT_EQ(m_lock.Unlock(), 0);  // nobody holds it
}

TEST_F(NumberedLockTest, WaiterOfAnOwnerThatEndsHoldingItGetsNothingAndFreesIt) {
  std::atomic<bool> taken{false};
  std::atomic<bool> end{false};
  std::thread owner([&] {
    taken = m_lock.Lock(5000) == 1;
    while (!end) ::Sleep(5);
    // Ends without letting go.
  });
  while (!taken) ::Sleep(5);
  std::atomic<int> waited{-1};
  const DWORD start = ::GetTickCount();
  std::thread waiter([&] { waited = m_lock.Lock(5000); });
  ::Sleep(200);
  EXPECT_EQ(waited.load(), -1);  // still waiting for the owner
  end = true;
  owner.join();
  waiter.join();
  EXPECT_EQ(waited.load(), 0);  // abandoned: not obtained ...
  EXPECT_LT(::GetTickCount() - start, 4000u);
  EXPECT_EQ(m_lock.Lock(0), 1);  // ... and free again
  EXPECT_EQ(m_lock.Unlock(), 1);
}

TEST_F(NumberedLockTest, ClosedLockRefusesAndOthersUnlockNothing) {
  ASSERT_EQ(m_lock.Lock(0), 1);
  std::atomic<int> other{-1};
  std::thread([&] { other = m_lock.Unlock(); }).join();
  EXPECT_EQ(other.load(), 0);
  std::thread([&] { other = m_lock.Lock(50); }).join();
  EXPECT_EQ(other.load(), 0);  // held here: the other thread timed out
  EXPECT_EQ(m_lock.Unlock(), 1);
  m_lock.Reset(nullptr);
  EXPECT_EQ(m_lock.Lock(0), 0);
  EXPECT_EQ(m_lock.Unlock(), 0);
}

// A long job that lets the lock go between two of its holds and lets the
// waiters in takes it again only after the thread that waited had it: the
// lock does not queue its waiters, and without the courtesy the job would
// take it again before the woken waiter could.
TEST_F(NumberedLockTest, AWaiterHasTheLockBetweenTwoHoldsOfALongJob) {
  ASSERT_EQ(m_lock.Lock(5000), 1);
  std::atomic<bool> had{false};
  std::thread waiter([&] {
    if (m_lock.Lock(20000) == 1) {
      had = true;
      m_lock.Unlock();
    }
  });
  while (!m_lock.HasWaiters()) ::Sleep(1);
  ASSERT_EQ(m_lock.Unlock(), 1);
  m_lock.LetWaitersIn(20000);
  ASSERT_EQ(m_lock.Lock(5000), 1);
  EXPECT_TRUE(had.load());
  EXPECT_EQ(m_lock.Unlock(), 1);
  waiter.join();
  EXPECT_FALSE(m_lock.HasWaiters());
}
