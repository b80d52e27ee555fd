// CAutosaveBackoff: when the housekeeping thread's autosave tries again
// after saves that did not write (a full disk, a folder made read-only, the
// auction data busy). The next pass tries at once; after that the waits
// double, up to the autosave's own interval, so that a disk that keeps
// failing costs a few tries, not a full save at every pass. A spell of such
// tries lasts until a save is made. Kept by the housekeeping thread alone.
#pragma once
#include <cstdint>

#include "framework/Time.h"

class CAutosaveBackoff {
public:
  explicit CAutosaveBackoff(int64_t longestWaitSeconds) : m_longestWait(longestWaitSeconds) {}

  // Whether a save that is due may be tried at now: outside a spell always,
  // within one once its wait has passed.
  bool TryDue(const CTime& now) const;
  // A try at now did not write. True when it begins a spell.
  bool Missed(const CTime& now);
  // A save was made (by the autosave or anyone else): the spell ends. The
  // number of its tries that did not write (0: there was none).
  int Saved();
  // Tries of the current spell that did not write.
  int Misses() const { return m_misses; }
  // The seconds waited after the miss'th try of a spell (1 for the first).
  int64_t WaitAfter(int miss) const;

private:
  int64_t m_longestWait;
  int m_misses = 0;
  CTime m_nextTry;
};
