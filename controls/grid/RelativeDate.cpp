/*
 * Labels a date relative to now by testing it against day, week, month and year boundaries taken
 * from the midnight of now. The tests run nearest first and the first match wins; dates after now
 * get the forward labels and all other dates get the backward ones. Date parsing and calendar
 * conversions go through the OLE Automation conversion calls.
 */
#include "controls/grid/RelativeDate.h"

#include <oleauto.h>
#include <cmath>
#include <cstring>

namespace {
// OLE dates run from year 100 to 9999.
constexpr DATE kMinDate = -657434.0;
constexpr DATE kMaxDate = 2958465.99999;

bool IsValidDate(DATE d) {
  // This also rejects NaN and infinities.
  return std::isfinite(d) && d >= kMinDate && d <= kMaxDate;
}

// Midnight of the day holding d (whole days count from 1899-12-30 forward;
// before that the fraction counts the other way, as OLE dates do).
DATE Midnight(DATE d) {
  // For example, -1.25 maps to -1.0, the midnight of the same day.
  return d >= 0 ? std::floor(d) : std::ceil(d);
}

int DayOfWeek(DATE d) {
  SYSTEMTIME st = {};
  ::VariantTimeToSystemTime(d, &st);
  return st.wDayOfWeek;  // 0 Sunday
}

void YearMonth(DATE d, int* year, int* month) {
  SYSTEMTIME st = {};
  ::VariantTimeToSystemTime(d, &st);
  *year = st.wYear;
  *month = st.wMonth;
}

// The first day of the month that lies months after (year, month).
DATE FirstOfMonth(int year, int month, int months) {
  // Months are counted from 0 in index: month 12 with months 1 gives January of the next year, and
  // month 1 with months -1 gives December of the year before.
  int index = year * 12 + (month - 1) + months;
  return MakeOleDate(index / 12, index % 12 + 1, 1);
}
}  // namespace

bool ParseGridDate(const char* text, DATE* out) {
  if (text == nullptr || text[0] == '\0') return false;
  wchar_t wide[512];
  // A text that does not fit 512 wide characters makes the conversion return 0, and the parse
  // fails.
  int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 512);
  if (n <= 0) return false;
  wide[511] = L'\0';
  DATE d = 0;
  if (FAILED(::VarDateFromStr(wide, LOCALE_USER_DEFAULT, 0, &d))) return false;
  *out = d;
  return true;
}

DATE CurrentOleDate() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  DATE d = 0;
  ::SystemTimeToVariantTime(&st, &d);
  return d;
}

DATE MakeOleDate(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  DATE d = 0;
  ::SystemTimeToVariantTime(&st, &d);
  return d;
}

const char* GetRelativeDateGroup(DATE date, DATE now, bool fine) {
  if (!IsValidDate(date) || !IsValidDate(now)) return "";
  DATE today = Midnight(now);
  int dow = DayOfWeek(today);
  int year = 0, month = 0;
  YearMonth(today, &year, &month);
  // Weeks start on Sunday: if today is a Wednesday (dow 3), thisSunday is today - 3.
  DATE thisSunday = today - dow;
  // A date equal to now takes the backward branch and is labelled "Today".
  if (date > now) {
    if (date < today + 1) return "Today";
    if (date < today + 2) return "Tomorrow";
    // Because the tests run in order, a date next week that also falls within this month gets
    // "Next week", not the month label.
    if (date < thisSunday + 7) return fine ? "Later this week" : "This Week";
    if (date < thisSunday + 14) return "Next week";
    if (date < FirstOfMonth(year, month, 1)) return fine ? "Later this Month" : "This Month";
    if (date < FirstOfMonth(year, month, 2)) return "Next Month";
    if (date < MakeOleDate(year + 1, 1, 1)) return fine ? "Later this year" : "This year";
    if (date < MakeOleDate(year + 2, 1, 1)) return "Next year";
    return "Later";
  }
  if (date >= today) return "Today";
  if (date >= today - 1) return "Yesterday";
  if (date >= thisSunday) return fine ? "Earlier this week" : "This Week";
  if (date >= thisSunday - 7) return "Last Week";
  if (date >= FirstOfMonth(year, month, 0)) return fine ? "Earlier this Month" : "This Month";
  if (date >= FirstOfMonth(year, month, -1)) return "Last month";
  if (date >= MakeOleDate(year - 1, 1, 1)) return "Last Year";
  return "Earlier";
}

bool IsSameDateGroup(DATE a, DATE b, DATE now, bool fine) {
  if (!IsValidDate(a) || !IsValidDate(b)) return false;
  const char* la = GetRelativeDateGroup(a, now, fine);
  const char* lb = GetRelativeDateGroup(b, now, fine);
  // An empty label, which an invalid now produces, never counts as the same group.
  return la[0] != '\0' && std::strcmp(la, lb) == 0;
}
