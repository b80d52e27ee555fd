/*
 * Tells placeholder years from real ones and measures elapsed time on the local clock; spans
 * become whole minutes or days by integer division.
 */
#include "base/PlaceholderTimes.h"

bool IsTimeSet(const CTime& time) {
  const int year = time.GetYear();
  if (year == 1972) return false;
  return year >= 2004;
}

CTime CurrentTime() {
  return CTime::GetCurrentTime();
}

void StoreCurrentTime(CTime* out) {
  *out = CurrentTime();
}

CTime CurrentUtcTime() {
  SYSTEMTIME utc;
  ::GetSystemTime(&utc);
  // The UTC fields are read as a local time, so the result differs from CurrentTime by the zone
  // offset.
  return CTime(utc);
}

int64_t SecondsSince(const CTime& time) {
  return (CurrentTime() - time).GetTotalSeconds();
}

int64_t MinutesSince(const CTime& time) {
  return SecondsSince(time) / 60;
}

int64_t TotalMinutes(const CTimeSpan& span) {
  return span.GetTotalSeconds() / 60;
}

int64_t TotalDays(const CTimeSpan& span) {
  return span.GetTotalSeconds() / 86400;
}
