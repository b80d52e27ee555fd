// CTime keeps seconds since 1970 and reads and builds local calendar fields;
// CTimeSpan splits a span into days, hours, minutes and seconds.
#include <gtest/gtest.h>

#include "framework/Time.h"

// Checks CTime against calendar fields in local time and back through SYSTEMTIME, its arithmetic
// with CTimeSpan, and that a negative time gives zero fields and empty text. It also checks that
// Format gives empty text for any pattern holding a conversion it does not know, that CTimeSpan's
// parts keep the sign of a negative span, and that the current time lies between two readings of
// the runtime's _time64.
TEST(Time, LocalFieldsRoundTrip) {
  CTime t(2024, 2, 29, 23, 59, 58);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 2);
  EXPECT_EQ(t.GetDay(), 29);
  EXPECT_EQ(t.GetHour(), 23);
  EXPECT_EQ(t.GetMinute(), 59);
  EXPECT_EQ(t.GetSecond(), 58);
  // With Thursday as 5, GetDayOfWeek counts from 1 for Sunday.
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // a Thursday
  EXPECT_EQ(t.Format("%Y.%m.%d %H:%M:%S"), "2024.02.29 23:59:58");

  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(&st));
  EXPECT_EQ(CTime(st), t);
}

TEST(Time, ArithmeticAndComparison) {
  CTime t(2024, 12, 31, 23, 59, 30);
  // Adding 45 seconds to 23:59:30 on the last day of the year crosses into the next year, so the
  // result is 00:00:15 on 1 January.
  CTime later = t + CTimeSpan(0, 0, 0, 45);
  EXPECT_EQ(later.Format("%Y.%m.%d %H:%M:%S"), "2025.01.01 00:00:15");
  EXPECT_EQ((later - t).GetTotalSeconds(), 45);
  EXPECT_LT(t, later);
  EXPECT_EQ(later - CTimeSpan(45), t);
  // FormatGmt works in UTC, so time 0 prints as the epoch whatever the local zone is.
  EXPECT_EQ(CTime(0).FormatGmt("%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
}

TEST(Time, NegativeTimeHasNoFields) {
  CTime bad(-1);
  EXPECT_EQ(bad.GetYear(), 0);
  EXPECT_EQ(bad.Format("%Y"), "");
}

TEST(Time, PatternsWithUnknownConversionsGiveNoText) {
  CTime t(2026, 3, 7, 9, 5, 4);
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"%d.%m.%Y %H:%M", "07.03.2026 09:05"},
      {"%#d/%#m/%y", "7/3/26"},
      {"100%% %Y", "100% 2026"},
      {"%Y %", ""},  // a lone "%" at the end
      {"%Q", ""},    // no such conversion
      {"%Y %E", ""},
      {"%#", ""},
      {"%e", ""},  // not known to every runtime the program runs on
  };
  for (const Case& c : cases) EXPECT_EQ(t.Format(c.pattern), c.text) << c.pattern;
}

TEST(TimeSpan, PartsAndFormat) {
  struct Case {
    int64_t seconds;
    int64_t days;
    int hours, minutes, secs;
    const char* formatted;
  };
  // A negative span splits by truncating division: -61 s gives 0 days, 0 hours, -1 minute and -1
  // second, and Format prints each part as it is, so "-1" fills a two-digit field.
  const Case cases[] = {
      {0, 0, 0, 0, 0, "0 00:00:00"},
      {90061, 1, 1, 1, 1, "1 01:01:01"},
      {3599, 0, 0, 59, 59, "0 00:59:59"},
      {-61, 0, 0, -1, -1, "0 00:-1:-1"},
  };
  for (const Case& c : cases) {
    CTimeSpan s(c.seconds);
    EXPECT_EQ(s.GetDays(), c.days) << c.seconds;
    EXPECT_EQ(s.GetHours(), c.hours) << c.seconds;
    EXPECT_EQ(s.GetMinutes(), c.minutes) << c.seconds;
    EXPECT_EQ(s.GetSeconds(), c.secs) << c.seconds;
    EXPECT_EQ(s.Format("%D %H:%M:%S"), c.formatted) << c.seconds;
  }
  EXPECT_EQ(CTimeSpan(2, 3, 4, 5).GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
  // Here %X is copied as text, unlike CTime::Format, which gives empty text for an unknown
  // conversion; %% still becomes a single percent sign.
  EXPECT_EQ(CTimeSpan(5).Format("%S%% %X"), "05% %X");
}

TEST(Time, CurrentTimeIsTheRuntimesSecondsSince1970) {
  // The value under test must fall between two runtime readings, which allows for the clock
  // ticking over during the call.
  const int64_t before = _time64(nullptr);
  const int64_t now = CTime::GetCurrentTime().GetTime();
  const int64_t after = _time64(nullptr);
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}
