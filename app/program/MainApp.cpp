#include "app/program/MainApp.h"

#include "framework/Win.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/program/CommandLine.h"
#include "app/program/CompositionRoot.h"
#include "app/program/MainDlg.h"
#include "app/program/SingleCopy.h"
#include "core/AppCore.h"
#include "engine/executor/SystemClock.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/TestRouting.h"
#include "base/StartupTrace.h"
#include "base/UiThread.h"
#include "resources/resource.h"

namespace {
// Every copy takes its reference to the atom and registers the message as
// soon as the process starts, before the application runs.
const ATOM g_startupAtom = ::GlobalAddAtomA("Tarnwick.ProgramIsStarted");
ATOM g_atomToDelete = g_startupAtom;
const UINT g_externalMessage = ::RegisterWindowMessageA("Tarnwick.External.Message");
std::string g_programPath;
std::string g_programFolder;
CMainApp* g_mainApp = nullptr;

// A start with a data folder of its own is a test of the program: it must
// never set the computer's clock.
BOOL RefuseClockSetting(const SYSTEMTIME*) {
  ::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}

std::string LoadText(UINT id) {
  char buffer[512] = {};
  ::LoadStringA(GetResourceInstance(), id, buffer, sizeof(buffer));
  return buffer;
}

// "software\Tarnwick\Tarnwick\<section>" of the previous version, opened for
// reading and writing as that version did; null when it cannot be.
HKEY OpenOldSection(const char* section) {
  HKEY software = nullptr, first = nullptr, second = nullptr, key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS)
    return nullptr;
  if (::RegCreateKeyExA(software, "Tarnwick", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &first,
                        nullptr) == ERROR_SUCCESS) {
    if (::RegCreateKeyExA(first, "Tarnwick", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &second,
                          nullptr) == ERROR_SUCCESS) {
      if (::RegOpenKeyExA(second, section, 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
      ::RegCloseKey(second);
    }
    ::RegCloseKey(first);
  }
  ::RegCloseKey(software);
  return key;
}

void BringRunningCopyForward(HWND running) {
  // What the user must answer first is the running copy's last active popup
  // (its modal dialog, when one is open): that comes to the front, over the
  // main window it belongs to. The shows are asynchronous and run in order
  // on the copy's own thread, so the popup's comes last.
  HWND front = ::GetLastActivePopup(running);
  if (front == nullptr || !::IsWindowVisible(front)) front = running;
  if (!::IsWindowVisible(running)) ::ShowWindowAsync(running, SW_SHOW);
  if (::IsIconic(running)) ::ShowWindowAsync(running, SW_RESTORE);
  if (front != running) ::ShowWindowAsync(front, SW_SHOW);
  ::SetForegroundWindow(front);
}

}  // namespace

ATOM GetStartupAtom() {
  return g_startupAtom;
}

UINT GetExternalMessage() {
  return g_externalMessage;
}

const std::string& GetProgramPath() {
  return g_programPath;
}

const std::string& GetProgramFolder() {
  return g_programFolder;
}

CMainApp* GetMainApp() {
  return g_mainApp;
}

BOOL CALLBACK FindRunningInstance(HWND window, LPARAM lParam) {
  if (g_startupAtom != 0 && ::GetPropA(window, MAKEINTATOM(g_startupAtom)) != nullptr) {
    *reinterpret_cast<HWND*>(lParam) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindRunningCopy() {
  HWND found = nullptr;
  ::EnumWindows(&FindRunningInstance, reinterpret_cast<LPARAM>(&found));
  return found;
}

int StartProgramByPath(const std::string& program, const std::string& parameters) {
  if (program.empty()) return 0;
  std::string commandLine = "\"" + program + "\"";
  if (!parameters.empty()) commandLine += " " + parameters;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  if (::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 1;
  }
  const auto shell = reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), "", SW_SHOW));
  return shell > 32 ? 1 : 0;
}

int CMainApp::GetRegistryProfileInt(const char* section, const char* key, int defaultValue) {
  HKEY sectionKey = OpenOldSection(section);
  if (sectionKey == nullptr) return defaultValue;
  DWORD value = 0, type = 0, size = sizeof(value);
  const LONG r = ::RegQueryValueExA(sectionKey, key, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(sectionKey);
  if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value)) return defaultValue;
  return static_cast<int>(value);
}

std::string CMainApp::GetRegistryProfileString(const char* section, const char* key,
                                               const char* defaultValue) {
  const std::string fallback = defaultValue != nullptr ? defaultValue : "";
  HKEY sectionKey = OpenOldSection(section);
  if (sectionKey == nullptr) return fallback;
  char buffer[4096] = {};
  DWORD type = 0, size = sizeof(buffer) - 1;
  const LONG r = ::RegQueryValueExA(sectionKey, key, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  ::RegCloseKey(sectionKey);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
  buffer[sizeof(buffer) - 1] = '\0';
  return buffer;
}

void CMainApp::RequestRestart(const std::string& program, const std::string& parameters) {
  m_restartRequested = 1;
  m_restartProgram = program;
  m_restartParameters = parameters;
}

std::string CMainApp::SingleCopyScope() {
  char user[256] = {};
  DWORD size = sizeof(user);
  if (!::GetUserNameA(user, &size)) user[0] = '\0';
  const char* root = std::getenv(kDataRootVariable);
  return SingleCopyName(user, root != nullptr ? root : "");
}

bool CMainApp::InitInstance() {
  StartupMark("application: starting");
  g_mainApp = this;
  // This thread runs every window of the program: the reads only it may make
  // without a lock check their caller against it.
  RegisterUiThread();
  // First of all: one copy per user (per data folder for a start with its
  // own). A later start never runs a core; it waits for the first copy's
  // window to hand its record over.
  HWND running = nullptr;
  if (!m_singleCopy.Take(SingleCopyScope()) && !WaitForRunningCopy(&running)) return false;
  ::OleInitialize(nullptr);
  ::LoadLibraryA("riched20.dll");
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&icc);
  StartupMark("application: OLE, rich edit and common controls");

  if (const char* root = std::getenv(kDataRootVariable); root != nullptr && root[0] != '\0') {
    SetAppDataRootForTests(root);
    SetLocalTimeSetter(&RefuseClockSetting);
  }
  // Once, before the settings are loaded: only a test start, with a data
  // folder of its own and the switch, takes the routing settings.
  AllowTestRouting(TestRoutingAskedFor(kDataRootVariable));
  SetRegistryKey(LoadText(IDS_APP_NAME).c_str(), LoadText(57344).c_str());

  m_startRecord = InstanceMessage();
  ParseCommandLine(g_programFolder, g_programPath, m_commandLine.c_str(), &m_minimizeAtStart, &m_startRecord);
  m_startData.dwData = InstanceMessage::kSize;
  m_startData.cbData = InstanceMessage::kSize;
  m_startData.lpData = &m_startRecord;

  // A copy that begins its end while this start hands over takes nothing:
  // this start waits for the copy after it, or runs as that copy itself.
  while (running != nullptr) {
    const HandOver handOver = HandOverToRunningCopy(running);
    if (handOver != HandOver::kCopyEnding) {
      SetExitCode(handOver == HandOver::kDone ? 0 : 1);
      return false;
    }
    // The clock was set already: there is nobody left to tell.
    if (m_startRecord.Kind == InstanceMessage::KindSetClock) {
      SetExitCode(0);
      return false;
    }
    if (!WaitForRunningCopy(&running)) return false;
  }

  // Every upward link of the lower folders, in one place.
  StartupMark("application: no running copy");
  ComposeProgram();
  m_accelerators = ::LoadAcceleratorsA(GetResourceInstance(), MAKEINTRESOURCEA(IDA_MAIN));
  m_mainDlg = new CMainDlg;
  StartupMark("application: main window constructed");
  ComposeMainWindow(m_mainDlg->Seams);
  m_mainDlg->SetMinimizeAtStart(m_minimizeAtStart);
  if (m_startRecord.Kind == InstanceMessage::KindAddAuction ||
      m_startRecord.Kind == InstanceMessage::KindAddAuctionAlt)
    m_mainDlg->SetStartupRecord(&m_startData);
  const INT_PTR result = m_mainDlg->DoModal();
  if (m_accelerators != nullptr) ::DestroyAcceleratorTable(m_accelerators);
  m_accelerators = nullptr;
  CMainDlg* dlg = m_mainDlg;
  m_mainDlg = nullptr;
  delete dlg;
  SetExitCode(result == -1 ? 1 : 0);
  return false;
}

bool CMainApp::WaitForRunningCopy(HWND* running) {
  *running = m_singleCopy.WaitForFirstWindow(g_startupAtom, kFirstWindowWaitMs);
  if (*running != nullptr || m_singleCopy.Held()) return true;
  TellStartEnds(m_singleCopy.HolderIsForeign()   ? kNameHeldByAnother
                : m_singleCopy.HolderWasEnding() ? kEndingCopyHangs
                                                 : kNoWindowCame);
  SetExitCode(1);
  return false;
}

CMainApp::HandOver CMainApp::HandOverToRunningCopy(HWND running) {
  SetProfileFolder(GetAppSettings().GetSettingsFolder().c_str());
  // Nothing here may wait on the running copy's window thread without a
  // bound: a copy that hangs must not hold every later start.
  if (GetProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0) == 0) BringRunningCopyForward(running);
  if (m_startRecord.Kind == InstanceMessage::KindSetClock) {
    // The running copy takes the synchronisation as it stands after the
    // set: eBay's time at that moment and the offset left (the time zone's
    // whole hours and the rest of the correction).
    if (RunClockSetStart(m_startRecord, &m_startRecord) != 0) return HandOver::kNotDone;
  }
  // The record goes as WM_COPYDATA; a start without one asks the window
  // whether it answers at all.
  const bool record = m_startRecord.Kind != InstanceMessage::KindNone;
  DWORD_PTR answer = 0;
  const bool sent = ::SendMessageTimeoutA(running, record ? WM_COPYDATA : WM_NULL, 0,
                                          record ? reinterpret_cast<LPARAM>(&m_startData) : 0,
                                          SMTO_ABORTIFHUNG, kHandOverWaitMs, &answer) != 0;
  // An ending copy withdraws its window's property first, says it is ending
  // and refuses a record; a window that is gone has ended.
  const bool ending = !::IsWindow(running) || ::GetPropA(running, MAKEINTATOM(g_startupAtom)) == nullptr ||
                      m_singleCopy.HolderIsEnding();
  const HandOver handOver = JudgeHandOver(record, sent, answer, ending);
  if (handOver == HandOver::kNotDone) TellStartEnds(record ? kCopyDoesNotTakeRecord : kCopyDoesNotAnswer);
  return handOver;
}

CMainApp::HandOver CMainApp::JudgeHandOver(bool record, bool sent, DWORD_PTR answer, bool copyEnding) {
  // A record the copy took is its own from here on, even should the copy
  // begin its end right after: this start must not add it a second time.
  if (record && sent && answer != 0) return HandOver::kDone;
  // A refused record: the copy is ending.
  if ((record && sent) || copyEnding) return HandOver::kCopyEnding;
  return sent ? HandOver::kDone : HandOver::kNotDone;
}

void CMainApp::TellStartEnds(StartEnd why) const {
  std::string text;
  switch (why) {
    case kNameHeldByAnother:
      text =
          "Tarnwick cannot start: another program holds the name that a running Tarnwick keeps for "
          "itself (" +
          m_singleCopy.Name() +
          "), and it is no copy of Tarnwick.\n\nEnd that program, then start "
          "Tarnwick again.";
      break;
    case kNoWindowCame:
      text = "Tarnwick is already running, but its window did not appear, and it has not answered for " +
             std::to_string(kFirstWindowWaitMs / 1000) +
             " seconds.\n\nIf it does not appear, end that copy of Tarnwick (in the Task Manager), then "
             "start Tarnwick again.";
      break;
    case kEndingCopyHangs:
      text = "Tarnwick is ending, but it has not answered for " +
             std::to_string(CSingleCopy::kEndingQuietMs / 1000) +
             " seconds.\n\nIf it does not end, end that copy of Tarnwick (in the Task Manager), then start "
             "Tarnwick again.";
      break;
    case kCopyDoesNotTakeRecord:
      text =
          "Tarnwick is already running, but it does not answer, so what this start handed over to it "
          "may not have reached it.\n\nWhen it answers again, look for the auction in its list (or check "
          "its clock), and add the auction there if it is missing.";
      break;
    case kCopyDoesNotAnswer:
      text =
          "Tarnwick is already running, but it does not answer.\n\nIf it stays so, end that copy of "
          "Tarnwick (in the Task Manager), then start Tarnwick again.";
      break;
  }
  ::MessageBoxA(nullptr, text.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

int CMainApp::ExitInstance() {
  if (g_atomToDelete != 0) ::GlobalDeleteAtom(g_atomToDelete);
  g_atomToDelete = 0;
  // Before the restart: the new copy must find the name free.
  m_singleCopy.Release();
  if (m_restartRequested) StartRestartCommand();
  ::OleUninitialize();
  const int code = CWinApp::ExitInstance();
  if (ThreadsEndedByForce()) {
    // Everything is saved and the restart, if any, has begun. A thread
    // ended by force may have held one of the runtime's locks, which the
    // runtime's own end would wait for for ever: the process ends here.
    std::fflush(nullptr);
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  }
  return code;
}

void CMainApp::StartRestartCommand() {
  StartProgramByPath(m_restartProgram, m_restartParameters);
}

bool CMainApp::ProcessMessageFilter(int code, MSG* msg) {
  if (m_mainDlg != nullptr && m_mainDlg->m_hWnd != nullptr) {
    if (m_accelerators != nullptr && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        ::TranslateAcceleratorA(m_mainDlg->m_hWnd, m_accelerators, msg))
      return true;
  }
  return CWinApp::ProcessMessageFilter(code, msg);
}
