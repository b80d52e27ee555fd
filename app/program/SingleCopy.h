// CSingleCopy: makes sure only one copy of the program runs on one data
// folder. A named mutex (per user, or per data folder when a start has a
// data folder of its own) is taken first thing at start-up; the copy that
// holds it also publishes its process id under a matching name, so that a
// later start can find that copy's main window once it exists and hand its
// record over, instead of running a second core.
#pragma once
#include <string>

#include "framework/Win.h"

// The names' common stem for a user name and a data folder (empty when the
// start uses the user's own profile): "Tarnwick.SingleCopy." and a hash.
std::string SingleCopyName(const std::string& userName, const std::string& dataRoot);

class CSingleCopy {
public:
  CSingleCopy() = default;
  ~CSingleCopy();
  CSingleCopy(const CSingleCopy&) = delete;
  CSingleCopy& operator=(const CSingleCopy&) = delete;

  // Takes the mutex named name; true when this is the first copy (which
  // then publishes its process id). A mutex left by a copy that died counts
  // as free.
  bool Take(const std::string& name);
  // For a later start: waits up to timeoutMs for the first copy's main
  // window (the top-level window of its process that carries the start-up
  // property; a copy carries it from the end of its initialisation until it
  // begins to end). The time counts again for each copy that takes the name
  // meanwhile. Null when none came; when the first copy ended meanwhile
  // this start takes the mutex over and Held() turns true. A holder that
  // publishes no process id within kForeignHolderMs is no copy of this
  // program (another process took the name): the wait ends then, and
  // HolderIsForeign() turns true.
  HWND WaitForFirstWindow(ATOM startupAtom, DWORD timeoutMs);
  bool Held() const { return m_held; }
  bool HolderIsForeign() const { return m_foreignHolder; }
  const std::string& Name() const { return m_name; }

  // A first copy publishes its id at once after taking the name.
  static constexpr DWORD kForeignHolderMs = 3000;
  // Gives the mutex back (also done by the destructor).
  void Release();

private:
  DWORD FirstProcessId() const;
  bool TryTake();

  std::string m_name;
  HANDLE m_mutex = nullptr;
  HANDLE m_owner = nullptr;  // the first copy's published process id
  bool m_held = false;
  bool m_foreignHolder = false;
};
