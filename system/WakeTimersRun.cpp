#include "system/WakeTimersRun.h"

#include <atomic>

#include "system/SystemCommands.h"

// Shared by the run and its thread, so that a thread left running at the
// end of the program writes only into memory it holds itself.
struct CWakeTimersRun::State {
  std::function<int()> work;
  std::atomic<int> result{-1};
};

DWORD WINAPI CWakeTimersRun::Run(void* parameter) {
  auto* held = static_cast<std::shared_ptr<State>*>(parameter);
  std::shared_ptr<State> state = std::move(*held);
  delete held;
  state->result.store(state->work());
  return 0;
}

CWakeTimersRun::~CWakeTimersRun() {
  Finish(kExitWaitMs);
}

bool CWakeTimersRun::Start(std::function<int()> work) {
  if (m_state != nullptr) return false;
  m_state = std::make_shared<State>();
  m_state->work = work ? std::move(work) : std::function<int()>([] { return EnableWakeTimers(); });
  auto* handOver = new std::shared_ptr<State>(m_state);
  m_thread = ::CreateThread(nullptr, 0, &Run, handOver, 0, nullptr);
  if (m_thread == nullptr) {
    delete handOver;
    m_state->result.store(m_state->work());
  }
  return true;
}

int CWakeTimersRun::Finish(DWORD waitMs) {
  if (m_state == nullptr) return 0;
  if (m_thread != nullptr) {
    const bool ended = ::WaitForSingleObject(m_thread, waitMs) == WAIT_OBJECT_0;
    // Waited once: a thread still running is left to end by itself.
    ::CloseHandle(m_thread);
    m_thread = nullptr;
    if (!ended) return -1;
  }
  return m_state->result.load();
}

bool CWakeTimersRun::IsRunning() const {
  return m_thread != nullptr && ::WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT;
}
