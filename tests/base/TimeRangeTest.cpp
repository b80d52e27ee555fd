/*
 * Tests how a time range measures the milliseconds from its begin to its end, giving zero when the
 * end comes first, and how it appends both ends to existing text.
 */
#include <gtest/gtest.h>

#include "base/TimeRange.h"

namespace {
// Fixes the date so that only the clock fields differ between the times a test builds.
SYSTEMTIME At(int hour, int minute, int second, int ms) {
  SYSTEMTIME st = {};
  st.wYear = 2024;
  st.wMonth = 5;
  st.wDay = 6;
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}
}  // namespace

TEST(TimeRange, ElapsedMilliseconds) {
  CTimeRange r;
  EXPECT_EQ(r.GetElapsedMs(), 0);  // both zero after construction
  r.Begin = At(10, 0, 0, 250);
  r.End = At(10, 1, 2, 0);
  // From 10:00:00.250 to 10:01:02.000 is 62000 - 250 = 61750 ms.
  EXPECT_EQ(r.GetElapsedMs(), 61750);
  r.End = At(9, 59, 59, 250);  // one second before the begin
  // An end before the begin gives 0 rather than a negative count.
  EXPECT_EQ(r.GetElapsedMs(), 0);
}

TEST(TimeRange, AppendText) {
  CTimeRange r;
  r.Begin = At(1, 2, 3, 0);
  r.End = At(14, 5, 6, 0);
  std::string text = "x";
  r.AppendText(text);
  // The existing text is kept; each end is written as a dotted date and a zero-padded time,
  // separated by tabs, and the line ends with CRLF.
  EXPECT_EQ(text, "xBT=2024.05.06\t01:02:03\tET=2024.05.06\t14:05:06\r\n");
}
