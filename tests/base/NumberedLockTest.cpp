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
// take it again before the woken waiter could. A waiter spins before it
// sleeps; one still spinning when the job lets go is let in like one asleep:
// the job counts it as waiting.
TEST_F(NumberedLockTest, AWaiterHasTheLockBetweenTwoHoldsOfALongJob) {
  const struct {
    const char* name;
    DWORD spinMicroseconds;
  } cases[] = {
      {"asleep on the event", 0},
      {"still spinning (it would sleep only after 20 s)", 60u * 1000 * 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_lock.SetSpinLimit(c.spinMicroseconds);
    ASSERT_EQ(m_lock.Lock(5000), 1);
    std::atomic<bool> had{false};
    std::thread waiter([&] {
      if (m_lock.Lock(20000) == 1) {
        had = true;
        m_lock.Unlock();
      }
    });
    for (int i = 0; i < 500 && !m_lock.HasWaiters(); ++i) ::Sleep(10);
    EXPECT_TRUE(m_lock.HasWaiters());
    ASSERT_EQ(m_lock.Unlock(), 1);
    m_lock.LetWaitersIn(20000);
    ASSERT_EQ(m_lock.Lock(5000), 1);
    EXPECT_TRUE(had.load());
    EXPECT_EQ(m_lock.Unlock(), 1);
    waiter.join();
    EXPECT_FALSE(m_lock.HasWaiters());
  }
}

// The spin is part of the wait, not added to it: a waiter gives up at its
// time-out however long it may spin, and a wait of 0 is a single try. The
// owner holds the lock until the waiter has answered (10 s at most), so a
// waiter that spun on past its time-out would get it.
TEST_F(NumberedLockTest, ASpinningWaiterGivesUpAtItsTimeOut) {
  m_lock.SetSpinLimit(60u * 1000 * 1000);
  for (const DWORD timeoutMs : {0u, 50u}) {
    SCOPED_TRACE(timeoutMs);
    ASSERT_EQ(m_lock.Lock(5000), 1);
    std::atomic<int> answer{-1};
    bool timedOut = false;
    std::thread waiter([&] { answer = m_lock.Lock(timeoutMs, &timedOut); });
    for (int i = 0; i < 1000 && answer.load() == -1; ++i) ::Sleep(10);
    EXPECT_EQ(answer.load(), 0);
    ASSERT_EQ(m_lock.Unlock(), 1);
    waiter.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(m_lock.HasWaiters());
  }
}
