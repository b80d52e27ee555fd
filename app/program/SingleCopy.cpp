#include "app/program/SingleCopy.h"

#include <cstdint>
#include <cstdio>

namespace {
// FNV-1a: the names carry no path characters, only a stable number.
uint64_t Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

struct WindowSearch {
  DWORD processId;
  ATOM atom;
  HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<WindowSearch*>(lParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->processId && ::GetPropA(window, MAKEINTATOM(search->atom)) != nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

std::string SingleCopyName(const std::string& userName, const std::string& dataRoot) {
  // Folder names are compared as Windows does: without regard to case.
  const std::string key = Lowered(userName) + "|" + Lowered(dataRoot);
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "Tarnwick.SingleCopy.%016llx",
                static_cast<unsigned long long>(Hash(key)));
  return buffer;
}

CSingleCopy::~CSingleCopy() {
  Release();
}

bool CSingleCopy::Take(const std::string& name) {
  m_name = name;
  m_mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
  // Without a mutex nothing can be decided: run, as a copy on its own would.
  if (m_mutex == nullptr) return true;
  return TryTake();
}

bool CSingleCopy::TryTake() {
  const DWORD wait = ::WaitForSingleObject(m_mutex, 0);
  m_held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  const std::string ownerName = m_name + ".Owner";
  if (m_held) {
    m_owner = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                   ownerName.c_str());
    if (m_owner != nullptr) {
      if (auto* id =
              static_cast<volatile DWORD*>(::MapViewOfFile(m_owner, FILE_MAP_WRITE, 0, 0, sizeof(DWORD)));
          id != nullptr) {
        *id = ::GetCurrentProcessId();
        ::UnmapViewOfFile(const_cast<DWORD*>(id));
      }
    }
  }
  return m_held;
}

DWORD CSingleCopy::FirstProcessId() const {
  const std::string ownerName = m_name + ".Owner";
  HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, ownerName.c_str());
  if (mapping == nullptr) return 0;
  DWORD id = 0;
  if (auto* view =
          static_cast<const volatile DWORD*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DWORD)));
      view != nullptr) {
    id = *view;
    ::UnmapViewOfFile(const_cast<DWORD*>(view));
  }
  ::CloseHandle(mapping);
  return id;
}

HWND CSingleCopy::WaitForFirstWindow(ATOM startupAtom, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  m_foreignHolder = false;
  bool idSeen = false;
  DWORD holder = 0;
  for (;;) {
    const DWORD id = FirstProcessId();
    if (id != 0) {
      // Each copy that holds the name has the whole wait for its window: the
      // next copy, after one that ended meanwhile, starts from nothing.
      if (id != holder) {
        holder = id;
        start = ::GetTickCount();
      }
      idSeen = true;
      WindowSearch search = {id, startupAtom, nullptr};
      ::EnumWindows(&FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
    }
    // The first copy gave the name back (it ended): this start is the
    // first copy now.
    if (m_mutex != nullptr && TryTake()) return nullptr;
    const DWORD waited = ::GetTickCount() - start;
    if (!idSeen && waited >= kForeignHolderMs) {
      m_foreignHolder = true;
      return nullptr;
    }
    if (waited >= timeoutMs) return nullptr;
    ::Sleep(100);
  }
}

void CSingleCopy::Release() {
  if (m_owner != nullptr) ::CloseHandle(m_owner);
  m_owner = nullptr;
  if (m_mutex != nullptr) {
    if (m_held) ::ReleaseMutex(m_mutex);
    ::CloseHandle(m_mutex);
  }
  m_mutex = nullptr;
  m_held = false;
}
