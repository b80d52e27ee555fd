/*
 * Implements CTime and CTimeSpan. Spans are formatted by hand from their truncated parts, while
 * moments go through the C runtime's 64-bit local or UTC breakdown and then strftime. Each
 * calendar getter breaks the moment down again, and a failed breakdown, for example of a negative
 * time, gives 0 or an empty string.
 */
#include "framework/Time.h"

#include <cstdio>
#include <cstring>

namespace {
// The conversions every C runtime we run on knows ("%#x" included). An unknown
// one makes the Windows runtime's invalid-parameter handler end the program,
// and patterns come from user settings, so they are checked first.
bool IsKnownPattern(const char* pattern) {
  // Accepts an optional '#' after each '%'. A '%' at the very end fails, and so does an unlisted
  // letter: "%Y-%m" passes, "%Q" does not.
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '#') ++p;
    if (*p == '\0' || std::strchr("aAbBcdHIjmMpSUwWxXyYzZ%", *p) == nullptr) return false;
  }
  return true;
}

std::string FormatTm(const struct tm& tm, const char* pattern) {
  if (pattern == nullptr || *pattern == '\0' || !IsKnownPattern(pattern)) return {};
  char buffer[512];
  // strftime returns 0 when the result does not fit in 512 bytes, so an over-long result comes
  // back empty, like a rejected pattern.
  size_t n = strftime(buffer, sizeof(buffer), pattern, &tm);
  return std::string(buffer, n);
}

void AppendTwoDigits(std::string& out, int64_t value) {
  char part[32];
  // "%02lld" zero-pads to two places: 3 becomes "03", while 123 stays "123".
  snprintf(part, sizeof(part), "%02lld", static_cast<long long>(value));
  out += part;
}
}  // namespace

std::string CTimeSpan::Format(const char* pattern) const {
  std::string out;
  if (pattern == nullptr) return out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // A lone '%' at the end of the pattern is copied as it stands rather than read as a
    // conversion.
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    ++p;
    switch (*p) {
      // Example: 93784 seconds gives days 1, total hours 26, total minutes 1563, so "%D %H:%M:%S"
      // yields "1 02:03:04".
      case 'D': out += std::to_string(GetDays()); break;
      case 'H': AppendTwoDigits(out, GetHours()); break;
      case 'M': AppendTwoDigits(out, GetMinutes()); break;
      case 'S': AppendTwoDigits(out, GetSeconds()); break;
      case '%': out += '%'; break;
      default:
        // An unknown conversion such as "%x" is copied unchanged, both characters.
        out += '%';
        out += *p;
        break;
    }
  }
  return out;
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm tm = {};
  // struct tm counts years from 1900 and months from 0, so 2024 and 3 become 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = dst;
  m_time = _mktime64(&tm);
}

CTime::CTime(const SYSTEMTIME& local, int dst)
    : CTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, dst) {}

CTime CTime::GetCurrentTime() {
  // The system time straight from the system clock: the C runtime's _time64
  // also reads the time-zone settings on every call, which costs
  // microseconds per call under Wine, and records are stamped with the
  // current time by the thousand.
  return CTime(GetCurrentTimeMs() / 1000);
}

int64_t CTime::GetCurrentTimeMs() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  // FILETIME counts 100 ns ticks since 1601 UTC in two 32-bit halves; they are joined into one
  // 64-bit count before the shift to 1970.
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  constexpr uint64_t kTicksTo1970 = 116444736000000000ULL;  // 100 ns ticks from 1601 to 1970
  // Dividing by 10000 turns ticks into milliseconds: kTicksTo1970 plus 10,000,000 ticks gives
  // 1000.
  return static_cast<int64_t>((ticks.QuadPart - kTicksTo1970) / 10000ULL);
}

bool CTime::GetLocalTm(struct tm* out) const {
  __time64_t t = m_time;
  // Negative times are refused before the runtime sees them; _localtime64_s returns 0 on success.
  return m_time >= 0 && _localtime64_s(out, &t) == 0;
}

bool CTime::GetGmtTm(struct tm* out) const {
  __time64_t t = m_time;
  return m_time >= 0 && _gmtime64_s(out, &t) == 0;
}

bool CTime::GetAsSystemTime(SYSTEMTIME* out) const {
  struct tm tm;
  if (!GetLocalTm(&tm)) return false;
  *out = SYSTEMTIME{};
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  return true;
}

int CTime::GetYear() const {
  struct tm tm;
  // Each getter breaks the time down on its own; to read several fields of one moment, GetLocalTm
  // once gives them together.
  return GetLocalTm(&tm) ? tm.tm_year + 1900 : 0;
}
int CTime::GetMonth() const {
  struct tm tm;
  return GetLocalTm(&tm) ? tm.tm_mon + 1 : 0;
}
int CTime::GetDay() const {
  struct tm tm;
  return GetLocalTm(&tm) ? tm.tm_mday : 0;
}
int CTime::GetHour() const {
  struct tm tm;
  return GetLocalTm(&tm) ? tm.tm_hour : 0;
}
int CTime::GetMinute() const {
  struct tm tm;
  return GetLocalTm(&tm) ? tm.tm_min : 0;
}
int CTime::GetSecond() const {
  struct tm tm;
  return GetLocalTm(&tm) ? tm.tm_sec : 0;
}
int CTime::GetDayOfWeek() const {
  struct tm tm;
  // tm_wday runs 0 to 6, and the +1 maps it to 1 for Sunday through 7 for Saturday.
  return GetLocalTm(&tm) ? tm.tm_wday + 1 : 0;
}

std::string CTime::Format(const char* pattern) const {
  struct tm tm;
  return GetLocalTm(&tm) ? FormatTm(tm, pattern) : std::string();
}

std::string CTime::FormatGmt(const char* pattern) const {
  struct tm tm;
  return GetGmtTm(&tm) ? FormatTm(tm, pattern) : std::string();
}
