#include "engine/wakeup/WakeUp.h"

#include <string>
#include <vector>

#include "base/DiagnosticFlags.h"
#include "base/EventLog.h"
#include "base/LogCategory.h"
#include "base/LogEntry.h"

namespace {

constexpr const char* kTimerName = "TWBidTimer";
constexpr const char* kTraceTimeFormat = "%Y %m %d %H:%M:%S";
constexpr int64_t kFileTimeUnitsPerSecond = 10000000;

struct RepairTool {
  const char* program;
  const char* commandLine;
};
const RepairTool kRepairTools[] = {
    {"ipconfig.exe", "ipconfig /renew"},    {"arp.exe", "arp -d *"},
    {"nbtstat.exe", "nbtstat -R"},          {"nbtstat.exe", "nbtstat -RR"},
    {"ipconfig.exe", "ipconfig /flushdns"}, {"ipconfig.exe", "ipconfig /registerdns"},
};

std::string TraceTime(CTime time) {
  if (time.GetTime() == 0) return "not set";
  return time.Format(kTraceTimeFormat);
}

void Trace(const std::string& line) {
  // The trace dialog's "Wake UP" switch.
  if (GetDiagnosticFlag(kTraceWakeUp)) LogEventText(kLogSystem, 0, nullptr, -1, 0, 0, line.c_str());
}

void RunToolByPath(const char* program, const char* commandLine) {
  char folder[MAX_PATH];
  UINT n = ::GetSystemDirectoryA(folder, sizeof(folder));
  if (n == 0 || n >= sizeof(folder)) return;
  std::string path = std::string(folder) + "\\" + program;
  RunHidden(path.c_str(), commandLine, 1);
}

}  // namespace

WakeUpOptions& GetWakeUpOptions() {
  static WakeUpOptions options;
  return options;
}

bool LocalWakeTimeToUtc(const SYSTEMTIME& local, const TIME_ZONE_INFORMATION* zone, FILETIME* utc) {
  SYSTEMTIME system = {};
  TIME_ZONE_INFORMATION copy = {};
  if (zone) copy = *zone;
  if (!::TzSpecificLocalTimeToSystemTime(zone ? &copy : nullptr, &local, &system)) return false;
  return ::SystemTimeToFileTime(&system, utc) != FALSE;
}

int RunHidden(const char* application, const char* commandLine, int wait) {
  if (!application || !*application) return 1;
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  // Off screen, in case a tool shows a window after all.
  si.dwFlags = STARTF_USEPOSITION | STARTF_USESIZE | STARTF_USESHOWWINDOW;
  si.dwX = static_cast<DWORD>(::GetSystemMetrics(SM_CXSCREEN) + 100);
  si.dwY = static_cast<DWORD>(::GetSystemMetrics(SM_CYSCREEN) + 100);
  si.dwXSize = 100;
  si.dwYSize = 100;
  si.wShowWindow = SW_HIDE;
  std::vector<char> line;
  if (commandLine) line.assign(commandLine, commandLine + std::char_traits<char>::length(commandLine) + 1);
  DWORD flags = GetWakeUpOptions().ShowToolWindows ? 0 : CREATE_NO_WINDOW;
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessA(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, nullptr, &si, &pi))
    return 1;
  if (wait) ::WaitForSingleObject(pi.hProcess, kRunHiddenWaitMs);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 1;
}

void TurnMonitorOn() {
  // Posted, not sent: a window that does not answer must not hold up the
  // network repair before the bid.
  ::PostMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, -1);
}

void RepairNetwork() {
  if (GetWakeUpOptions().MonitorOn)
    GetWakeUpOptions().MonitorOn();
  else
    TurnMonitorOn();
  auto run = GetWakeUpOptions().RunTool ? GetWakeUpOptions().RunTool : &RunToolByPath;
  for (const RepairTool& tool : kRepairTools) run(tool.program, tool.commandLine);
}

CWakeUp::CWakeUp() {
  m_stopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CWakeUp::~CWakeUp() {
  Cancel(0, 1);
  if (m_keepAwake) SetKeepAwake(0);
  if (m_timer) ::CloseHandle(m_timer);
  if (m_stopEvent) ::CloseHandle(m_stopEvent);
}

bool CWakeUp::IsArmed() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_armed != 0;
}

CTime CWakeUp::GetArmedTime() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_time;
}

void CWakeUp::Tell(int code, CTime time) {
  if (!m_owner) return;
  m_toldTime = time;
  ::SendMessageA(m_owner, kWakeUpMessage, static_cast<WPARAM>(code),
                 time.GetTime() != 0 ? reinterpret_cast<LPARAM>(&m_toldTime) : 0);
}

int CWakeUp::SetTime(HWND owner, CTime time) {
  CTime now = CTime::GetCurrentTime();
  Trace("CWakeUp::SetTime m_tTime=" + TraceTime(GetArmedTime()) + " - time=" + TraceTime(time) +
        " - cCurrTime=" + TraceTime(now));
  if (time == GetArmedTime()) return 0;

  m_owner = owner;
  m_cancelling = 1;
  Cancel(1, 1);
  if (!m_timer) m_timer = ::CreateWaitableTimerA(nullptr, TRUE, kTimerName);
  if (!m_timer || !m_stopEvent || time.GetTime() <= 0 || time <= now) {
    m_cancelling = 0;
    return 0;
  }

  SYSTEMTIME local = {};
  FILETIME utc = {};
  if (!time.GetAsSystemTime(&local) || !LocalWakeTimeToUtc(local, nullptr, &utc)) {
    m_cancelling = 0;
    return 0;
  }
  char line[96];
  wsprintfA(line, "CWakeUp::SetTime SystemTime %04d %02d %02d %02d:%02d:%02d", local.wYear, local.wMonth,
            local.wDay, local.wHour, local.wMinute, local.wSecond);
  Trace(line);

  // The timer is set before the waiter starts: setting it also clears a
  // signal left from an earlier firing, which would otherwise wake the new
  // waiter at once.
  LARGE_INTEGER due;
  due.LowPart = utc.dwLowDateTime;
  due.HighPart = static_cast<LONG>(utc.dwHighDateTime);
  int armed = 0;
  if (::SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, TRUE)) {
    ::ResetEvent(m_stopEvent);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_time = time;
      m_armed = 1;
    }
    m_thread = ::CreateThread(nullptr, 0, &CWakeUp::WaiterProc, this, 0, nullptr);
    if (m_thread) {
      armed = 1;
    } else {
      ::CancelWaitableTimer(m_timer);
      std::lock_guard<std::mutex> hold(m_mutex);
      m_time = CTime();
      m_armed = 0;
    }
  }
  if (armed) Tell(kWakeArmed, time);
  m_cancelling = 0;
  return armed;
}

DWORD WINAPI CWakeUp::WaiterProc(void* self) {
  static_cast<CWakeUp*>(self)->Wait();
  return 0;
}

void CWakeUp::Wait() {
  HANDLE handles[2] = {m_stopEvent, m_timer};
  DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  if (result == WAIT_OBJECT_0) return;
  // Whoever clears the armed flag reports the end of this arming: the waiter
  // here, or Cancel. A cancel that comes first leaves nothing to report.
  CTime time;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_armed) return;
    m_armed = 0;
    time = m_time;
    m_time = CTime();
  }
  int code = kWakeWaitFailed;
  if (result == WAIT_OBJECT_0 + 1) {
    RepairNetwork();
    code = kWakeFired;
  }
  Tell(code, time);
}

void CWakeUp::JoinWaiter() {
  if (!m_thread) return;
  ::SetEvent(m_stopEvent);
  // The waiter may be sending its last message to a window of this thread:
  // take sent messages while waiting, or both would wait for ever.
  for (;;) {
    DWORD r = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  ::CloseHandle(m_thread);
  m_thread = nullptr;
}

int CWakeUp::Cancel(int tellOwner, int final) {
  int wasArmed = 0;
  CTime time;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    wasArmed = m_armed;
    time = m_time;
    m_armed = 0;
    m_time = CTime();
  }
  if (!final) m_ownerCancelled = 1;
  int result = 0;
  if (wasArmed) {
    result = m_timer && ::CancelWaitableTimer(m_timer) ? 1 : 0;
    if (tellOwner) Tell(kWakeCancelled, time);
  }
  JoinWaiter();
  return result;
}

int CWakeUp::SetKeepAwake(int on) {
  on = on ? 1 : 0;
  if (on == m_keepAwake) return 0;
  if (on)
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_AWAYMODE_REQUIRED | ES_SYSTEM_REQUIRED);
  else
    ::SetThreadExecutionState(ES_CONTINUOUS);
  m_keepAwake = on;
  return 1;
}
