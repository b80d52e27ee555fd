/*
 * Runs each work on a thread of its own and keeps every such thread in one process-wide list so
 * that StopAll can wait for them all. The running flag and the idle event live in a Shared that
 * the thread's Run also holds by shared_ptr, so the thread can still reset them after the task
 * object is gone. Start claims the flag, resets the event and creates the thread under the list's
 * mutex. RunWork then runs the work, drops it, marks the task idle and only then posts the
 * message.
 */
#include "base/BackgroundTask.h"

#include <atomic>
#include <mutex>
#include <vector>

struct CBackgroundTask::Shared {
  std::atomic<bool> running{false};
  // Set while no work runs; Wait blocks on it.
  HANDLE idle = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
  ~Shared() {
    if (idle != nullptr) ::CloseHandle(idle);
  }
};

// What a work thread runs; it owns this.
struct CBackgroundTask::Run {
  // Keeps the Shared alive for the thread after the CBackgroundTask itself is destroyed.
  std::shared_ptr<Shared> shared;
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::function<void()> work;
};

namespace {
// The process's work threads: their handles until they are known to have
// ended, and whether new work may start.
struct WorkThreads {
  std::mutex mutex;
  std::vector<HANDLE> handles;
  bool stopped = false;

  // Forgets the threads that have ended; under mutex.
  void Prune() {
    for (size_t i = 0; i < handles.size();) {
      // A zero time-out only tests whether the thread has ended. A thread that still runs keeps
      // its handle.
      if (::WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) {
        ::CloseHandle(handles[i]);
        handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
};

WorkThreads& Threads() {
  static WorkThreads* threads = new WorkThreads;  // never destroyed: a thread may outlive main
  return *threads;
}
}  // namespace

DWORD WINAPI CBackgroundTask::RunWork(void* parameter) {
  Run* run = static_cast<Run*>(parameter);
  run->work();
  // What the work holds goes before anyone is told it ended.
  run->work = nullptr;
  run->shared->running = false;
  ::SetEvent(run->shared->idle);
  // A handle that is no longer a window gets no message.
  if (run->window != nullptr && ::IsWindow(run->window))
    ::PostMessageA(run->window, run->message, run->wParam, run->lParam);
  // Start allocated the Run and handed it over, so the thread frees it.
  delete run;
  return 0;
}

CBackgroundTask::CBackgroundTask() : m_shared(std::make_shared<Shared>()) {}

CBackgroundTask::~CBackgroundTask() = default;

bool CBackgroundTask::Start(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            std::function<void()> work) {
  // exchange returns the previous value, so a second Start while work runs sees true and returns
  // with nothing changed.
  if (m_shared->running.exchange(true)) return false;
  ::ResetEvent(m_shared->idle);
  WorkThreads& threads = Threads();
  std::lock_guard<std::mutex> lock(threads.mutex);
  threads.Prune();
  auto* run = new Run{m_shared, window, message, wParam, lParam, std::move(work)};
  // After StopAll no thread is made, and the failure path below undoes the claim just as it does
  // for a CreateThread error.
  HANDLE handle = threads.stopped ? nullptr : ::CreateThread(nullptr, 0, &RunWork, run, 0, nullptr);
  if (handle == nullptr) {
    delete run;
    m_shared->running = false;
    ::SetEvent(m_shared->idle);
    return false;
  }
  threads.handles.push_back(handle);
  return true;
}

bool CBackgroundTask::IsRunning() const {
  return m_shared->running.load();
}

bool CBackgroundTask::Wait(DWORD timeoutMs) const {
  return ::WaitForSingleObject(m_shared->idle, timeoutMs) == WAIT_OBJECT_0;
}

int CBackgroundTask::StopAll(DWORD timeoutMs, ThreadWait wait) {
  WorkThreads& threads = Threads();
  std::vector<HANDLE> running;
  {
    std::lock_guard<std::mutex> lock(threads.mutex);
    threads.stopped = true;
    threads.Prune();
    // The handles are copied so that the waits below run without the mutex, and Start and
    // RunningCount are not blocked meanwhile.
    running = threads.handles;
  }
  const DWORD start = ::GetTickCount();
  for (HANDLE handle : running) {
    const DWORD spent = ::GetTickCount() - start;
    // All threads share one deadline. With timeoutMs 5000 and 3000 ms spent on the first thread,
    // the next gets 2000, and every later thread gets 0 once the total is used. The unsigned
    // subtraction also copes with GetTickCount wrapping.
    const DWORD left = spent >= timeoutMs ? 0 : timeoutMs - spent;
    if (wait != nullptr)
      wait(handle, left);
    else
      ::WaitForSingleObject(handle, left);
  }
  // Threads that ended during the waits are pruned, so the count is of those not yet seen to end.
  std::lock_guard<std::mutex> lock(threads.mutex);
  threads.Prune();
  return static_cast<int>(threads.handles.size());
}

void CBackgroundTask::AllowNewWork() {
  WorkThreads& threads = Threads();
  std::lock_guard<std::mutex> lock(threads.mutex);
  threads.stopped = false;
}

int CBackgroundTask::RunningCount() {
  WorkThreads& threads = Threads();
  std::lock_guard<std::mutex> lock(threads.mutex);
  threads.Prune();
  return static_cast<int>(threads.handles.size());
}
