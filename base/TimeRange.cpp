/*
 * Measures and prints a begin–end pair of local times: both are turned into 100-nanosecond counts
 * to subtract, and both are written as one tab-separated text line.
 */
#include "base/TimeRange.h"

#include "base/SafeText.h"

namespace {
bool ToFileTime64(const SYSTEMTIME& st, int64_t* out) {
  FILETIME ft;
  if (!::SystemTimeToFileTime(&st, &ft)) return false;
  *out = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}
}  // namespace

int64_t CTimeRange::GetElapsedMs() const {
  int64_t begin = 0, end = 0;
  if (!ToFileTime64(Begin, &begin) || !ToFileTime64(End, &end)) return 0;
  if (end < begin) return 0;
  // One millisecond is 10000 units of 100 ns: 1.5 s is 15,000,000 units, giving 1500.
  return (end - begin) / 10000;
}

void CTimeRange::AppendText(std::string& out) const {
  char text[128];
  SafeFormat(text, sizeof(text), "BT=%04d.%02d.%02d\t%02d:%02d:%02d\tET=%04d.%02d.%02d\t%02d:%02d:%02d\r\n",
             Begin.wYear, Begin.wMonth, Begin.wDay, Begin.wHour, Begin.wMinute, Begin.wSecond, End.wYear,
             End.wMonth, End.wDay, End.wHour, End.wMinute, End.wSecond);
  out += text;
}
