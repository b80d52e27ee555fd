// Cancel in the import progress dialog against work that does not look at
// the exit event: the dialog closes after the cancel limit while the work
// still runs, the work is never terminated, and the run returns only once
// the work has ended.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "base/SyncObjects.h"
#include "features/imports/ImportProgressDlg.h"
#include "framework/UiWaitGuard.h"
#include "framework/Win.h"
#include "settings/ImportTask.h"
#include "tests/features/imports/ImportWindowsFixture.h"
#include "resources/resource.h"
#include "tests/support/MessagePump.h"

using import_test::DialogWatch;

namespace {
HANDLE g_release = nullptr;
HANDLE g_started = nullptr;
bool g_workEnded = false;

// Deaf to Cancel: ends only when the test lets it.
int DeafWork(CImportTask&) {
  ::SetEvent(g_started);
  ::WaitForSingleObject(g_release, 60000);
  g_workEnded = true;
  return 1;
}
}  // namespace

TEST(ImportProgressCancelTest, CancelClosesTheDialogWhileDeafWorkRunsAndTheRunWaitsForItsEnd) {
  // The process-exit event the cancel sets and clears again.
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects((".ipc" + std::to_string(::GetCurrentProcessId())).c_str()),
            0);
  g_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_release, nullptr);
  g_workEnded = false;
  bool closedWhileWorking = false;
  bool workRanOn = false;
  DialogWatch watch;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    ASSERT_EQ(::WaitForSingleObject(g_started, 10000), WAIT_OBJECT_0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
    // Ended: the modal loop hides it at once and destroys it once this
    // callback has returned.
    closedWhileWorking = PumpUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); },
                                   CImportProgressDlg::kCancelWaitMs + 10000);
    workRanOn = !g_workEnded;
    ::SetEvent(g_release);
  });
  CImportTask job;
  CImportProgressDlg dialog(nullptr, 5);
  EXPECT_EQ(dialog.Run(&DeafWork, &job, 1), 1);
  ::SetEvent(g_release);

  ASSERT_TRUE(watch.Seen("Importing ( import limit 5 )"));
  EXPECT_TRUE(closedWhileWorking);
  EXPECT_TRUE(workRanOn);
  // Run came back only after the work's own end, and the exit event is
  // cleared again.
  EXPECT_TRUE(g_workEnded);
  EXPECT_EQ(dialog.WorkResult(), 1);
  EXPECT_EQ(WaitForProcessExit(0), 0);
  ::CloseHandle(g_release);
  ::CloseHandle(g_started);
  GetSyncObjects().CloseSyncObjects();
}

namespace {
int g_secondRuns = 0;
UINT_PTR g_secondTimer = 0;
HWND g_firstDialog = nullptr;
bool g_firstReturned = false;
bool g_secondAskedInsideFirst = false;
bool g_secondReturned = false;

int CountedWork(CImportTask&) {
  ++g_secondRuns;
  return 1;
}

// A second import asked for while the cancelled one is still stopping.
void CALLBACK StartSecondRun(HWND, UINT, UINT_PTR, DWORD) {
  // As the user can: once the first run's dialog has closed.
  if (::IsWindow(g_firstDialog) && ::IsWindowVisible(g_firstDialog)) return;
  ::KillTimer(nullptr, g_secondTimer);
  g_secondAskedInsideFirst = !g_firstReturned;
  CImportTask job;
  CImportProgressDlg second(nullptr, 7);
  second.Run(&CountedWork, &job, 1);
  g_secondReturned = true;
  ::SetEvent(g_release);
}
}  // namespace

TEST(ImportProgressCancelTest, ASecondImportAskedWhileACancelledOneIsStoppingRunsOnceThatOneHasReturned) {
  // The cancelled run's dialog has closed but its work still runs (and the
  // exit event it set is still set): what the user asks for then, a new
  // import, waits until the first run has returned and then runs, instead
  // of starting inside it (where it would be refused, or end at once).
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects((".ipd" + std::to_string(::GetCurrentProcessId())).c_str()),
            0);
  g_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_workEnded = false;
  g_secondRuns = 0;
  g_firstReturned = false;
  g_secondAskedInsideFirst = false;
  g_secondReturned = false;
  std::string notice;
  std::thread releaser;
  DialogWatch watch;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    ASSERT_EQ(::WaitForSingleObject(g_started, 10000), WAIT_OBJECT_0);
    const int waits = UiWaitsBegun();
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
    // The user asks for the next import as soon as the dialog is gone.
    g_firstDialog = dialog;
    g_secondTimer = ::SetTimer(nullptr, 0, 50, &StartSecondRun);
    // The work ends once the first run waits for it, its dialog gone.
    releaser = std::thread([dialog, waits] {
      for (int i = 0; i < 12000 && (::IsWindow(dialog) || UiWaitsBegun() == waits); ++i) ::Sleep(5);
      ::SetEvent(g_release);
    });
  });
  watch.On("Import", [&](HWND dialog) {
    char text[256] = {};
    ::GetDlgItemTextA(dialog, IDC_IMP_PROGRESS_TEXT, text, sizeof(text));
    notice = text;
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
  });
  watch.On("Importing ( import limit 7 )", [&](HWND dialog) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
  });
  CImportTask job;
  CImportProgressDlg dialog(nullptr, 5);
  EXPECT_EQ(dialog.Run(&DeafWork, &job, 1), 1);
  g_firstReturned = true;
  const bool workEndedFirst = g_workEnded;
  EXPECT_TRUE(PumpUntil([] { return g_secondReturned; }, 30000));
  ::SetEvent(g_release);
  if (releaser.joinable()) releaser.join();

  EXPECT_TRUE(workEndedFirst);
  EXPECT_FALSE(g_secondAskedInsideFirst) << "the next import was asked for inside the first run's wait";
  EXPECT_EQ(g_secondRuns, 1);
  EXPECT_EQ(notice, "");
  EXPECT_EQ(WaitForProcessExit(0), 0);
  ::CloseHandle(g_release);
  ::CloseHandle(g_started);
  GetSyncObjects().CloseSyncObjects();
}
