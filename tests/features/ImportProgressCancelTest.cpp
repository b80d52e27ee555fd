// Cancel in the import progress dialog against work that does not look at
// the exit event: the dialog closes after the cancel limit while the work
// still runs, the work is never terminated, and the run returns only once
// the work has ended.
#include <gtest/gtest.h>

#include <string>

#include "base/SyncObjects.h"
#include "features/ImportProgressDlg.h"
#include "framework/Win.h"
#include "settings/ImportTask.h"
#include "tests/features/ImportWindowsFixture.h"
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
