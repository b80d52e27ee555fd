#include "app/program/DeferredWork.h"

#include <atomic>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "base/EventLog.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "framework/UiWaitGuard.h"

namespace {
struct DeferredWork {
  std::string What;
  std::function<void()> Work;
  DeferredAtEnd AtEnd = DeferredAtEnd::kDrop;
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

bool PostDeferredWork(HWND window, const char* what, std::function<void()> work, DeferredAtEnd atEnd) {
  ++g_pending;
  return Post(window, new DeferredWork{what != nullptr ? what : "a notice", std::move(work), atEnd});
}

namespace {
void Run(DeferredWork* work) {
  --g_pending;
  const std::function<void()> run = std::move(work->Work);
  delete work;
  if (run) run();
}

// Whether what is to run at the end may run now: inside a wait only at the
// session's end.
bool MayRunAtEnd(DeferredFinish finish) {
  if (finish == DeferredFinish::kDropAll) return false;
  return finish == DeferredFinish::kSessionEnd || !IsInsideUiWait();
}

// What the end does with one work.
enum class EndStep { kRun, kKeep, kDrop };
EndStep StepAtEnd(const DeferredWork& work, DeferredFinish finish) {
  if (finish == DeferredFinish::kDropAll) return EndStep::kDrop;
  if (work.AtEnd == DeferredAtEnd::kRun && MayRunAtEnd(finish)) return EndStep::kRun;
  return finish == DeferredFinish::kRunDue ? EndStep::kKeep : EndStep::kDrop;
}

void TakeAtEnd(DeferredWork* work, EndStep step) {
  if (step == EndStep::kRun)
    Run(work);
  else
    Drop(work, "the program was ending");
}
}  // namespace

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
  Run(work);
}

void FinishDeferredWork(HWND window, DeferredFinish finish,
                        const std::function<bool(int code, void* data, bool run)>& other) {
  // What was kept came before anything still queued. What the work that
  // runs leaves in turn (posted, or kept by a box it opens) is finished too;
  // the messages left are queued again only at the end, so that each is
  // looked at once.
  std::vector<MSG> left;
  for (bool took = true; took;) {
    took = false;
    std::deque<std::pair<HWND, DeferredWork*>> kept;
    kept.swap(g_kept);
    std::vector<std::pair<DeferredWork*, EndStep>> taken;
    for (auto& [owner, work] : kept) {
      const EndStep step = owner == window ? StepAtEnd(*work, finish) : EndStep::kKeep;
      if (step == EndStep::kKeep)
        g_kept.emplace_back(owner, work);
      else
        taken.emplace_back(work, step);
    }
    for (auto& [work, step] : taken) TakeAtEnd(work, step);
    took = !taken.empty();
    std::vector<MSG> queued;
    MSG message;
    while (::PeekMessageA(&message, window, WM_UI_MESSAGE, WM_UI_MESSAGE, PM_REMOVE))
      queued.push_back(message);
    for (const MSG& entry : queued) {
      auto* carrier = reinterpret_cast<CUiMessage*>(entry.lParam);
      const int code = static_cast<int>(entry.wParam);
      void* data = carrier != nullptr ? carrier->Data : nullptr;
      bool takes = false;
      if (code == kUiRunDeferred && data != nullptr) {
        const EndStep step = StepAtEnd(*static_cast<DeferredWork*>(data), finish);
        takes = step != EndStep::kKeep;
        if (takes) {
          if (carrier->Pooled) ReleaseUiMessage(carrier);
          TakeAtEnd(static_cast<DeferredWork*>(data), step);
        }
      } else if (carrier != nullptr && other) {
        const bool run = MayRunAtEnd(finish);
        takes = (run || finish != DeferredFinish::kRunDue) && other(code, data, run);
        if (takes && carrier->Pooled) ReleaseUiMessage(carrier);
      }
      if (takes)
        took = true;
      else
        left.push_back(entry);
    }
  }
  if (!KeptFor(window)) ::KillTimer(window, kRetryTimer);
  for (const MSG& entry : left) ::PostMessageA(window, entry.message, entry.wParam, entry.lParam);
}

int DeferredWorkPending() {
  return g_pending.load();
}
