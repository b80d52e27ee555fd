/*
 * Missed counts a try that did not write and sets the next try from WaitAfter; TryDue lets a due
 * save through once that time has passed; Saved resets the count.
 */
#include "core/AutosaveBackoff.h"

#include <algorithm>

bool CAutosaveBackoff::TryDue(const CTime& now) const {
  return m_misses == 0 || now >= m_nextTry;
}

int64_t CAutosaveBackoff::WaitAfter(int miss) const {
  // 1, 2, 4 ... seconds; the shift stops well before it could overflow.
  const int64_t wait = int64_t{1} << std::min(std::max(miss - 1, 0), 30);
  // With a longest wait of 5, the fourth miss gives 8, which is cut to 5.
  return std::min(wait, m_longestWait);
}

bool CAutosaveBackoff::Missed(const CTime& now) {
  ++m_misses;
  m_nextTry = now + CTimeSpan(WaitAfter(m_misses));
  return m_misses == 1;
}

int CAutosaveBackoff::Saved() {
  const int misses = m_misses;
  m_misses = 0;
  return misses;
}
