#include "tests/support/main/TestWatchdog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "framework/Win.h"

#include <tlhelp32.h>

namespace {
// The time a program has to end after its tests (TW_TEST_END_WATCHDOG
// seconds): destroying its static objects takes well under a second.
constexpr DWORD kEndLimitMs = 60000;
// The exit code of a program ended by the watch: its test ran too long, or
// the program did not end after its tests.
constexpr UINT kStuckTestCode = 3;
constexpr UINT kStuckEndCode = 4;

std::mutex g_mutex;
std::string g_test;   // the running test, empty between tests
DWORD g_started = 0;  // tick count at its start (or at the tests' end)
std::atomic<bool> g_running{false};
bool g_ending = false;  // the tests have ended and the program is ending
int g_result = 0;       // the tests' result, once they have ended
DWORD g_endLimitMs = kEndLimitMs;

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

// Where each other thread of the process stands: its instruction address
// and the addresses on its stack that lie in the program's own code, as
// addresses of the program's file (addr2line -f -C -e <program> resolves
// them). Only raw memory is read while a thread is suspended: it may hold
// the heap's or the loader's lock.
void PrintThreads() {
  const auto* image = reinterpret_cast<const BYTE*>(::GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  const ULONG_PTR first = reinterpret_cast<ULONG_PTR>(image);
  const ULONG_PTR last = first + nt->OptionalHeader.SizeOfImage;
  const ULONG_PTR fileBase = nt->OptionalHeader.ImageBase;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != ::GetCurrentProcessId() || entry.th32ThreadID == ::GetCurrentThreadId())
      continue;
    HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                 entry.th32ThreadID);
    if (thread == nullptr) continue;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    ULONG_PTR found[24] = {};
    int count = 0;
    bool read = false;
    if (::SuspendThread(thread) != static_cast<DWORD>(-1)) {
      read = ::GetThreadContext(thread, &context) != FALSE;
      MEMORY_BASIC_INFORMATION stack = {};
      if (read && ::VirtualQuery(reinterpret_cast<void*>(context.Rsp), &stack, sizeof(stack)) != 0) {
        const auto* word = reinterpret_cast<const ULONG_PTR*>(context.Rsp);
        const auto* end = reinterpret_cast<const ULONG_PTR*>(static_cast<const BYTE*>(stack.BaseAddress) +
                                                             stack.RegionSize);
        for (; word < end && count < 24; ++word)
          if (*word > first && *word < last) found[count++] = *word - first + fileBase;
      }
      ::ResumeThread(thread);
    }
    ::CloseHandle(thread);
    std::fprintf(stderr, "  thread %lu", static_cast<unsigned long>(entry.th32ThreadID));
    if (read)
      std::fprintf(stderr,
                   " at %p; the program's addresses on its stack:", reinterpret_cast<void*>(context.Rip));
    for (int i = 0; i < count; ++i)
      std::fprintf(stderr, " 0x%llx", static_cast<unsigned long long>(found[i]));
    std::fprintf(stderr, "\n");
  }
  ::CloseHandle(snapshot);
}

DWORD WINAPI Watch(void* parameter) {
  const DWORD limit = static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter)) * 1000;
  for (;;) {
    ::Sleep(1000);
    std::string test;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      if (g_ending && ::GetTickCount() - g_started >= g_endLimitMs) {
        // A program that does not end is a fault of its own, whatever its
        // tests said: a thread or window a test left behind, a static
        // object's destruction that waits for ever. The entry fails, with
        // what is stuck, rather than passing or waiting for ctest's
        // time-out, which names nothing.
        std::fprintf(stderr,
                     "\nWATCHDOG: the program has not ended %lu s after its tests (which ended with %d); "
                     "it is ended and fails. Its threads and windows:\n",
                     static_cast<unsigned long>(g_endLimitMs / 1000), g_result);
        PrintThreads();
        ::EnumWindows(&PrintWindow, 0);
        std::fflush(nullptr);
        ::TerminateProcess(::GetCurrentProcess(), kStuckEndCode);
      }
      if (!g_running || ::GetTickCount() - g_started < limit) continue;
      test = g_test;
    }
    std::fprintf(stderr, "\nWATCHDOG: %s has run for more than %lu s; the windows of this process:\n",
                 test.c_str(), static_cast<unsigned long>(limit / 1000));
    PrintThreads();
    ::EnumWindows(&PrintWindow, 0);
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), kStuckTestCode);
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
  if (const char* text = std::getenv("TW_TEST_END_WATCHDOG"); text != nullptr && *text != '\0') {
    const unsigned long endSeconds = std::strtoul(text, nullptr, 10);
    if (endSeconds > 0) g_endLimitMs = static_cast<DWORD>(endSeconds * 1000);
  }
  if (HANDLE thread = ::CreateThread(nullptr, 0, &Watch,
                                     reinterpret_cast<void*>(static_cast<uintptr_t>(seconds)), 0, nullptr))
    ::CloseHandle(thread);
  return new WatchdogListener;
}

void WatchProgramEnd(int result) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_ending = true;
  g_result = result;
  g_started = ::GetTickCount();
}
