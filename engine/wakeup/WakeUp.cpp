#include "engine/wakeup/WakeUp.h"

#include "base/HookCensus.h"
#include <string>
#include <vector>

#include "base/DiagnosticFlags.h"
#include "base/EventLog.h"
#include "base/LogCategory.h"
#include "base/LogEntry.h"
#include "base/UiLockWait.h"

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

struct CWakeUp::Shared {
  std::mutex mutex;  // armed and time between the two threads
  CTime time;        // armed wake time, 0 when idle
  int armed = 0;
};

// What one waiter owns: the shared block and its own copies of the handles,
// closed when it ends.
struct CWakeUp::WaiterArgs {
  std::shared_ptr<Shared> shared;
  HWND owner = nullptr;
  HANDLE stop = nullptr;
  HANDLE timer = nullptr;
  ~WaiterArgs() {
    if (stop) ::CloseHandle(stop);
    if (timer) ::CloseHandle(timer);
  }
};

namespace {
HANDLE Duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return nullptr;
  return copy;
}
}  // namespace

CWakeUp::CWakeUp() : m_shared(std::make_shared<Shared>()) {
  m_stopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CWakeUp::~CWakeUp() {
  Cancel(0, 1);
  if (m_keepAwake) SetKeepAwake(0);
  if (m_timer) ::CloseHandle(m_timer);
  if (m_stopEvent) ::CloseHandle(m_stopEvent);
}

bool CWakeUp::IsArmed() const {
  std::lock_guard<std::mutex> hold(m_shared->mutex);
  return m_shared->armed != 0;
}

CTime CWakeUp::GetArmedTime() const {
  std::lock_guard<std::mutex> hold(m_shared->mutex);
  return m_shared->time;
}

void CWakeUp::Tell(HWND owner, int code, CTime time) {
  if (!owner) return;
  // The time lives for the length of the call, as the message promises.
  CTime told = time;
  ::SendMessageA(owner, kWakeUpMessage, static_cast<WPARAM>(code),
                 told.GetTime() != 0 ? reinterpret_cast<LPARAM>(&told) : 0);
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
    // A waiter left from an earlier arming has its own stop event: it is not
    // woken by this arming's.
    if (m_stopEvent) ::CloseHandle(m_stopEvent);
    m_stopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
      std::lock_guard<std::mutex> hold(m_shared->mutex);
      m_shared->time = time;
      m_shared->armed = 1;
    }
    auto* args = new WaiterArgs;
    args->shared = m_shared;
    args->owner = m_owner;
    args->stop = m_stopEvent ? Duplicate(m_stopEvent) : nullptr;
    args->timer = Duplicate(m_timer);
    if (args->stop && args->timer)
      m_thread = ::CreateThread(nullptr, 0, &CWakeUp::WaiterProc, args, 0, nullptr);
    if (m_thread) {
      armed = 1;
    } else {
      delete args;
      ::CancelWaitableTimer(m_timer);
      std::lock_guard<std::mutex> hold(m_shared->mutex);
      m_shared->time = CTime();
      m_shared->armed = 0;
    }
  }
  if (armed) Tell(m_owner, kWakeArmed, time);
  m_cancelling = 0;
  return armed;
}

DWORD WINAPI CWakeUp::WaiterProc(void* args) {
  auto* own = static_cast<WaiterArgs*>(args);
  Wait(*own);
  delete own;
  return 0;
}

void CWakeUp::Wait(const WaiterArgs& args) {
  HANDLE handles[2] = {args.stop, args.timer};
  DWORD result = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  if (result == WAIT_OBJECT_0) return;
  // Whoever clears the armed flag reports the end of this arming: the waiter
  // here, or Cancel. A cancel that comes first leaves nothing to report.
  CTime time;
  {
    std::lock_guard<std::mutex> hold(args.shared->mutex);
    if (!args.shared->armed) return;
    args.shared->armed = 0;
    time = args.shared->time;
    args.shared->time = CTime();
  }
  int code = kWakeWaitFailed;
  if (result == WAIT_OBJECT_0 + 1) {
    RepairNetwork();
    code = kWakeFired;
  }
  Tell(args.owner, code, time);
}

void CWakeUp::JoinWaiter() {
  if (!m_thread) return;
  if (m_stopEvent) ::SetEvent(m_stopEvent);
  // The waiter may be sending its last message to a window of this thread:
  // take sent messages while waiting, or both would wait for ever. A waiter
  // still busy with the network repair after kJoinWaitMs is left to finish
  // on its own: it owns everything it uses. On the window thread this is a
  // wait like its others: what comes in meanwhile is left for its own loop.
  const CUiThreadWait waiting("the wake-up timer's waiter");
  const DWORD started = ::GetTickCount();
  for (;;) {
    const DWORD spent = ::GetTickCount() - started;
    const DWORD left = spent < kJoinWaitMs ? kJoinWaitMs - spent : 0;
    DWORD r = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, left, QS_SENDMESSAGE);
    if (r == WAIT_TIMEOUT) {
      LogEventText(kLogSystem, 0, nullptr, -1, 0, 0,
                   "Wake-up: the network repair is still running; it finishes on its own");
      break;
    }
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
    std::lock_guard<std::mutex> hold(m_shared->mutex);
    wasArmed = m_shared->armed;
    time = m_shared->time;
    m_shared->armed = 0;
    m_shared->time = CTime();
  }
  if (!final) m_ownerCancelled = 1;
  int result = 0;
  if (wasArmed) {
    result = m_timer && ::CancelWaitableTimer(m_timer) ? 1 : 0;
    if (tellOwner) Tell(m_owner, kWakeCancelled, time);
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

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("WakeUpOptions", [](CHookCensus& census) {
  // The record also holds a diagnostics switch; only its links are listed.
  const WakeUpOptions& options = GetWakeUpOptions();
  TW_HOOK_ROW_MIXED(census, "WakeUpOptions", options, RunTool, LinkSource::kDefault,
                    "a test seam; empty means RunHidden on the tool's full path");
  TW_HOOK_ROW_MIXED(census, "WakeUpOptions", options, MonitorOn, LinkSource::kDefault,
                    "a test seam; empty means TurnMonitorOn");
});
}  // namespace
