#include "app/program/SingleCopy.h"

#include <cstdint>
#include <cstdio>

#include "base/StartupTrace.h"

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
    // What a copy before this one left there (a start that looked at it
    // may still hold it open) is replaced: running, no window yet.
    m_state = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(CopyState),
                                   (m_name + ".State").c_str());
    if (m_state != nullptr) {
      m_stateView =
          static_cast<CopyState*>(::MapViewOfFile(m_state, FILE_MAP_WRITE, 0, 0, sizeof(CopyState)));
      if (m_stateView != nullptr) {
        m_stateView->Window = 0;
        m_stateView->Ending = 0;
        m_stateView->ProcessId = static_cast<LONG>(::GetCurrentProcessId());
      }
    }
  }
  return m_held;
}

void CSingleCopy::PublishWindow(HWND window) {
  if (m_stateView != nullptr) m_stateView->Window = static_cast<LONGLONG>(reinterpret_cast<INT_PTR>(window));
}

void CSingleCopy::PublishEnding(bool ending) {
  if (m_stateView != nullptr) m_stateView->Ending = ending ? 1 : 0;
}

CSingleCopy::CopyState CSingleCopy::ReadState(DWORD processId) const {
  CopyState state = {0, 0, 0};
  if (processId == 0) return state;
  HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, (m_name + ".State").c_str());
  if (mapping == nullptr) return state;
  if (const auto* view =
          static_cast<const CopyState*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(CopyState)));
      view != nullptr) {
    // Only what the holder itself published counts.
    if (static_cast<DWORD>(view->ProcessId) == processId) {
      state.ProcessId = view->ProcessId;
      state.Ending = view->Ending;
      state.Window = view->Window;
    }
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(mapping);
  return state;
}

bool CSingleCopy::HolderIsEnding() const {
  if (m_held) return false;
  return ReadState(FirstProcessId()).Ending != 0;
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

namespace {
// Whether window answers a message within its bound: a copy whose window
// thread is inside a wait that answers sent messages, or in a box's loop,
// is alive; one that hangs is not.
bool WindowAnswers(HWND window, DWORD processId, DWORD timeoutMs) {
  if (window == nullptr || !::IsWindow(window)) return false;
  // A handle the copy published may name another window once its own is
  // gone.
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != processId) return false;
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &answer) != 0;
}
}  // namespace

void CSingleCopy::MarkEndingWait(DWORD waitedMs, DWORD timeoutMs, DWORD* marked) const {
  const DWORD step = timeoutMs != 0 ? timeoutMs : 1;
  if (*marked != 0 && waitedMs / step == (*marked - 1) / step) return;
  *marked = waitedMs + 1;
  char text[160];
  std::snprintf(text, sizeof(text), "single copy: the running copy is ending; waited %lu s for it",
                static_cast<unsigned long>(waitedMs / 1000));
  StartupMark(text);
}

HWND CSingleCopy::WaitForFirstWindow(ATOM startupAtom, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  m_foreignHolder = false;
  m_holderEnding = false;
  bool idSeen = false;
  DWORD holder = 0;
  // Since when the holder has given no sign of life, and since when this
  // start has waited for it while it ends.
  DWORD quietSince = start;
  DWORD endingSince = 0;
  DWORD endingMarked = 0;
  DWORD lookedAt = 0;
  for (;;) {
    const DWORD id = FirstProcessId();
    if (id != 0) {
      // Each copy that holds the name has the whole wait for its window: the
      // next copy, after one that ended meanwhile, starts from nothing.
      if (id != holder) {
        holder = id;
        quietSince = ::GetTickCount();
        endingSince = 0;
        endingMarked = 0;
      }
      idSeen = true;
      WindowSearch search = {id, startupAtom, nullptr};
      ::EnumWindows(&FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
    }
    // The first copy gave the name back (it ended, or died): this start is
    // the first copy now.
    if (m_mutex != nullptr && TryTake()) return nullptr;
    DWORD now = ::GetTickCount();
    if (!idSeen) {
      if (now - start >= kForeignHolderMs) {
        m_foreignHolder = true;
        return nullptr;
      }
      ::Sleep(100);
      continue;
    }
    const CopyState state = ReadState(holder);
    if (now - lookedAt >= kAnswerLookMs) {
      lookedAt = now;
      const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(state.Window));
      if (WindowAnswers(window, holder, kAnswerWaitMs)) quietSince = ::GetTickCount();
      now = ::GetTickCount();
    }
    const bool ending = state.Ending != 0;
    if (ending) {
      if (endingSince == 0) endingSince = now != 0 ? now : 1;
      MarkEndingWait(now - endingSince, timeoutMs, &endingMarked);
    } else {
      endingSince = 0;
      endingMarked = 0;
    }
    if (now - quietSince >= (ending ? kEndingQuietMs : timeoutMs)) {
      m_holderEnding = ending;
      return nullptr;
    }
    ::Sleep(100);
  }
}

void CSingleCopy::Release() {
  if (m_stateView != nullptr) ::UnmapViewOfFile(m_stateView);
  m_stateView = nullptr;
  if (m_state != nullptr) ::CloseHandle(m_state);
  m_state = nullptr;
  if (m_owner != nullptr) ::CloseHandle(m_owner);
  m_owner = nullptr;
  if (m_mutex != nullptr) {
    if (m_held) ::ReleaseMutex(m_mutex);
    ::CloseHandle(m_mutex);
  }
  m_mutex = nullptr;
  m_held = false;
}
