// CSingleCopy: makes sure only one copy of the program runs on one data
// folder. A named mutex (per user, or per data folder when a start has a
// data folder of its own) is taken first thing at start-up; the copy that
// holds it also publishes its process id under a matching name, so that a
// later start can find that copy's main window once it exists and hand its
// record over, instead of running a second core. Beside it the holder
// publishes its state: its main window, and whether it is ending (from the
// start of its exit, its question included, until its process ends or the
// user calls the exit off), so that a later start can tell a copy that is
// ending from one that does not answer.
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
  // For a later start: waits for the first copy's main window (the
  // top-level window of its process that carries the start-up property; a
  // copy carries it from the end of its initialisation until it begins to
  // end). Null when none came; when the first copy ended meanwhile this
  // start takes the mutex over and Held() turns true. The wait ends only
  // when the holder has given no sign of life for a while: timeoutMs while
  // it is not ending (it neither showed its window nor answered), and
  // kEndingQuietMs while it is ending (an ending copy may be inside a long
  // wait of its own). A sign of life is its main window answering a
  // message; each copy that takes the name meanwhile starts from nothing.
  // HolderWasEnding() then says which bound ran out. While the holder ends
  // the wait says in the start-up trace how long it has waited, at once and
  // each timeoutMs. A holder that
  // publishes no process id within kForeignHolderMs is no copy of this
  // program (another process took the name): the wait ends then, and
  // HolderIsForeign() turns true.
  HWND WaitForFirstWindow(ATOM startupAtom, DWORD timeoutMs);
  bool Held() const { return m_held; }
  bool HolderIsForeign() const { return m_foreignHolder; }
  bool HolderWasEnding() const { return m_holderEnding; }
  const std::string& Name() const { return m_name; }
  // Whether the copy that holds the name (not this one) says it is ending.
  bool HolderIsEnding() const;

  // The holder's side (no effect for a start that does not hold the name):
  // its main window, once made (null when it is gone), and whether it is
  // ending. The state stays as last published until the process ends.
  void PublishWindow(HWND window);
  void PublishEnding(bool ending);

  // A first copy publishes its id at once after taking the name.
  static constexpr DWORD kForeignHolderMs = 3000;
  // How long an ending copy may give no sign of life before a later start
  // takes it for one that hangs in its end (its own bounded waits of the
  // end stay well below this).
  static constexpr DWORD kEndingQuietMs = 120000;
  // How long the look whether the holder's window answers waits, and how
  // often it is made.
  static constexpr DWORD kAnswerWaitMs = 1000;
  static constexpr DWORD kAnswerLookMs = 500;
  // Gives the mutex back (also done by the destructor).
  void Release();

private:
  // What the holder publishes about itself (a named section beside the
  // process id's).
  struct CopyState {
    volatile LONG ProcessId;
    volatile LONG Ending;
    volatile LONGLONG Window;
  };
  // Shared between copies of the program through the named section: its
  // layout is fixed.
  static_assert(sizeof(LONG) == 4 && sizeof(LONGLONG) == 8 && sizeof(CopyState) == 16,
                "the published state is 16 bytes");
  DWORD FirstProcessId() const;
  // The state the copy with processId published; all zero when it
  // published none.
  CopyState ReadState(DWORD processId) const;
  bool TryTake();
  // Tells how long this start has waited for an ending copy (start-up
  // trace), once each timeoutMs.
  void MarkEndingWait(DWORD waitedMs, DWORD timeoutMs, DWORD* marked) const;

  std::string m_name;
  HANDLE m_mutex = nullptr;
  HANDLE m_owner = nullptr;  // the first copy's published process id
  HANDLE m_state = nullptr;  // this copy's published state (holder only)
  CopyState* m_stateView = nullptr;
  bool m_held = false;
  bool m_foreignHolder = false;
  bool m_holderEnding = false;
};
