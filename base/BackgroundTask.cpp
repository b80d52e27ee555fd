#include "base/BackgroundTask.h"

#include <atomic>
#include <thread>

struct CBackgroundTask::Shared {
  std::atomic<bool> running{false};
  // Set while no work runs; Wait blocks on it.
  HANDLE idle = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ~Shared() {
    if (idle != nullptr) ::CloseHandle(idle);
  }
};

CBackgroundTask::CBackgroundTask() : m_shared(std::make_shared<Shared>()) {}

CBackgroundTask::~CBackgroundTask() = default;

bool CBackgroundTask::Start(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            std::function<void()> work) {
  if (m_shared->running.exchange(true)) return false;
  ::ResetEvent(m_shared->idle);
  std::shared_ptr<Shared> shared = m_shared;
  try {
    std::thread([shared, window, message, wParam, lParam, work = std::move(work)] {
      work();
      shared->running = false;
      ::SetEvent(shared->idle);
      if (window != nullptr && ::IsWindow(window)) ::PostMessageA(window, message, wParam, lParam);
    }).detach();
  } catch (...) {
    m_shared->running = false;
    ::SetEvent(m_shared->idle);
    return false;
  }
  return true;
}

bool CBackgroundTask::IsRunning() const {
  return m_shared->running.load();
}

bool CBackgroundTask::Wait(DWORD timeoutMs) const {
  return ::WaitForSingleObject(m_shared->idle, timeoutMs) == WAIT_OBJECT_0;
}
