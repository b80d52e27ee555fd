// The program's start: how long tarnwick.exe takes, on a data folder of
// 1,000 auctions, until its main window is visible with the grid's rows
// painted; its working set then and after 30 s of idling; and the processor
// time it used in those 30 s. The same for a bare window program, the floor
// that Wine itself sets. Runs under Wine on a display (scripts/bench.sh).
//
// Environment: STARTUPBENCH_RUNS (timed starts per program, default 5),
// STARTUPBENCH_IDLE_SECONDS (default 30), STARTUPBENCH_PROGRAM (another
// build of the program to measure, e.g. an older one for comparison),
// STARTUPBENCH_SMAPS (a file name: the measured program's memory map with
// each mapping's resident size, Linux's smaps, is copied there when its
// window is shown, to see what the working set is made of). With TARNWICK_STARTUP_TRACE set,
// one more start of the program writes its start-up marks there and they
// are printed.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/StartupTrace.h"
#include "base/SyncObjects.h"
#include "bench/BenchHarness.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/support/AuctionListAccess.h"
#include "settings/TestRouting.h"

#include <commctrl.h>
#include <psapi.h>

namespace {

int kAuctions = 1000;          // STARTUPBENCH_AUCTIONS
constexpr int kGridId = 1000;  // the main window's auction grid
// The grid's call message and its row count operation.
constexpr UINT kGridCall = WM_USER + 1451;
constexpr WPARAM kGridCallItemCount = 12;
constexpr char kGridClass[] = "IGridCtrl";
constexpr char kDataRootVariable[] = "TARNWICK_DATA_ROOT";
constexpr char kStartupProperty[] = "Tarnwick.ProgramIsStarted";
constexpr char kProfileRoot[] = "Software\\Tarnwick Free\\Tarnwick Free\\";
constexpr DWORD kStartTimeoutMs = 60000;
// Often enough for a measure of about a second, seldom enough not to hold
// up the program through the shared wineserver.
constexpr DWORD kPollMs = 15;

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, sizeof(path));
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\'));
}

// ---- The data folder ----

CAuctionItem* MakeAuction(int k, CTime now) {
  auto* a = new CAuctionItem(0);
  std::snprintf(a->ItemNumber, sizeof(a->ItemNumber), "%d", 310000000 + k);
  std::snprintf(a->Title, sizeof(a->Title), "Vintage camera lens %d with case, 50mm f/1.8", k);
  std::snprintf(a->Seller, sizeof(a->Seller), "seller_%d", k % 97);
  std::snprintf(a->Location, sizeof(a->Location), "Leeds, United Kingdom");
  a->State = 33;
  a->CurrentPrice = 1000 + k;
  a->BidCount = k % 12;
  // Days ahead: nothing is due while the benchmark runs.
  a->EndTime = CTime(now.GetTime() + 3 * 86400 + k * 60);
  a->SnipeKind = 1;
  a->MaxBid = 5000;
  a->LeadSeconds = 8;
  return a;
}

void SetProfileInt(const char* section, const char* key, DWORD value) {
  HKEY handle = nullptr;
  const std::string path = std::string(kProfileRoot) + section;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExA(handle, key, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  ::RegCloseKey(handle);
}

void DeleteProfileValue(const char* section, const char* key) {
  HKEY handle = nullptr;
  const std::string path = std::string(kProfileRoot) + section;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &handle) != ERROR_SUCCESS) return;
  ::RegDeleteValueA(handle, key);
  ::RegCloseKey(handle);
}

// Options with nothing that reaches out by itself (every address routed to a
// closed local port), 1,000 auctions in the data folder's auction file, and
// the first run over. Returns false when the folder cannot be made.
bool PrepareDataFolder(const std::string& root) {
  if (!::CreateDirectoryA(root.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (!SetAppDataRootForTests(root.c_str())) return false;
  if (GetSyncObjects().CreateSyncObjects((".sb" + std::to_string(::GetCurrentProcessId())).c_str()) != 0)
    return false;
  CAppSettings& settings = GetAppSettings();
  SetProfileFolder(settings.GetSettingsFolder().c_str());
  settings.LoadSettings(nullptr, nullptr);
  settings.RefreshItemsOnStart = 0;
  settings.SynchronizeClock = 0;
  settings.RandomizeRefreshTime = 0;
  if (!settings.SetAutoRefresh(0)) return false;
  settings.IEAutoLogin = 0;
  settings.AutoUpdateDays = 0;
  if (!settings.SaveSettings(1, 1).Saved())
    std::fprintf(stderr, "StartupBench: the settings were not saved\n");
  WriteProfileStringEx("Options\\Internet", "ConnectTo", "::127.0.0.1:9");
  WriteProfileIntEx("Options\\Internet", "UseProxy", 0);

  CAuctionList& list = GetAuctionList();
  RequireDone(list.ClearAll(1), "the emptying of the lists");
  const CTime now = CTime::GetCurrentTime();
  for (int k = 0; k < kAuctions; ++k) ListedOf(list).Add(MakeAuction(k, now));
  CAuctionFile& file = GetAuctionFile();
  file.SetFileName((root + "\\Snipes.tw3").c_str());
  RequireDone(file.SaveFile(1), "the save");
  RequireDone(list.ClearAll(1), "the emptying of the lists");
  SetProfileInt("Options\\General", "FirstRun", 1);
  DeleteProfileValue("Views\\MainViewFree", "Size");
  return true;
}

// ---- Watching another process ----

// The process's Linux side, when it runs under Wine: the Z: drive shows
// /proc, and the process is found by its Wine prefix and program name. A
// Wine child keeps the Linux environment Wine started with, not the Windows
// one its parent gave it, so only what the bench itself was started with
// (the private prefix) tells our processes from other sessions' ones.
struct UnixProcess {
  std::string statPath, statusPath, smapsPath;
  bool Known() const { return !statPath.empty(); }
};

bool ReadSmallFile(const std::string& path, std::string& text) {
  text.clear();
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[8192];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(file);
  return !text.empty();
}

// The process whose environment carries the marker and whose command line
// names the program.
UnixProcess FindUnixProcess(const std::string& marker, const std::string& program) {
  UnixProcess found;
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA("Z:\\proc\\*", &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = entry.cFileName;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string environment;
    if (!ReadSmallFile("Z:\\proc\\" + name + "\\environ", environment)) continue;
    if (environment.find(marker) == std::string::npos) continue;
    std::string command;
    ReadSmallFile("Z:\\proc\\" + name + "\\cmdline", command);
    for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (command.find(program) == std::string::npos) continue;
    found.statPath = "Z:\\proc\\" + name + "\\stat";
    found.statusPath = "Z:\\proc\\" + name + "\\status";
    found.smapsPath = "Z:\\proc\\" + name + "\\smaps";
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  return found;
}

// Resident memory in MB: Linux's VmRSS under Wine, else the working set.
double WorkingSetMb(HANDLE process, const UnixProcess& unix) {
  std::string status;
  if (unix.Known() && ReadSmallFile(unix.statusPath, status)) {
    const size_t at = status.find("VmRSS:");
    if (at != std::string::npos) return std::atof(status.c_str() + at + 6) / 1024.0;
  }
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof(counters);
  if (::GetProcessMemoryInfo(process, &counters, sizeof(counters)))
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
  return -1;
}

// Copies the process's smaps (every mapping with its resident size) to a
// file; a large file, so read in the loop of ReadSmallFile.
void CopyMemoryMap(const UnixProcess& unix, const std::string& file) {
  std::string map;
  if (!unix.Known() || !ReadSmallFile(unix.smapsPath, map)) {
    std::printf("no memory map to copy\n");
    return;
  }
  HANDLE out = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(out, map.data(), static_cast<DWORD>(map.size()), &written, nullptr);
  ::CloseHandle(out);
}

// Processor time used so far, in ms: Linux's user and system time under
// Wine, else the process's kernel and user times.
double CpuMs(HANDLE process, const UnixProcess& unix) {
  std::string stat;
  if (unix.Known() && ReadSmallFile(unix.statPath, stat)) {
    // After "(name)" come the state and then fields 4 on; utime and stime
    // are fields 14 and 15, in clock ticks of 10 ms.
    const size_t close = stat.rfind(')');
    if (close != std::string::npos) {
      std::vector<std::string> fields;
      size_t at = close + 2;
      while (at < stat.size()) {
        const size_t end = stat.find(' ', at);
        fields.push_back(stat.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
      }
      if (fields.size() > 12) return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) * 10.0;
    }
  }
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  auto value = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (value(kernel) + value(user)) / 10000.0;
}

// Waits ms while answering this thread's messages: a program that sends
// to every top-level window must not wait on the benchmark.
void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    const DWORD spent = ::GetTickCount() - start;
    if (spent >= ms) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
  }
}

// ---- Seeing the window painted ----

HWND FindTopWindowOf(DWORD processId, bool wantProgram) {
  struct Search {
    DWORD pid;
    bool program;
    HWND found;
  } search = {processId, wantProgram, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s->pid) return TRUE;
        if (!::IsWindowVisible(window)) return TRUE;
        if (s->program) {
          const ATOM atom = ::GlobalFindAtomA(kStartupProperty);
          if (atom == 0 || ::GetPropA(window, MAKEINTATOM(atom)) == nullptr) return TRUE;
        }
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the band of the screen from top to top + height inside the
// window's client area shows text: a dominant background and enough pixels
// far from it. An unpainted area is one colour.
bool BandShowsText(HWND window, int top, int height) {
  RECT client = {};
  if (!::GetClientRect(window, &client) || client.right < 40 || client.bottom < top + height) return false;
  POINT origin = {0, top};
  ::ClientToScreen(window, &origin);
  const int width = std::min<int>(client.right, 600);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool text = false;
  if (bitmap != nullptr) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    ::GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    const int count = width * height;
    // The background: the most common of a few samples.
    DWORD background = pixels[0];
    int best = 0;
    for (int s = 0; s < 16; ++s) {
      const DWORD candidate = pixels[(s * count) / 16];
      int same = 0;
      for (int i = 0; i < count; i += 7) same += (pixels[i] & 0xFFFFFF) == (candidate & 0xFFFFFF) ? 1 : 0;
      if (same > best) best = same, background = candidate;
    }
    auto level = [](DWORD p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    int distant = 0;
    for (int i = 0; i < count; ++i) {
      const int difference = static_cast<int>(level(pixels[i])) - static_cast<int>(level(background));
      if (difference > 240 || difference < -240) ++distant;
    }
    text = distant >= 40 && best * 7 > count / 2;
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return text;
}

// The auction grid: a descendant of the main window (inside the splitter).
HWND FindGrid(HWND main) {
  struct Search {
    HWND found;
  } search = {nullptr};
  ::EnumChildWindows(
      main,
      [](HWND window, LPARAM lp) -> BOOL {
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof(name));
        if (::GetDlgCtrlID(window) != kGridId || std::strcmp(name, kGridClass) != 0) return TRUE;
        reinterpret_cast<Search*>(lp)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program's window is shown with its grid holding every auction and the
// grid's first rows painted below its column header and bars.
bool ProgramPainted(HWND main) {
  HWND grid = FindGrid(main);
  if (grid == nullptr || !::IsWindowVisible(grid)) return false;
  DWORD_PTR count = 0;
  const LRESULT sent =
      ::SendMessageTimeoutA(grid, kGridCall, kGridCallItemCount, 0, SMTO_ABORTIFHUNG, 200, &count);
  if (!sent || static_cast<int>(count) < kAuctions) return false;
  // The rows start below the lowest of the child windows at the grid's top.
  int top = 0;
  for (HWND child = ::GetWindow(grid, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT rect = {};
    if (!::IsWindowVisible(child) || !::GetWindowRect(child, &rect)) continue;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ::MapWindowPoints(nullptr, grid, corners, 2);
    if (corners[0].y < 120 && corners[1].y > top) top = corners[1].y;
  }
  // An empty grid has no rows to see.
  return kAuctions == 0 || BandShowsText(grid, top + 2, 80);
}

bool BarePainted(HWND window) {
  return BandShowsText(window, 0, 40);
}

// ---- One start ----

struct StartResult {
  bool shown = false;
  double shownMs = 0;
  double workingSetMb = 0;
  double idleWorkingSetMb = -1;
  double idleCpuPercent = -1;
  // The same over the idle time's last two thirds: what is left once the
  // work that follows the first paint (the first clock sync) is over.
  double settledCpuPercent = -1;
};

class Subject {
public:
  Subject(std::string name, std::string exe, bool program) : m_name(name), m_exe(exe), m_program(program) {}
  const std::string& Name() const { return m_name; }

  // Starts it, waits for its painted window, idles idleSeconds when asked
  // and ends it.
  StartResult Run(int idleSeconds, const std::string& traceFile, const std::string& smapsFile = "") {
    StartResult result;
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string marker = std::string("WINEPREFIX=") + (prefix != nullptr ? prefix : "") + '\0';
    ::SetEnvironmentVariableA(kStartupTraceVariable, traceFile.empty() ? nullptr : traceFile.c_str());
    std::string line = "\"" + m_exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const double start = NowMs();
    if (!::CreateProcessA(m_exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
      std::printf("%s: cannot start %s (error %lu)\n", m_name.c_str(), m_exe.c_str(), ::GetLastError());
      return result;
    }
    HWND window = nullptr;
    while (NowMs() - start < kStartTimeoutMs) {
      if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
      if (window == nullptr) window = FindTopWindowOf(process.dwProcessId, m_program);
      if (window != nullptr && (m_program ? ProgramPainted(window) : BarePainted(window))) {
        result.shown = true;
        result.shownMs = NowMs() - start;
        break;
      }
      PumpFor(kPollMs);
    }
    std::string program = m_exe.substr(m_exe.rfind('\\') + 1);
    for (char& c : program) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const UnixProcess unix = FindUnixProcess(marker, program);
    if (result.shown) {
      result.workingSetMb = WorkingSetMb(process.hProcess, unix);
      if (!smapsFile.empty()) CopyMemoryMap(unix, smapsFile);
      if (idleSeconds > 0) {
        const double cpuBefore = CpuMs(process.hProcess, unix);
        const double idleStart = NowMs();
        PumpFor(static_cast<DWORD>(idleSeconds) * 1000 / 3);
        const double cpuThird = CpuMs(process.hProcess, unix);
        const double thirdAt = NowMs();
        PumpFor(static_cast<DWORD>(idleSeconds) * 1000 - static_cast<DWORD>(idleSeconds) * 1000 / 3);
        const double cpuAfter = CpuMs(process.hProcess, unix);
        const double endAt = NowMs();
        result.idleWorkingSetMb = WorkingSetMb(process.hProcess, unix);
        if (cpuBefore >= 0 && cpuAfter >= 0)
          result.idleCpuPercent = 100.0 * (cpuAfter - cpuBefore) / (endAt - idleStart);
        if (cpuThird >= 0 && cpuAfter >= 0 && endAt > thirdAt)
          result.settledCpuPercent = 100.0 * (cpuAfter - cpuThird) / (endAt - thirdAt);
      }
    } else {
      std::printf("%s: no painted window within %lu ms\n", m_name.c_str(), kStartTimeoutMs);
    }
    End(process, window);
    return result;
  }

private:
  void End(PROCESS_INFORMATION& process, HWND window) {
    if (window != nullptr) {
      if (m_program)
        ::PostMessageA(window, ::RegisterWindowMessageA("Tarnwick.External.Message"), 16, 0);
      else
        ::PostMessageA(window, WM_CLOSE, 0, 0);
    }
    if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
      std::printf("%s: did not end within 30 s; ended by force\n", m_name.c_str());
      ::TerminateProcess(process.hProcess, 99);
      ::WaitForSingleObject(process.hProcess, 5000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }

  std::string m_name, m_exe;
  bool m_program;
};

void Measure(Subject& subject, int runs, int idleSeconds, const std::string& smapsFile) {
  subject.Run(0, "");  // the first start in a prefix also warms Wine's caches
  std::vector<double> times;
  StartResult last;
  for (int i = 0; i < runs; ++i) {
    const bool final = i == runs - 1;
    last = subject.Run(final ? idleSeconds : 0, "", final ? smapsFile : "");
    if (last.shown) times.push_back(last.shownMs);
  }
  if (times.empty()) {
    std::printf("%s: never shown\n", subject.Name().c_str());
    return;
  }
  std::sort(times.begin(), times.end());
  std::printf("%s: shown and painted in median %.0f ms (best %.0f, worst %.0f, %zu runs)\n",
              subject.Name().c_str(), times[times.size() / 2], times.front(), times.back(), times.size());
  std::printf(
      "%s: working set %.1f MB when shown, %.1f MB after %d s idle; idle CPU %.2f%% of a core "
      "(%.2f%% in the last %d s)\n",
      subject.Name().c_str(), last.workingSetMb, last.idleWorkingSetMb, idleSeconds, last.idleCpuPercent,
      last.settledCpuPercent, idleSeconds - idleSeconds / 3);
  std::fflush(stdout);
}

void PrintTrace(Subject& program, const std::string& traceFile) {
  ::DeleteFileA(traceFile.c_str());
  const StartResult traced = program.Run(0, traceFile);
  std::string text;
  ReadSmallFile(traceFile, text);
  std::printf(
      "start-up marks (ms since the process was created; shown and painted at %.0f ms after "
      "CreateProcess):\n%s",
      traced.shownMs, text.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  const int runs = std::max(1, EnvInt("STARTUPBENCH_RUNS", 5));
  kAuctions = std::max(0, EnvInt("STARTUPBENCH_AUCTIONS", kAuctions));
  const int idleSeconds = std::max(0, EnvInt("STARTUPBENCH_IDLE_SECONDS", 30));
  const char* traceValue = std::getenv(kStartupTraceVariable);
  const std::string traceFile = traceValue != nullptr ? traceValue : "";
  ::SetEnvironmentVariableA(kStartupTraceVariable, nullptr);

  char temp[MAX_PATH] = {};
  ::GetTempPathA(sizeof(temp), temp);
  const std::string root = std::string(temp) + "StartupBench" + std::to_string(::GetCurrentProcessId());
  if (!PrepareDataFolder(root)) {
    std::printf("StartupBench: cannot prepare the data folder %s\n", root.c_str());
    return 1;
  }
  ::SetEnvironmentVariableA(kDataRootVariable, root.c_str());
  // A test start: the program takes the routing to the closed port, so that
  // nothing it does at start goes out.
  ::SetEnvironmentVariableA(kTestRoutingVariable, "1");
  std::printf("StartupBench: %d auctions in %s; %d timed starts each, %d s idle\n", kAuctions, root.c_str(),
              runs, idleSeconds);
  std::fflush(stdout);

  const std::string folder = ModuleFolder();
  Subject bare("bare window", folder + "\\startup\\StartupBareWindow.exe", false);
  const char* other = std::getenv("STARTUPBENCH_PROGRAM");
  Subject program("tarnwick.exe", other != nullptr && *other != '\0' ? other : folder + "\\..\\tarnwick.exe",
                  true);
  const char* smapsValue = std::getenv("STARTUPBENCH_SMAPS");
  const std::string smapsFile = smapsValue != nullptr ? smapsValue : "";
  Measure(bare, runs, idleSeconds, smapsFile.empty() ? "" : smapsFile + ".bare");
  Measure(program, runs, idleSeconds, smapsFile);
  if (!traceFile.empty()) PrintTrace(program, traceFile);
  std::printf(
      "targets: shown and painted in at most 1200 ms, working set at most 45 MB, idle CPU at most "
      "0.3%% of a core\n");
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
