/*
 * Turns each daylight-saving rule into concrete start and end moments for a year by finding n-th
 * and last Sundays with a day-of-week formula.
 */
#include "site/DstRule.h"

namespace {
bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Day of the month of the n-th Sunday (n >= 1).
int NthSunday(int y, int m, int n) {
  // Counts the days from day 1 to the first Sunday. A month starting on a Wednesday (3) gives 1 +
  // 4 = 5; one starting on a Sunday gives 1 + 0 = 1.
  int first = 1 + (7 - DayOfWeek(y, m, 1)) % 7;
  return first + 7 * (n - 1);
}

int LastSunday(int y, int m) {
  int last = DaysInMonth(y, m);
  return last - DayOfWeek(y, m, last);
}
}  // namespace

int DayOfWeek(int y, int m, int d) {
  static const int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as the previous year, so that year's leap day falls before them.
  // The final step keeps the result between 0 and 6 when the sum is negative.
  if (m < 3) y -= 1;
  int w = (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
  return w < 0 ? w + 7 : w;
}

bool GetDstPeriod(DstRule rule, int year, DstMoment* begin, DstMoment* end) {
  switch (rule) {
    case DstRule::NorthAmerica:
      *begin = {year, 3, NthSunday(year, 3, 2), 2, 0};
      *end = {year, 11, NthSunday(year, 11, 1), 2, 0};
      return true;
    case DstRule::Europe:
      *begin = {year, 3, LastSunday(year, 3), 1, 0};
      *end = {year, 10, LastSunday(year, 10), 1, 0};
      return true;
    case DstRule::Australia:
      *begin = {year, 10, NthSunday(year, 10, 1), 2, 0};
      *end = {year + 1, 4, NthSunday(year + 1, 4, 1), 3, 0};
      return true;
    case DstRule::None: break;
  }
  return false;
}
