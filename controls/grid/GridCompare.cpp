/*
 * Compares two cell texts: when both have the same characters before their first digit, their
 * first runs of digits decide by value; otherwise, and on a tie, the whole texts compare ignoring
 * case.
 */
#include "controls/grid/GridCompare.h"

#include <climits>
#include <cstring>
#include <string.h>

namespace {
int Sign(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The run of digits at p as a number, saturated instead of overflowing.
long long DigitValue(const char* p) {
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Values are capped at INT_MAX, so "99999999999" and "4294967296" count as equal and the
    // comparison falls back to the text.
    if (v > INT_MAX) return INT_MAX;
  }
  return v;
}
}  // namespace

int CompareCellTexts(const char* a, const char* b) {
  const char* da = std::strpbrk(a, "0123456789");
  const char* db = std::strpbrk(b, "0123456789");
  if (da == nullptr && db == nullptr) return Sign(::_stricmp(a, b));
  size_t pa = da ? static_cast<size_t>(da - a) : std::strlen(a);
  size_t pb = db ? static_cast<size_t>(db - b) : std::strlen(b);
  // The prefix check is case-sensitive, so "item 9" against "Item 10" falls back to text order and
  // "Item 10" sorts first.
  if (pa != pb || std::memcmp(a, b, pa) != 0) return Sign(::_stricmp(a, b));
  long long na = da ? DigitValue(da) : 0, nb = db ? DigitValue(db) : 0;
  if (na != nb) return na < nb ? -1 : 1;
  return Sign(::_stricmp(a, b));
}
