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

  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(commandLine, commandLine + strlen(commandLine) + 1);
  BOOL started = ::CreateProcessA(programPath, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &si, &pi);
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
