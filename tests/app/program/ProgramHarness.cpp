/*
 * Starts and drives the real program for the tests. Launch sets the data-root, test-routing and
 * start-trace environment variables only around CreateProcessA, so the child inherits them and the
 * test process does not keep them. RunningProgram waits until the main window shows clock text,
 * probes it with WM_NULL, and closes it with the external close message, terminating with 99 when
 * that times out. ProgramDataScope snapshots the in-process options and the Options.ini text and
 * puts both back when it is destroyed. The window finders tell the main window from boxes and
 * dialogs by the property keyed by the startup atom; the text helpers split text on '\n' to find
 * log lines or a saved auction's line.
 */
#include "tests/app/program/ProgramHarness.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program/MainApp.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "base/StartupTrace.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/TestRouting.h"
#include "resources/resource.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {
// Registry root under HKEY_CURRENT_USER; SetProgramProfileInt and DeleteProgramProfileValue append
// a section to it, such as "Options\\General".
constexpr char kProfileRoot[] = "Software\\Tarnwick Free\\Tarnwick Free\\";

std::string ExePath() {
  return WinPathOf(TW_TARNWICK_EXE);
}

// The start-up marks of the newest launch, for saying how far a start got
// that did not come up: one file per test program, in the temporary folder.
const std::string& StartTraceFile() {
  // Built once, on first use; the process id in the name gives each test program its own file in
  // the temporary folder.
  static const std::string file = [] {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "tarnwick-start-" + std::to_string(::GetCurrentProcessId()) + ".txt";
  }();
  return file;
}

// Read by Launch on every start: when false, the routing variable is set to null, which removes
// it, so the child starts without it.
bool g_testRouting = true;

// The trace file is deleted before each launch so that it holds only this start's marks; all three
// variables are removed again after CreateProcessA, whether or not it succeeded.
bool Launch(const std::string& arguments, PROCESS_INFORMATION* process,
            const std::string& traceFile = StartTraceFile()) {
  ::SetEnvironmentVariableA(kDataRootVariable, UseTestDataRoot().c_str());
  ::SetEnvironmentVariableA(kTestRoutingVariable, g_testRouting ? "1" : nullptr);
  ::DeleteFileA(traceFile.c_str());
  ::SetEnvironmentVariableA(kStartupTraceVariable, traceFile.c_str());
  const std::string exe = ExePath();
  // The exe path is quoted as the first word of the command line; the arguments follow after one
  // space, or nothing follows when they are empty. The line is passed as a writable buffer.
  std::string line = "\"" + exe + "\"";
  if (!arguments.empty()) line += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  const BOOL ok = ::CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, process);
  ::SetEnvironmentVariableA(kDataRootVariable, nullptr);
  ::SetEnvironmentVariableA(kTestRoutingVariable, nullptr);
  ::SetEnvironmentVariableA(kStartupTraceVariable, nullptr);
  return ok != FALSE;
}
}  // namespace

void SetProgramTestRouting(bool on) {
  g_testRouting = on;
}

struct ProgramDataScope::Saved {
  AppOptions options;
};

// Saved copies only the AppOptions part of the settings object; the scope owns it through a raw
// pointer that its destructor deletes.
ProgramDataScope::ProgramDataScope() : m_saved(new Saved{static_cast<AppOptions&>(GetAppSettings())}) {
  m_optionsPath = GetAppSettings().GetSettingsFolder() + "\\Options.ini";
  // Whether Options.ini existed decides whether the destructor writes its old text back or deletes
  // a file that the test created.
  m_hadOptions = ::GetFileAttributesA(m_optionsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (m_hadOptions) m_optionsText = ReadWholeFile(m_optionsPath);
}

ProgramDataScope::~ProgramDataScope() {
  // The in-process options are put back first, then the INI cache is flushed, and only then is the
  // file on disk replaced or removed.
  GetAppSettings().RestoreOptionsForTests(m_saved->options);
  delete m_saved;
  // The INI functions keep files cached: flush before the file is replaced.
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_optionsPath.c_str());
  if (m_hadOptions)
    WriteWholeFile(m_optionsPath, m_optionsText);
  else
    ::DeleteFileA(m_optionsPath.c_str());
}

bool LaunchProgram(const std::string& arguments, PROCESS_INFORMATION* process) {
  return Launch(arguments, process);
}

bool LaunchProgramTraced(const std::string& arguments, const std::string& traceFile,
                         PROCESS_INFORMATION* process) {
  return Launch(arguments, process, traceFile);
}

// make writes the auctions through a HeadlessCore with default options. firstRunDone sets FirstRun
// to 1, otherwise the value is removed. The main view's saved Size is always removed, so no size
// from an earlier run carries over. Returns the core's file path.
std::string PrepareProgramData(FakeAuctionSite& site, bool firstRunDone, const std::function<void()>& make) {
  HeadlessCore core(site);
  HeadlessOptions options;
  core.Prepare(options, make);
  if (firstRunDone)
    SetProgramProfileInt("Options\\General", "FirstRun", 1);
  else
    DeleteProgramProfileValue("Options\\General", "FirstRun");
  DeleteProgramProfileValue("Views\\MainViewFree", "Size");
  return core.FilePath();
}

void SetProgramProfileInt(const char* section, const char* key, int value) {
  HKEY handle = nullptr;
  const std::string path = std::string(kProfileRoot) + section;
  // The key is created when missing; if that fails, nothing is written and no error is reported.
  // The int is stored as REG_DWORD, so -1 is stored as 0xFFFFFFFF.
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
    return;
  const DWORD v = static_cast<DWORD>(value);
  ::RegSetValueExA(handle, key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
  ::RegCloseKey(handle);
}

void DeleteProgramProfileValue(const char* section, const char* key) {
  HKEY handle = nullptr;
  const std::string path = std::string(kProfileRoot) + section;
  // The key is only opened, never created: a missing key or value leaves nothing to do.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(handle, key);
  ::RegCloseKey(handle);
}

namespace {
// The first top-level window of a process that match accepts, or null.
HWND FindWindowOfProcess(DWORD processId, bool (*match)(HWND)) {
  // Passed to the callback through the LPARAM; the callback returns FALSE at the first match, so
  // when several windows match, the enumeration order decides which one is returned.
  struct Search {
    DWORD pid;
    bool (*match)(HWND);
    HWND found;
  } search = {processId, match, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid || !s->match(window)) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}
}  // namespace

HWND FindProgramWindow(DWORD processId) {
  // Only the program's main window carries the property keyed by the startup atom; any window of
  // the process without it is not the main window.
  return FindWindowOfProcess(
      processId, [](HWND window) { return ::GetPropA(window, MAKEINTATOM(GetStartupAtom())) != nullptr; });
}

HWND FindMessageBoxOf(DWORD processId) {
  // Any visible #32770 window of the process counts here, so a common file dialog is found as a
  // box too.
  return FindWindowOfProcess(processId, [](HWND window) {
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof(name));
    // The main window is a dialog too, and is no box.
    return std::strcmp(name, "#32770") == 0 && ::IsWindowVisible(window) != FALSE &&
           ::GetPropA(window, MAKEINTATOM(GetStartupAtom())) == nullptr;
  });
}

bool AnswerFileDialog(DWORD processId, const char* caption, const std::string& path, DWORD timeoutMs) {
  // Static because the matcher is a lambda without captures, converted to a function pointer, and
  // so cannot capture caption; this also means two threads cannot call this function at the same
  // time.
  static std::string wanted;
  wanted = caption;
  HWND dialog = nullptr;
  const bool came = PumpUntil(
      [&] {
        dialog = FindWindowOfProcess(processId, [](HWND window) {
          char text[64] = {};
          ::GetWindowTextA(window, text, sizeof(text));
          return ::IsWindowVisible(window) != FALSE && wanted == text;
        });
        return dialog != nullptr;
      },
      timeoutMs);
  if (!came) return false;
  // The file name box is an edit inside the combo box of a ComboBoxEx.
  HWND name = ::GetDlgItem(dialog, 0x47C);
  // Each step descends only when its child exists, so name ends as the innermost of the combo box
  // and edit that were found.
  if (HWND combo = name != nullptr ? ::FindWindowExA(name, nullptr, "ComboBox", nullptr) : nullptr)
    name = combo;
  if (HWND edit = name != nullptr ? ::FindWindowExA(name, nullptr, "Edit", nullptr) : nullptr) name = edit;
  // The OK button is found by walking the dialog's Button children until one has the control id
  // IDOK.
  HWND button = ::FindWindowExA(dialog, nullptr, "Button", nullptr);
  while (button != nullptr && ::GetDlgCtrlID(button) != IDOK)
    button = ::FindWindowExA(dialog, button, "Button", nullptr);
  if (name == nullptr || button == nullptr) return false;
  ::SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageA(button, BM_CLICK, 0, 0);
  // Success means the dialog closed within a second wait of up to timeoutMs after the click.
  return PumpUntil([&] { return !::IsWindow(dialog); }, timeoutMs);
}

// Each Static child with text adds one line ending in '\n', cut at 1023 characters; a box with no
// such child yields an empty string.
std::string MessageBoxText(HWND box) {
  std::string text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM lp) -> BOOL {
        char name[16] = {}, line[1024] = {};
        ::GetClassNameA(child, name, sizeof(name));
        if (::lstrcmpiA(name, "Static") == 0 && ::GetWindowTextA(child, line, sizeof(line)) > 0)
          *reinterpret_cast<std::string*>(lp) += std::string(line) + "\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

RunningProgram::~RunningProgram() {
  if (m_process.hProcess != nullptr) {
    // A program still running is closed through Close with a 30 s bound, so it may be terminated
    // here.
    if (!HasEnded()) Close(30000);
    ::CloseHandle(m_process.hProcess);
    ::CloseHandle(m_process.hThread);
  }
}

bool RunningProgram::Start(const std::string& arguments, DWORD timeoutMs) {
  if (!Launch(arguments, &m_process)) {
    std::fprintf(stderr, "RunningProgram: tarnwick.exe could not be started (error %lu)\n", ::GetLastError());
    return false;
  }
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < timeoutMs) {
    // Polls in 100 ms steps; a process that ends before its window is ready is reported with its
    // exit code instead of waiting out the timeout.
    if (::WaitForSingleObject(m_process.hProcess, 100) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(m_process.hProcess, &code);
      SayWhyNotStarted("ended with exit code " + std::to_string(code), start);
      return false;
    }
    m_window = FindProgramWindow(m_process.dwProcessId);
    // Started once the status timer has run: the start-up messages the
    // window posted to itself have all been handled by then.
    char clock[256] = {};
    if (m_window != nullptr && ::IsWindowVisible(m_window) &&
        ::GetDlgItemTextA(m_window, IDC_MAIN_CLOCK, clock, sizeof(clock)) > 0)
      return true;
  }
  // Says whether no main window was ever found or a window was found that never showed clock text.
  SayWhyNotStarted(m_window == nullptr ? "showed no main window" : "had not finished its start", start);
  return false;
}

void RunningProgram::SayWhyNotStarted(const std::string& what, DWORD start) const {
  std::fprintf(stderr, "RunningProgram: tarnwick.exe %s after %lu ms; its start-up marks:\n%s\n",
               what.c_str(), static_cast<unsigned long>(::GetTickCount() - start),
               ReadWholeFile(StartTraceFile()).c_str());
}

bool RunningProgram::HasEnded() const {
  return m_process.hProcess == nullptr || ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0;
}

bool RunningProgram::Answers(DWORD timeoutMs) const {
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG fails at once for a window the system considers hung. Returns false when
  // Start found no window.
  return m_window != nullptr &&
         ::SendMessageTimeoutA(m_window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &answer) != 0;
}

// Returns -1 when nothing was started or when the process had to be terminated with 99; otherwise
// it returns the exit code. The handles stay open until the destructor runs.
int RunningProgram::Close(DWORD timeoutMs) {
  if (m_process.hProcess == nullptr) return -1;
  if (m_window != nullptr) ::PostMessageA(m_window, GetExternalMessage(), kExternalClose, 0);
  if (::WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(m_process.hProcess, 99);
    ::WaitForSingleObject(m_process.hProcess, 5000);
    return -1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(m_process.hProcess, &code);
  return static_cast<int>(code);
}

// Returns -2 when the launch fails, -1 after a timeout (the process is terminated with 99),
// otherwise the exit code; the elapsed time includes the launch.
int RunProgramToEnd(const std::string& arguments, DWORD timeoutMs, DWORD* elapsedMs) {
  PROCESS_INFORMATION process = {};
  const DWORD start = ::GetTickCount();
  if (!Launch(arguments, &process)) return -2;
  int result = -1;
  if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    result = static_cast<int>(code);
  } else {
    ::TerminateProcess(process.hProcess, 99);
  }
  if (elapsedMs != nullptr) *elapsedMs = ::GetTickCount() - start;
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return result;
}

std::vector<std::string> ReadListRowsOfOtherProcess(HWND list) {
  std::vector<std::string> rows;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(list, &pid);
  // The list lives in another process, so the LVITEMA and its text buffer must be in that
  // process's memory for LVM_GETITEMTEXTA: one block holds the struct followed by 1024 text bytes.
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return rows;
  constexpr int kTextSize = 1024;
  char* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + kTextSize, MEM_COMMIT, PAGE_READWRITE));
  if (remote != nullptr) {
    const HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Without a header, the list is read as a single column.
    const int columns =
        header != nullptr ? static_cast<int>(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
      std::string line;
      for (int column = 0; column < columns; ++column) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.iSubItem = column;
        item.pszText = remote + sizeof(LVITEMA);
        item.cchTextMax = kTextSize;
        char text[kTextSize] = "";
        SIZE_T moved = 0;
        // One zero byte is written to the remote buffer first, so a cell the list leaves unfilled
        // reads back as an empty string.
        if (::WriteProcessMemory(process, remote, &item, sizeof(item), &moved) &&
            ::WriteProcessMemory(process, remote + sizeof(LVITEMA), text, 1, &moved)) {
          ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote));
          ::ReadProcessMemory(process, remote + sizeof(LVITEMA), text, kTextSize - 1, &moved);
        }
        text[kTextSize - 1] = '\0';
        // Cells are joined with " | "; for example, three columns give "a | b | c".
        if (column > 0) line += " | ";
        line += text;
      }
      rows.push_back(line);
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return rows;
}

// Splits on '\n' and keeps lines holding both strings; an empty also matches every line. A text
// ending in '\n' gives no empty last line, and a trailing '\r' stays in its line.
std::vector<std::string> LinesHolding(const std::string& text, const std::string& what,
                                      const std::string& also) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.find(what) != std::string::npos && line.find(also) != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool SavedAuction(const std::string& fileText, const std::string& number, CAuctionItem* auction) {
  size_t at = 0;
  while (at < fileText.size()) {
    size_t end = fileText.find('\n', at);
    if (end == std::string::npos) end = fileText.size();
    const std::string line = fileText.substr(at, end - at);
    at = end + 1;
    // A prefix match: the first line that starts with number is parsed, and its parse result is
    // returned without looking at later lines; a longer number that begins with the same digits
    // matches too.
    if (line.compare(0, number.size(), number) != 0) continue;
    return ParseAuctionLine(line, *auction) == kLineRead;
  }
  return false;
}

namespace {
struct ChildSearch {
  int id;
  const char* className;
  HWND found;
};
}  // namespace

HWND FindDescendant(HWND top, int id, const char* className) {
  ChildSearch search = {id, className, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<ChildSearch*>(data);
        char name[64] = "";
        if (s->className != nullptr) ::GetClassNameA(window, name, sizeof(name));
        // With a class name, the id is ignored and the first descendant of that class wins;
        // otherwise the first descendant with that control id wins.
        if (s->className != nullptr ? std::strcmp(name, s->className) != 0 : ::GetDlgCtrlID(window) != s->id)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ShowPaneWith(HWND main, UINT pane, int id) {
  // The pane command is sent only while the control is missing or hidden, at most twice; a final
  // look after the loop decides the result.
  for (int tries = 0; tries < 2; ++tries) {
    HWND control = FindDescendant(main, id);
    if (control != nullptr && ::IsWindowVisible(control)) return control;
    ::SendMessageA(main, WM_COMMAND, pane, 0);
  }
  HWND control = FindDescendant(main, id);
  return control != nullptr && ::IsWindowVisible(control) ? control : nullptr;
}
