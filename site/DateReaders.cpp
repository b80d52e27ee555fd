/*
 * Reads three date-text layouts into a CTime. Each reader pulls out six fields and hands them to
 * Store, which checks their ranges and then either builds the local time or writes -1 and answers
 * 204. The year-first reader rebuilds its text in month-first form and reuses that reader, so both
 * share its offsets and trimming.
 */
#include "site/DateReaders.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"

namespace {
// Dates further ahead than this cannot be auction dates; taken once, as the
// program starts.
int LatestYear() {
  // Computed on the first call and kept for the whole run, so the bound does not move while the
  // program runs.
  static const int kYear = CurrentTime().GetYear() + 2;
  return kYear;
}

bool FieldsValid(int year, int month, int day, int hour, int minute, int second) {
  // Years run from 2005 to LatestYear; the day is checked only against 1 to 31, whatever the
  // month.
  return day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 2005 && year <= LatestYear() &&
         hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0 && second <= 60;
}

int Store(CTime* result, int year, int month, int day, int hour, int minute, int second) {
  if (!FieldsValid(year, month, day, hour, minute, second)) {
    *result = CTime(-1);
    return kResultBadDateText;
  }
  *result = CTime(year, month, day, hour, minute, second);
  return 0;
}

// The number in the (at most) two characters at `at`; 0 past the end.
int TwoDigits(const std::string& text, size_t at) {
  if (at >= text.size()) return 0;
  return atoi(text.substr(at, 2).c_str());
}
}  // namespace

int ParseCompactDateTime(const char* text, CTime* result) {
  if (text == nullptr || strlen(text) < 14) return 0;
  for (int i = 0; i < 14; ++i)
    if (!isdigit(static_cast<unsigned char>(text[i]))) return 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Because the 14 digits were checked above, sscanf fills all six fields from the fixed widths 4,
  // 2, 2, 2, 2 and 2.
  sscanf(text, "%04d%02d%02d%02d%02d%02d", &year, &month, &day, &hour, &minute, &second);
  return Store(result, year, month, day, hour, minute, second);
}

int ParseDmyDateTime(CTime* result, const char* text) {
  std::string t(text ? text : "");
  if (t.size() > 59) t.erase(59);
  size_t first = t.find_first_not_of(" \t\r\n");
  size_t last = t.find_last_not_of(" \t\r\n");
  t = first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
  // After trimming, the fields sit at offsets 0, 3, 6, 9, 12 and 15. A text holding only the
  // 8-character date reads 0 for hour, minute and second through TwoDigits, which gives midnight.
  return Store(result, TwoDigits(t, 6) + 2000, TwoDigits(t, 0), TwoDigits(t, 3), TwoDigits(t, 9),
               TwoDigits(t, 12), TwoDigits(t, 15));
}

int ParseYmdDateTime(CTime* result, const char* text) {
  std::string t(text ? text : "");
  int year = atoi(t.substr(0, 4).c_str()) - 2000;
  int month = t.size() > 5 ? atoi(t.substr(5, 2).c_str()) : 0;
  int day = t.size() > 8 ? atoi(t.substr(8, 2).c_str()) : 0;
  std::string rest = t.size() > 11 ? t.substr(11) : std::string();
  char dmy[128];
  // The year minus 2000 becomes the two-digit year, and everything from offset 11 is appended
  // unchanged after one blank.
  SafeFormat(dmy, sizeof(dmy), "%02d/%02d/%02d %s", month, day, year, rest.c_str());
  return ParseDmyDateTime(result, dmy);
}
