/*
 * Three-way comparators. CompareText treats null as an empty string, so null and "" compare equal.
 */
#include "base/Comparators.h"

#include <cstring>

int CompareInt(int a, int b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareText(const char* a, const char* b) {
  return strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
}

int CompareTimes(const CTime& a, const CTime& b) {
  if (a == b) return 0;
  return a > b ? 1 : -1;
}
