/*
 * Switches the computer off through a process-wide seam of four hooks, built once from the system
 * calls and reached through GetShutdownSeam so that tests can replace its members. ShutdownWindows
 * enables the privilege, asks for the power-off, signals the program's exit and then drops the
 * privilege, logging each refusal. CShutdownDlg counts down on a one-second timer; at zero it ends
 * with IDOK when ShutdownWindows returned 1, otherwise IDCANCEL.
 */
#include "app/program/ShutdownDlg.h"

#include "base/HookCensus.h"
#include <cstdio>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/SyncObjects.h"
#include "resources/grid_ids.h"

namespace {

bool SetShutdownPrivilege(bool enable) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges = {};
  bool ok = ::LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) != 0;
  if (ok) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    // AdjustTokenPrivileges returns nonzero even when it assigned nothing, reporting
    // ERROR_NOT_ALL_ASSIGNED through GetLastError, so both results are checked.
    ok = ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) != 0 &&
         ::GetLastError() == ERROR_SUCCESS;
  }
  ::CloseHandle(token);
  return ok;
}

ShutdownSeam MakeSystemSeam() {
  ShutdownSeam seam;
  seam.SetPrivilege = &SetShutdownPrivilege;
  seam.PowerOff = [] {
    return ::ExitWindowsEx(EWX_POWEROFF, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED) != 0;
  };
  seam.SignalExit = [] { SignalProgramExit(); };
  seam.Log = [](const char* text) { LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", text); };
  return seam;
}

}  // namespace

ShutdownSeam& GetShutdownSeam() {
  // Built on the first call; every later call returns the same object, so a member a test replaces
  // stays in place.
  static ShutdownSeam seam = MakeSystemSeam();
  return seam;
}

int ShutdownWindows() {
  ShutdownSeam& seam = GetShutdownSeam();
  // The privilege comes first: until it is held nothing is stopped.
  if (!seam.SetPrivilege || !seam.SetPrivilege(true)) {
    if (seam.Log) seam.Log("Shut down: the shutdown privilege was refused");
    return 0;
  }
  if (!seam.PowerOff || !seam.PowerOff()) {
    if (seam.Log) seam.Log("Shut down: Windows refused to power off");
    // SetPrivilege is known to be set here, because the check above passed.
    seam.SetPrivilege(false);
    return 0;
  }
  // The exit is signalled only after Windows accepted the power-off, so on a refusal the threads
  // keep running.
  if (seam.SignalExit) seam.SignalExit();
  seam.SetPrivilege(false);
  return 1;
}

CShutdownDlg::CShutdownDlg(HWND parent) : CBaseDialog(IDD_SHUTDOWN, parent) {
  SetResizable(FALSE);
}

bool CShutdownDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_timer = SetTimer(kTimerId, 1000);
  return true;
}

std::string CShutdownDlg::GetCountdownText() const {
  char text[64];
  // Example: 75 gives "1 min(s), 15 secs" and 300 gives "5 min(s), 0 secs"; a negative count shows
  // as "0 secs".
  if (m_secondsLeft >= 60)
    std::snprintf(text, sizeof(text), "%d min(s), %d secs", m_secondsLeft / 60, m_secondsLeft % 60);
  else
    std::snprintf(text, sizeof(text), "%d secs", m_secondsLeft < 0 ? 0 : m_secondsLeft);
  return text;
}

void CShutdownDlg::Tick() {
  // The decrement comes first, so the first tick from 300 shows "4 min(s), 59 secs" and the 300th
  // tick reaches 0 and ends the dialog.
  --m_secondsLeft;
  SetDlgItemText(IDC_SHUTDOWN_COUNTDOWN, GetCountdownText().c_str());
  if (m_secondsLeft > 0) return;
  if (m_timer != 0) KillTimer(m_timer);
  // Zeroed so that OnDestroy does not kill the timer a second time.
  m_timer = 0;
  EndDialog(ShutdownWindows() ? IDOK : IDCANCEL);
}

bool CShutdownDlg::OnTimer(UINT_PTR id) {
  if (id != kTimerId) return false;
  Tick();
  return true;
}

void CShutdownDlg::OnDestroy() {
  if (m_timer != 0) KillTimer(m_timer);
  m_timer = 0;
  CBaseDialog::OnDestroy();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("ShutdownSeam", [](CHookCensus& census) {
  static constexpr char kWhy[] = "a test seam; the system's own calls unless a test replaces them";
  const ShutdownSeam& seam = GetShutdownSeam();
  TW_HOOK_ROW(census, "ShutdownSeam", seam, SetPrivilege, LinkSource::kDefault, kWhy);
  TW_HOOK_ROW(census, "ShutdownSeam", seam, PowerOff, LinkSource::kDefault, kWhy);
  TW_HOOK_ROW(census, "ShutdownSeam", seam, SignalExit, LinkSource::kDefault, kWhy);
  TW_HOOK_ROW(census, "ShutdownSeam", seam, Log, LinkSource::kDefault, kWhy);
});
}  // namespace
