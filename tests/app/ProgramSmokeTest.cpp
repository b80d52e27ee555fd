// Starts the real program, finds its main window, closes it and checks that
// the process ends cleanly.
#include <gtest/gtest.h>
#include <string>

#include "framework/Win.h"
#include "tests/support/TestPaths.h"

namespace {
// Walks the top-level windows and returns the first visible one that belongs to pid and has
// exactly the title "Tarnwick 3", or nullptr if none has appeared yet.
HWND FindMainWindowOf(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND found;
  } s = {pid, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        // A longer title is cut to 63 characters here and then never equals the title it is
        // compared with.
        char title[64] = {};
        ::GetWindowTextA(hwnd, title, sizeof(title));
        if (owner == s->pid && std::string(title) == "Tarnwick 3" && ::IsWindowVisible(hwnd)) {
          s->found = hwnd;
          // FALSE stops EnumWindows once the window is found.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}
}  // namespace

TEST(ProgramSmoke, StartsShowsMainWindowAndExitsCleanlyOnClose) {
  std::string exe = WinPathOf(TW_TARNWICK_EXE);
  std::string cmd = "\"" + exe + "\"";
  STARTUPINFOA si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(
      ::CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      << "cannot start " << exe;
  HWND main = nullptr;
  // The loop polls 300 times at 100 ms each.
  for (int i = 0; i < 300 && main == nullptr; ++i) {  // up to 30 s for a cold start
    // A process that has already ended has no window to find, so the search stops and main stays
    // null.
    if (::WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) break;
    main = FindMainWindowOf(pi.dwProcessId);
  }
  EXPECT_NE(main, nullptr) << "main window not found";
  if (main != nullptr) ::PostMessageA(main, WM_CLOSE, 0, 0);
  DWORD wait = ::WaitForSingleObject(pi.hProcess, 30000);
  // The hung process is ended so that it does not outlive the test; its exit code 99 also fails
  // the check below.
  if (wait != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 99);
  EXPECT_EQ(wait, WAIT_OBJECT_0) << "program did not end after WM_CLOSE";
  // If GetExitCodeProcess fails, this starting value stays and the zero check fails.
  DWORD code = 12345;
  ::GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}
