#include "base/NumberedLock.h"

#include <algorithm>

namespace {
// A waiter spins this long before it sleeps. A long job (a refresh round of
// the whole collection) holds a lock for well under a millisecond at a time,
// while a thread asleep on the event can be woken several milliseconds late
// when its processor sat idle, as under a virtual machine's scheduler: a
// bid waiting for the request queue would wait for that wake-up, not for
// the hold. With one processor there is nothing to spin for: the owner
// cannot run meanwhile.
constexpr DWORD kSpinMicroseconds = 1000;
// Tries between two looks at the clock; after each look the waiter gives
// its processor to any thread that is ready to run.
constexpr unsigned kTriesPerClockLook = 64;

DWORD DefaultSpinMicroseconds() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 1 ? kSpinMicroseconds : 0;
}
}  // namespace

CNumberedLock::CNumberedLock() : m_spinMicroseconds(DefaultSpinMicroseconds()) {}

void CNumberedLock::Reset(HANDLE wake) {
  m_owner = 0;
  m_depth = 0;
  m_waiters = 0;
  m_spinners = 0;
  m_wake = wake;
}

bool CNumberedLock::TryTake(DWORD self) {
  DWORD expected = 0;
  if (!m_owner.compare_exchange_strong(expected, self)) return false;
  m_depth = 1;
  return true;
}

int CNumberedLock::Lock(DWORD timeoutMs, bool* timedOut) {
  if (timedOut != nullptr) *timedOut = false;
  if (m_wake == nullptr) return 0;
  const DWORD self = ::GetCurrentThreadId();
  if (m_owner.load() == self) {
    ++m_depth;
    return 1;
  }
  if (TryTake(self)) return 1;
  // A single try: not counted as a waiter, so that an owner letting go now
  // does not set the event for nobody.
  if (timeoutMs == 0) {
    if (timedOut != nullptr) *timedOut = true;
    return 0;
  }

  const DWORD start = ::GetTickCount();
  ++m_spinners;
  if (SpinToTake(self, timeoutMs)) {
    --m_spinners;
    return 1;
  }
  // Counted before the next try, so that an owner letting go after that try
  // sees a waiter and wakes it; and before it stops counting as a spinner,
  // so that a long job letting its waiters in never finds neither.
  ++m_waiters;
  --m_spinners;
  int result = 0;
  bool abandoned = false;
  for (;;) {
    if (TryTake(self)) {
      result = 1;
      break;
    }
    const DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeoutMs) {
      if (timedOut != nullptr) *timedOut = true;
      break;
    }
    DWORD owner = m_owner.load();
    if (owner == 0) continue;  // let go meanwhile: try again
    // Sleep until woken by the owner's release or until the owner thread
    // ends: one that ends holding the lock can never let it go.
    DWORD wait = WAIT_OBJECT_0 + 1;
    HANDLE ownerThread = ::OpenThread(SYNCHRONIZE, FALSE, owner);
    if (ownerThread != nullptr) {
      HANDLE handles[2] = {m_wake, ownerThread};
      wait = ::WaitForMultipleObjects(2, handles, FALSE, timeoutMs - elapsed);
      ::CloseHandle(ownerThread);
    }
    if (wait == WAIT_OBJECT_0 + 1 && m_owner.compare_exchange_strong(owner, 0)) {
      abandoned = true;
      break;
    }
  }
  --m_waiters;
  // An abandoned lock is free again: another waiter may take it.
  if (abandoned && m_waiters.load() > 0) ::SetEvent(m_wake);
  return result;
}

bool CNumberedLock::SpinToTake(DWORD self, DWORD timeoutMs) {
  const ULONGLONG limit = std::min<ULONGLONG>(m_spinMicroseconds, static_cast<ULONGLONG>(timeoutMs) * 1000);
  if (limit == 0) return false;
  LARGE_INTEGER frequency, begin, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&begin);
  const LONGLONG ticks = static_cast<LONGLONG>(limit * static_cast<ULONGLONG>(frequency.QuadPart) / 1000000);
  for (unsigned tries = 1;; ++tries) {
    if (m_owner.load(std::memory_order_relaxed) == 0 && TryTake(self)) return true;
    if (tries % kTriesPerClockLook != 0) {
      YieldProcessor();
      continue;
    }
    ::QueryPerformanceCounter(&now);
    if (now.QuadPart - begin.QuadPart >= ticks) return false;
    ::Sleep(0);
  }
}

void CNumberedLock::LetWaitersIn(DWORD maxMs) {
  const DWORD start = ::GetTickCount();
  while (HasWaiters() && m_owner.load() == 0 && ::GetTickCount() - start < maxMs) ::Sleep(0);
}

int CNumberedLock::Unlock() {
  if (m_wake == nullptr || m_owner.load() != ::GetCurrentThreadId()) return 0;
  if (--m_depth > 0) return 1;
  m_owner = 0;
  if (m_waiters.load() > 0) ::SetEvent(m_wake);
  return 1;
}
