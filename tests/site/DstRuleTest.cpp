// Daylight-saving periods come from each site's rule for the year asked.
#include <gtest/gtest.h>

#include "site/DstRule.h"

namespace {
// Two moments are equal when year, month, day, hour and minute all match.
bool Same(const DstMoment& a, const DstMoment& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour && a.Minute == b.Minute;
}
}  // namespace

// The cases trace each rule. North America runs from the second Sunday of March to the first
// Sunday of November at 2:00: in 2026 March 1 is a Sunday, so the start is March 8. Europe runs
// from the last Sunday of March to the last Sunday of October at 1:00. Australia runs from the
// first Sunday of October, 2:00, to the first Sunday of April of the next year, 3:00, so its end
// has Year + 1.
TEST(DstRule, PeriodsOfEachRule) {
  struct Case {
    DstRule rule;
    int year;
    DstMoment begin, end;
  } cases[] = {
      {DstRule::NorthAmerica, 2013, {2013, 3, 10, 2, 0}, {2013, 11, 3, 2, 0}},
      {DstRule::NorthAmerica, 2026, {2026, 3, 8, 2, 0}, {2026, 11, 1, 2, 0}},
      {DstRule::NorthAmerica, 2012, {2012, 3, 11, 2, 0}, {2012, 11, 4, 2, 0}},
      {DstRule::Europe, 2013, {2013, 3, 31, 1, 0}, {2013, 10, 27, 1, 0}},
      {DstRule::Europe, 2026, {2026, 3, 29, 1, 0}, {2026, 10, 25, 1, 0}},
      {DstRule::Europe, 2024, {2024, 3, 31, 1, 0}, {2024, 10, 27, 1, 0}},
      {DstRule::Australia, 2012, {2012, 10, 7, 2, 0}, {2013, 4, 7, 3, 0}},
      {DstRule::Australia, 2025, {2025, 10, 5, 2, 0}, {2026, 4, 5, 3, 0}},
  };
  for (const Case& c : cases) {
    DstMoment b{}, e{};
    ASSERT_TRUE(GetDstPeriod(c.rule, c.year, &b, &e));
    EXPECT_TRUE(Same(b, c.begin)) << static_cast<int>(c.rule) << " " << c.year << " begin " << b.Month << "-"
                                  << b.Day;
    EXPECT_TRUE(Same(e, c.end)) << static_cast<int>(c.rule) << " " << c.year << " end " << e.Month << "-"
                                << e.Day;
  }
}

// With no rule, GetDstPeriod returns false and leaves both outputs as they were, as Year staying 1
// shows.
TEST(DstRule, NoRuleGivesNoPeriod) {
  DstMoment b{1, 1, 1, 1, 1}, e{1, 1, 1, 1, 1};
  EXPECT_FALSE(GetDstPeriod(DstRule::None, 2013, &b, &e));
  EXPECT_EQ(b.Year, 1);
}

// Days count from Sunday = 0. February 29, 2000 checks that a century divisible by 400 is still a
// leap year.
TEST(DstRule, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(2013, 3, 10), 0);  // a Sunday
  EXPECT_EQ(DayOfWeek(2026, 3, 1), 0);
  EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);  // a Tuesday
  EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);   // a Thursday
}
