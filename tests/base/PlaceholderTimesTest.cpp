// Placeholder times and which times count as set.
#include <gtest/gtest.h>

#include "base/PlaceholderTimes.h"

TEST(PlaceholderTimes, ValuesAreLocalCalendarTimes) {
  CTime notSet = TimeNotSet;
  // Format renders local time, so these strings check the local calendar fields of each
  // placeholder.
  EXPECT_EQ(notSet.Format("%Y-%m-%d %H:%M:%S"), "1972-06-21 15:00:00");
  EXPECT_EQ(CTime(TimeFarFuture).Format("%Y-%m-%d %H:%M:%S"), "2030-06-21 15:00:00");
  EXPECT_EQ(TimeItemRemoved.Get().Format("%Y-%m-%d %H:%M:%S"), "1991-07-12 04:00:00");
  EXPECT_TRUE(notSet == TimeNotSet);
}

TEST(PlaceholderTimes, IsTimeSet) {
  struct Case {
    CTime time;
    bool set;
  };
  // The boundary lies between the last second of 2003 and the first of 2004: zero and both
  // placeholders before it count as unset, and TimeFarFuture counts as set.
  const Case cases[] = {
      {TimeNotSet, false},
      {TimeItemRemoved, false},
      {CTime(0), false},
      {CTime(2003, 12, 31, 23, 59, 59), false},
      {CTime(2004, 1, 1, 0, 0, 0), true},
      {TimeFarFuture, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTimeSet(c.time), c.set) << c.time.GetTime();
}

TEST(PlaceholderTimes, SpansInWholeUnits) {
  // Whole units are truncated toward zero: 119 seconds is 1 minute, -119 is -1, and 2 days
  // 23:59:59 is 2 days.
  EXPECT_EQ(TotalMinutes(CTimeSpan(119)), 1);
  EXPECT_EQ(TotalMinutes(CTimeSpan(-119)), -1);
  EXPECT_EQ(TotalDays(CTimeSpan(2, 23, 59, 59)), 2);
  CTime past = CurrentTime() - CTimeSpan(0, 0, 2, 5);
  // past lies 2 minutes 5 seconds back, so at least 125 seconds have gone, which is still 2 whole
  // minutes.
  EXPECT_GE(SecondsSince(past), 125);
  EXPECT_EQ(MinutesSince(past), 2);
}
