#include "base/NumberedLock.h"

void CNumberedLock::Reset(HANDLE wake) {
  m_owner = 0;
  m_depth = 0;
  m_waiters = 0;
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

  const DWORD start = ::GetTickCount();
  // Counted before the next try, so that an owner letting go after that try
  // sees a waiter and wakes it.
  ++m_waiters;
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

void CNumberedLock::LetWaitersIn(DWORD maxMs) {
  const DWORD start = ::GetTickCount();
  while (m_waiters.load() > 0 && m_owner.load() == 0 && ::GetTickCount() - start < maxMs) ::Sleep(0);
}

int CNumberedLock::Unlock() {
  if (m_wake == nullptr || m_owner.load() != ::GetCurrentThreadId()) return 0;
  if (--m_depth > 0) return 1;
  m_owner = 0;
  if (m_waiters.load() > 0) ::SetEvent(m_wake);
  return 1;
}
