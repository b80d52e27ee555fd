// Date texts of files and pages are read into local times.
#include <gtest/gtest.h>

#include "site/DateReaders.h"
#include "base/PlaceholderTimes.h"

// ParseCompactDateTime reads 14 leading digits as YYYYMMDDhhmmss and ignores any text after them.
// Too few digits, a non-digit or empty text return 0 and leave the result alone. A text that has
// the right shape but holds a value out of range returns 204 and writes CTime(-1).
TEST(DateReaders, CompactTexts) {
  CTime unchanged(2010, 1, 1, 0, 0, 0);
  struct Case {
    const char* text;
    int answer;
    bool changed;
    CTime expect;
  } cases[] = {
      {"20130621150405", 0, true, CTime(2013, 6, 21, 15, 4, 5)},
      {"20130621150405 and more", 0, true, CTime(2013, 6, 21, 15, 4, 5)},
      {"2013062115040", 0, false, unchanged},  // 13 digits: not such a text
      {"2013062115040x", 0, false, unchanged},
      {"", 0, false, unchanged},
      {"20131321150405", 204, true, CTime(-1)},  // month 13
      {"20130600150405", 204, true, CTime(-1)},  // day 0
      {"20040621150405", 204, true, CTime(-1)},  // before 2005
      {"20130621256161", 204, true, CTime(-1)},
      {"99990621150405", 204, true, CTime(-1)},  // too far ahead
  };
  // The result is reset to `unchanged` before each case, so the cases that must not write can be
  // told apart from those that do.
  for (const Case& c : cases) {
    CTime result = unchanged;
    EXPECT_EQ(ParseCompactDateTime(c.text, &result), c.answer) << c.text;
    EXPECT_EQ(result, c.expect) << c.text;
  }
}

// ParseDmyDateTime reads month, day and a two-digit year in that order, so 06/21/13 is June 21,
// 2013, and it skips the spaces around the text. Month 13 or empty text return 204 and set
// CTime(-1). ParseYmdDateTime also refuses a year before the accepted range with 204.
TEST(DateReaders, MonthDayYearAndIsoTexts) {
  CTime result;
  EXPECT_EQ(ParseDmyDateTime(&result, "  06/21/13 15:04:05  "), 0);
  EXPECT_EQ(result, CTime(2013, 6, 21, 15, 4, 5));
  EXPECT_EQ(ParseDmyDateTime(&result, "13/21/13 15:04:05"), 204);
  EXPECT_EQ(result, CTime(-1));
  EXPECT_EQ(ParseDmyDateTime(&result, ""), 204);
  EXPECT_EQ(ParseYmdDateTime(&result, "2014-02-03 10:11:12"), 0);
  EXPECT_EQ(result, CTime(2014, 2, 3, 10, 11, 12));
  EXPECT_EQ(ParseYmdDateTime(&result, "1999-02-03 10:11:12"), 204);
}
