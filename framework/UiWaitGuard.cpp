#include "framework/UiWaitGuard.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
thread_local int t_waits = 0;
thread_local int t_announced = 0;
// While the thread waits, every window it creates is looked at: a dialog
// box or menu opened by a plain MessageBox or TrackPopupMenu call has no
// announcing place of its own.
thread_local HHOOK t_watch = nullptr;

std::atomic<int> g_opened{0};
std::atomic<int> g_begun{0};
std::mutex g_lastMutex;
std::string g_last;

void Count(const std::string& what) {
  {
    std::lock_guard<std::mutex> hold(g_lastMutex);
    g_last = what;
  }
  ++g_opened;
}

// The class of a window that starts a modal loop of its own: a dialog box
// (message boxes and property sheets are too) or a popup menu.
const char* ModalKind(HWND window) {
  char name[16] = {};
  if (::GetClassNameA(window, name, sizeof(name)) == 0) return nullptr;
  if (std::strcmp(name, "#32770") == 0) return "a dialog box";
  if (std::strcmp(name, "#32768") == 0) return "a menu";
  return nullptr;
}

LRESULT CALLBACK WatchCreations(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && t_waits > 0 && t_announced == 0) {
    const auto* create = reinterpret_cast<const CBT_CREATEWNDA*>(lp);
    const bool child = create != nullptr && create->lpcs != nullptr && (create->lpcs->style & WS_CHILD) != 0;
    const char* kind = child ? nullptr : ModalKind(reinterpret_cast<HWND>(wp));
    if (kind != nullptr) {
      std::string what = kind;
      const char* caption = create->lpcs->lpszName;
      if (caption != nullptr && !IS_INTRESOURCE(caption) && caption[0] != '\0')
        what += std::string(" \"") + caption + "\"";
      Count(what);
    }
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

CUiWaitMark::CUiWaitMark() {
  if (t_waits++ == 0) t_watch = ::SetWindowsHookExA(WH_CBT, &WatchCreations, nullptr, ::GetCurrentThreadId());
  ++g_begun;
}

CUiWaitMark::~CUiWaitMark() {
  if (--t_waits == 0 && t_watch != nullptr) {
    ::UnhookWindowsHookEx(t_watch);
    t_watch = nullptr;
  }
}

bool IsInsideUiWait() {
  return t_waits > 0;
}

CModalOpening::CModalOpening(const char* what) : m_inside(t_waits > 0) {
  if (!m_inside) return;
  if (t_announced == 0) Count(what != nullptr ? what : "a modal window");
  ++t_announced;
}

CModalOpening::~CModalOpening() {
  if (m_inside) --t_announced;
}

int ModalsOpenedInsideWaits() {
  return g_opened.load();
}

std::string LastModalOpenedInsideWait() {
  std::lock_guard<std::mutex> hold(g_lastMutex);
  return g_last;
}

int UiWaitsBegun() {
  return g_begun.load();
}
