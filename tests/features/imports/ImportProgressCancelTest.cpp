// Cancel in the import progress dialog against work that does not look at
// the exit event: the dialog closes after the cancel limit while the work
// still runs, the work is never terminated, and the run returns only once
// the work has ended.
#include <gtest/gtest.h>

#include <string>

#include "base/SyncObjects.h"
#include "features/imports/ImportProgressDlg.h"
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
  CImportTask job;
  CImportProgressDlg second(nullptr, 7);
  second.Run(&CountedWork, &job, 1);
  g_secondReturned = true;
  ::SetEvent(g_release);
}
}  // namespace

TEST(ImportProgressCancelTest, NoNewRunStartsWhileACancelledOneIsStillStopping) {
  // The cancelled run's dialog has closed but its work still runs (and the
  // exit event it set is still set): a new import is refused with a word to
  // the user instead of starting and ending at once, showing nothing.
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects((".ipd" + std::to_string(::GetCurrentProcessId())).c_str()),
            0);
  g_release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_workEnded = false;
  g_secondRuns = 0;
  g_secondReturned = false;
  std::string notice;
  DialogWatch watch;
  watch.On("Importing ( import limit 5 )", [&](HWND dialog) {
    ASSERT_EQ(::WaitForSingleObject(g_started, 10000), WAIT_OBJECT_0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
    // Once it is gone the first run waits for its work, serving the windows.
    g_firstDialog = dialog;
    g_secondTimer = ::SetTimer(nullptr, 0, 50, &StartSecondRun);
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
  ::SetEvent(g_release);

  EXPECT_TRUE(g_secondReturned);
  EXPECT_EQ(g_secondRuns, 0) << "a second run started while the first was stopping";
  EXPECT_FALSE(watch.Seen("Importing ( import limit 7 )"));
  EXPECT_NE(notice.find("still stopping"), std::string::npos) << notice;
  EXPECT_TRUE(g_workEnded);
  EXPECT_EQ(WaitForProcessExit(0), 0);
  ::CloseHandle(g_release);
  ::CloseHandle(g_started);
  GetSyncObjects().CloseSyncObjects();
}
