#include "app/program/DeferredWork.h"

#include <atomic>
#include <deque>
#include <string>
#include <utility>

#include "base/EventLog.h"
#include "base/UiMessage.h"
#include "framework/UiWaitGuard.h"

namespace {
struct DeferredWork {
  std::string What;
  std::function<void()> Work;
};

// How often a window whose loop is not free is looked at again.
constexpr UINT_PTR kRetryTimer = 0x7D49;
constexpr UINT kRetryMs = 100;

std::atomic<int> g_pending{0};
// Work that reached its window while the loop was not free, in the order it
// was left (UI thread only).
std::deque<std::pair<HWND, DeferredWork*>> g_kept;

void Drop(DeferredWork* work, const char* why) {
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s was not done: %s", work->What.c_str(), why);
  delete work;
  --g_pending;
}

bool Post(HWND window, DeferredWork* work) {
  if (window != nullptr && PostUiMessageTo(window, kUiRunDeferred, work, 0)) return true;
  Drop(work, "the main window could not be told to do it later");
  return false;
}

// Posts again, in order, what window kept; what a window that has gone kept
// is dropped.
void PostKept(HWND window) {
  std::deque<std::pair<HWND, DeferredWork*>> kept;
  kept.swap(g_kept);
  for (auto& [owner, work] : kept) {
    if (owner == window)
      Post(window, work);
    else if (!::IsWindow(owner))
      Drop(work, "its window had gone");
    else
      g_kept.emplace_back(owner, work);
  }
}

void CALLBACK LookAgain(HWND window, UINT, UINT_PTR id, DWORD) {
  if (!IsWindowLoopFree(window)) return;
  ::KillTimer(window, id);
  PostKept(window);
}

bool KeptFor(HWND window) {
  for (const auto& entry : g_kept)
    if (entry.first == window) return true;
  return false;
}
}  // namespace

bool IsWindowLoopFree(HWND window) {
  return !IsInsideUiWait() && (window == nullptr || ::IsWindowEnabled(window));
}

bool PostDeferredWork(HWND window, const char* what, std::function<void()> work) {
  ++g_pending;
  return Post(window, new DeferredWork{what != nullptr ? what : "a notice", std::move(work)});
}

void RunDeferredWork(HWND window, void* data) {
  auto* work = static_cast<DeferredWork*>(data);
  if (work == nullptr) return;
  if (!IsWindowLoopFree(window) || KeptFor(window)) {
    // Behind what was kept before it.
    g_kept.emplace_back(window, work);
    if (IsWindowLoopFree(window))
      PostKept(window);
    else
      ::SetTimer(window, kRetryTimer, kRetryMs, &LookAgain);
    return;
  }
  --g_pending;
  const std::function<void()> run = std::move(work->Work);
  delete work;
  if (run) run();
}

int DeferredWorkPending() {
  return g_pending.load();
}
