// CNumberedLock: one of the process's numbered locks (SyncObjects.h) as a
// recursive lock with a bounded wait that is taken and given back without a
// kernel call while no other thread wants it. A kernel mutex costs a round
// trip to the Wine server on every take, and the model takes lock #1 in
// every locked accessor, thousands of times a second. It answers as the
// mutex did: a wait gives up after its time-out, and a lock whose owner
// thread ended while holding it is abandoned: the next taker gets 0 and the
// lock is free again. A waiting thread first spins for a short while, then
// sleeps on an auto-reset event that CSyncObjects owns and hands in with
// Reset. Any thread.
#pragma once
#include <atomic>

#include "framework/Win.h"

class CNumberedLock {
public:
  CNumberedLock();
  CNumberedLock(const CNumberedLock&) = delete;
  CNumberedLock& operator=(const CNumberedLock&) = delete;

  // Forgets any owner; waiters sleep on wake from now on (null: the lock is
  // closed and refuses everything). Only while no thread uses the lock.
  void Reset(HANDLE wake);
  // 1 when taken (a take by the thread that holds it is counted); 0 when
  // closed, after timeoutMs, or when the owner ended holding it. timedOut,
  // when given, tells the second of these from the others.
  int Lock(DWORD timeoutMs, bool* timedOut = nullptr);
  // 1 when this thread held it; the last of its takes lets it go.
  int Unlock();
  // For a long job done in several holds, between two of them (the caller
  // does not hold the lock): the lock does not queue its waiters, and a
  // woken waiter is slower to take it than the job is to take it again; so
  // while threads wait and the lock is free, the caller gives up the
  // processor, for at most maxMs.
  void LetWaitersIn(DWORD maxMs);
  // Whether threads wait for the lock now, spinning or asleep (tests).
  bool HasWaiters() const { return m_waiters.load() > 0 || m_spinners.load() > 0; }
  // How long a waiter spins before it sleeps; 0: it sleeps at once. Set
  // while no thread uses the lock (tests hold a waiter in its spin).
  void SetSpinLimit(DWORD microseconds) { m_spinMicroseconds = microseconds; }

private:
  bool TryTake(DWORD self);
  // Tries again while the lock is held, for at most the spin limit and
  // timeoutMs; whether it took the lock meanwhile. The caller counts itself
  // in m_spinners meanwhile.
  bool SpinToTake(DWORD self, DWORD timeoutMs);

  std::atomic<DWORD> m_owner{0};   // thread id, 0 when free
  int m_depth = 0;                 // takes of the owner; only the owner touches it
  std::atomic<int> m_waiters{0};   // asleep on m_wake, or about to be
  std::atomic<int> m_spinners{0};  // spinning, not yet counted in m_waiters
  DWORD m_spinMicroseconds;
  HANDLE m_wake = nullptr;
};
