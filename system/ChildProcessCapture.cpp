#include "system/ChildProcessCapture.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "framework/Win.h"

namespace {

std::mutex g_runMutex;

// A 32-bit build on 64-bit Windows would otherwise start the 32-bit copies of
// the system tools (powercfg has none that works).
class FsRedirectionOff {
public:
  FsRedirectionOff() {
    using IsWow64Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    auto isWow64 =
        reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    if (!isWow64 || !isWow64(::GetCurrentProcess(), &wow64) || !wow64) return;
    m_disable = reinterpret_cast<DisableFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
    m_revert = reinterpret_cast<RevertFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
    m_active = m_disable && m_revert && m_disable(&m_old);
  }
  ~FsRedirectionOff() {
    if (m_active) m_revert(m_old);
  }
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

private:
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  using RevertFn = BOOL(WINAPI*)(PVOID);
  DisableFn m_disable = nullptr;
  RevertFn m_revert = nullptr;
  PVOID m_old = nullptr;
  bool m_active = false;
};

}  // namespace

int RunProgramCapture(const char* programPath, const char* commandLine, std::string& output) {
  output.clear();
  if (!programPath || !*programPath || !commandLine) return 0;
  std::lock_guard<std::mutex> hold(g_runMutex);
  FsRedirectionOff redirection;

  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return 0;
  // Only the child's end is inherited; with ours open in the child the pipe
  // would never report its end.
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOEXA si = {};
  si.StartupInfo.cb = sizeof(si);
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  // The child reads nothing; it gets the pipe for its output and error and
  // no other handle of ours. Without the list every inheritable handle of
  // the process (files opened by other threads meanwhile) would live on in
  // the child, and a file the program has closed could not be removed or
  // renamed until the child ends.
  si.StartupInfo.hStdInput = nullptr;
  si.StartupInfo.hStdOutput = writeEnd;
  si.StartupInfo.hStdError = writeEnd;
  SIZE_T listSize = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
  std::vector<char> attributes(listSize);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  HANDLE inherited[1] = {writeEnd};
  DWORD flags = CREATE_NO_WINDOW;
  if (listSize != 0 && ::InitializeProcThreadAttributeList(list, 1, 0, &listSize)) {
    if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof(inherited),
                                    nullptr, nullptr)) {
      si.lpAttributeList = list;
      flags |= EXTENDED_STARTUPINFO_PRESENT;
    } else {
      ::DeleteProcThreadAttributeList(list);
    }
  }
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(commandLine, commandLine + strlen(commandLine) + 1);
  BOOL started = ::CreateProcessA(programPath, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                  &si.StartupInfo, &pi);
  if (si.lpAttributeList != nullptr) ::DeleteProcThreadAttributeList(si.lpAttributeList);
  ::CloseHandle(writeEnd);
  if (!started) {
    ::CloseHandle(readEnd);
    return 0;
  }
  char chunk[64];
  DWORD got = 0;
  while (::ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0) output.append(chunk, got);
  ::CloseHandle(readEnd);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 1;
}
