// A numbered lock held by a thread of its own, so that a test can make a
// lock certainly busy past its wait while it drives a window: taken when
// the object is made, let go by Release (or when it goes), or by itself
// after holdMs when given.
#pragma once
#include <atomic>
#include <thread>

#include "base/SyncObjects.h"
#include "framework/Win.h"

class HeldLock {
public:
  explicit HeldLock(int lock, DWORD holdMs = INFINITE) {
    m_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, lock, taken, holdMs] {
      m_held = AcquireLock(lock) != 0;
      ::SetEvent(taken);
      ::WaitForSingleObject(m_release, holdMs == INFINITE ? 120000 : holdMs);
      if (m_held) ReleaseLock(lock);
      m_gone = true;
    });
    ::WaitForSingleObject(taken, 10000);
    ::CloseHandle(taken);
  }
  ~HeldLock() {
    Release();
    ::CloseHandle(m_release);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  bool Held() const { return m_held; }
  // Whether the holder has let the lock go.
  bool LetGo() const { return m_gone.load(); }
  void Release() {
    ::SetEvent(m_release);
    if (m_thread.joinable()) m_thread.join();
  }

private:
  HANDLE m_release = nullptr;
  std::atomic<bool> m_held{false};
  std::atomic<bool> m_gone{false};
  std::thread m_thread;
};
