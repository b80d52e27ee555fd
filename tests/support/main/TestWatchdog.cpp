#include "tests/support/main/TestWatchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "framework/Win.h"

namespace {
std::mutex g_mutex;
std::string g_test;   // the running test, empty between tests
DWORD g_started = 0;  // tick count at its start
std::atomic<bool> g_running{false};

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process != ::GetCurrentProcessId()) return TRUE;
  // Texts read without a message: the window's own thread is likely the
  // one that is stuck.
  char cls[128] = {};
  wchar_t title[256] = {};
  ::GetClassNameA(window, cls, sizeof(cls));
  ::InternalGetWindowText(window, title, 256);
  // Hidden helpers without a title (tooltips, drop-down lists) say nothing.
  if (!::IsWindowVisible(window) && title[0] == L'\0') return TRUE;
  std::fprintf(stderr, "  window %p class \"%s\" title \"%ls\"%s%s\n", static_cast<void*>(window), cls, title,
               ::IsWindowVisible(window) ? "" : " (hidden)", ::IsWindowEnabled(window) ? "" : " (disabled)");
  // A message box's text is in its static child.
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[256] = {};
    ::GetClassNameA(child, cls, sizeof(cls));
    if (::lstrcmpiA(cls, "Static") != 0 || ::InternalGetWindowText(child, text, 256) == 0) continue;
    std::fprintf(stderr, "    text \"%ls\"\n", text);
  }
  return TRUE;
}

DWORD WINAPI Watch(void* parameter) {
  const DWORD limit = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)) * 1000;
  for (;;) {
    ::Sleep(1000);
    std::string test;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      if (!g_running || ::GetTickCount() - g_started < limit) continue;
      test = g_test;
    }
    std::fprintf(stderr, "\nWATCHDOG: %s has run for more than %lu s; the windows of this process:\n",
                 test.c_str(), static_cast<unsigned long>(limit / 1000));
    ::EnumWindows(&PrintWindow, 0);
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
}

class WatchdogListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_test = std::string(info.test_suite_name()) + "." + info.name();
    g_started = ::GetTickCount();
    g_running = true;
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard<std::mutex> guard(g_mutex);
    g_running = false;
  }
};
}  // namespace

testing::TestEventListener* StartTestWatchdog() {
  unsigned long seconds = 300;
  if (const char* text = std::getenv("TW_TEST_WATCHDOG"); text != nullptr && *text != '\0')
    seconds = std::strtoul(text, nullptr, 10);
  if (seconds == 0) return new testing::EmptyTestEventListener;
  if (HANDLE thread = ::CreateThread(nullptr, 0, &Watch,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(seconds)), 0, nullptr))
    ::CloseHandle(thread);
  return new WatchdogListener;
}
