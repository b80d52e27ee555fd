/*
 * Reads dates at fixed positions. Month first means the month at 0 and the day at 4; day first
 * means the day at 0 and the month at 3. The two-digit year is always at index 7 and the clock
 * comes from characters 9 to 22, after which every field is range-checked. For example, "Mar-05-24
 * 13:45:10" read month first gives 5 March 2024, 13:45:10.
 */
#include "engine/pages/EbayDate.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int StartYear() {
  // The year is fixed on the first call. ParseEbayDate calls this at its start, so the year used
  // is the one in which the first date was read.
  static const int year = CTime::GetCurrentTime().GetYear();
  return year;
}

// Two characters at index as a number; -1 when they are not digits.
int TwoDigits(const std::string& text, size_t index) {
  if (index + 1 >= text.size()) return -1;
  char a = text[index], b = text[index + 1];
  if (!std::isdigit(static_cast<unsigned char>(a))) return -1;
  // A lone digit counts: "5-" gives 5.
  if (!std::isdigit(static_cast<unsigned char>(b))) return a - '0';
  return (a - '0') * 10 + (b - '0');
}
}  // namespace

int MonthFromName(const char* text) {
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(text, kMonths[i], 3) == 0) return i + 1;
  // 13 lies outside ParseEbayDate's month range, so an unknown name fails validation.
  return 13;
}

int ParseEbayDate(CTime* out, const char* text, int dayFirst) {
  (void)StartYear();
  std::string date = text ? text : "";
  // Long texts are cut to 255 characters, then surrounding white space is trimmed.
  if (date.size() > 255) date.resize(255);
  size_t first = date.find_first_not_of(" \t\r\n");
  size_t last = date.find_last_not_of(" \t\r\n");
  date = first == std::string::npos ? "" : date.substr(first, last - first + 1);

  int day = TwoDigits(date, dayFirst ? 0 : 4);
  int month = 0;
  size_t monthAt = dayFirst ? 3 : 0;
  // The month is read only when a day was found and three characters remain at its position.
  if (day > 0 && monthAt + 3 <= date.size()) month = MonthFromName(date.c_str() + monthAt);
  int year = TwoDigits(date, 7);
  year = year < 0 ? 0 : year + 2000;

  std::string clock;
  for (size_t i = 9; i < date.size() && i < 23; ++i)
    if (std::isdigit(static_cast<unsigned char>(date[i])) || date[i] == ':') clock += date[i];
  int hour = -1, minute = -1, second = -1;
  // Fields that sscanf cannot read stay at -1 and fail validation.
  std::sscanf(clock.c_str(), "%d:%d:%d", &hour, &minute, &second);

  bool valid = day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 2005 &&
               year <= StartYear() + 2 && hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 &&
               second >= 0 && second <= 60;
  if (!valid) {
    if (out) *out = CTime(-1);
    return kDateNotRead;
  }
  if (out) *out = CTime(year, month, day, hour, minute, second);
  return 0;
}
