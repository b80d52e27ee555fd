// Date formats made from the user's pattern and the computer's time format.
#include <gtest/gtest.h>

#include <string>

#include "site/DateText.h"
#include "base/PlaceholderTimes.h"
#include "system/ServiceOptions.h"

// The user's letters are converted whatever their case: MMMM gives the full month name, MMM the
// short one, MM or M the month number, DD or D the day, YYYY the full year, YY two digits, and W
// the short weekday. Every other character is copied. Empty input gives empty output.
TEST(DateText, ConvertDateFormatTable) {
  struct Case {
    const char* user;
    const char* pattern;
  } cases[] = {
      {"MMM DD,YYYY", "%b %d,%Y"}, {"dd.mm.yyyy", "%d.%m.%Y"}, {"M/D/YY", "%m/%d/%y"},
      {"MMMM d yyyy", "%B %d %Y"}, {"W, DD MMM", "%a, %d %b"}, {"", ""},
  };
  char buffer[64];
  for (const Case& c : cases)
    EXPECT_STREQ(ConvertDateFormat(c.user, buffer, sizeof(buffer)), c.pattern) << c.user;
}

// A typed percent sign is doubled so that formatting prints it. Letters after it are handled as
// usual, as "%Y %n" becoming "%%Y %%N" shows. When space runs out, the output ends before the
// piece that does not fit: "DD" with room for two bytes cannot hold "%d" plus its terminator, so
// nothing is written.
TEST(DateText, TypedPercentSignsStayLiteralAndACutNeverHalvesAConversion) {
  struct Case {
    const char* user;
    int size;
    const char* pattern;
  } cases[] = {
      {"%", 64, "%%"}, {"DD%", 64, "%d%%"}, {"%Y %n", 64, "%%Y %%N"},
      {"DD", 2, ""},  // would end in half a conversion: dropped
      {"DD", 3, "%d"}, {"YYYY%", 4, "%Y"},  {"YYYY%", 5, "%Y%%"},
  };
  char buffer[64];
  for (const Case& c : cases) {
    std::string pattern = ConvertDateFormat(c.user, buffer, c.size);
    EXPECT_EQ(pattern, c.pattern) << c.user << " in " << c.size;
  }
  // Every typed text formats without an invalid conversion.
  for (const char* user : {"%", "%%%", "QQQ %Z", "DD MM % %"}) {
    // Full formats are built from odd input in 24-hour mode, and each must produce non-empty text,
    // so no lone percent sign reaches Format.
    BuildDateTimeFormat(user, buffer, sizeof(buffer), 1);
    CTime time = CTime::GetCurrentTime();
    EXPECT_FALSE(time.Format(buffer).empty()) << user;
  }
}

// Mode 1 appends a space and 24-hour time. Mode 0 appends 12-hour time followed by a colon and the
// am/pm mark.
TEST(DateText, BuildDateTimeFormatInBothHourModes) {
  char buffer[64];
  EXPECT_STREQ(BuildDateTimeFormat("MMM DD,YYYY", buffer, sizeof(buffer), 1), "%b %d,%Y %H:%M:%S");
  EXPECT_STREQ(BuildDateTimeFormat("MMM DD,YYYY", buffer, sizeof(buffer), 0), "%b %d,%Y %I:%M:%S:%p");
}

TEST(DateText, ApplyHourFormat) {
  std::string pattern = "%I:%M:%S %p";
  int mode = -1;
  ApplyHourFormat(pattern, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(pattern, "%I:%M:%S %p");
  mode = 1;
  ApplyHourFormat(pattern, &mode);
  EXPECT_EQ(pattern, "%H:%M:%S ");
  pattern = "%H:%M:%S:%p";
  ApplyHourFormat(pattern, &mode);
  EXPECT_EQ(pattern, "%H:%M:%S");
  mode = 0;
  ApplyHourFormat(pattern, &mode);
  EXPECT_EQ(pattern, "%I:%M:%S:%p");
  ApplyHourFormat(pattern, &mode);
  EXPECT_EQ(pattern, "%I:%M:%S:%p") << "no second mark";
}

// Locale tokens h, hh, H, HH, mm, ss, tt and t become strftime conversions. With mode -1 the hour
// letter sets the mode; a given mode then rewrites the hours and mark as ApplyHourFormat does.
// "H:mm" with mode 0 gains ":%p". Only a single t sets the global single-letter mark.
TEST(DateText, ConvertLocaleTimeFormatTable) {
  struct Case {
    const char* locale;
    int modeIn;
    const char* pattern;
    int modeOut;
    int singleT;
  } cases[] = {
      {"h:mm:ss tt", -1, "%I:%M:%S %p", 0, 0},
      {"hh:mm:ss tt", 1, "%H:%M:%S ", 1, 0},
      {"HH:mm:ss", -1, "%H:%M:%S", 1, 0},
      {"H:mm:ss", -1, "%H:%M:%S", 1, 0},  // a 24-hour clock stays one
      {"H:mm", 0, "%I:%M:%p", 0, 0},
      {"h:mm:ss t", -1, "%I:%M:%S %p", 0, 1},
  };
  char buffer[64];
  for (const Case& c : cases) {
    int mode = c.modeIn;
    EXPECT_STREQ(ConvertLocaleTimeFormat(c.locale, buffer, sizeof(buffer), &mode), c.pattern) << c.locale;
    EXPECT_EQ(mode, c.modeOut) << c.locale;
    EXPECT_EQ(GetSingleLetterAmPmMark(), c.singleT) << c.locale;
  }
  int mode = -1;
  // This call runs after the single-t row has set the global mark, and resets it before any later
  // test reads it.
  ConvertLocaleTimeFormat("HH:mm:ss", buffer, sizeof(buffer), &mode);  // leaves the mark clear
}

namespace {
// FormatDateTime reads Time24Fmt and TimeFormat from the global ServiceOptions, so the fixture
// saves them before each test and restores them after.
class DateTimeText : public ::testing::Test {
protected:
  void SetUp() override { saved_ = GetServiceOptions(); }
  void TearDown() override { GetServiceOptions() = saved_; }
  ServiceOptions saved_;
};
}  // namespace

// The second argument decides whether the time of day follows the date. With 0 only the date and a
// trailing space remain. TimeNotSet and CTime(0) both give empty text.
TEST_F(DateTimeText, FormatsSetTimesOnly) {
  ServiceOptions& options = GetServiceOptions();
  options.Time24Fmt = 1;
  snprintf(options.TimeFormat, sizeof(options.TimeFormat), "%s", "%H:%M:%S");
  CTime t(2013, 6, 21, 15, 4, 5);
  char text[64];
  EXPECT_STREQ(FormatDateTime(t, 1, text, sizeof(text), "%Y-%m-%d"), "2013-06-21 15:04:05");
  EXPECT_STREQ(FormatDateTime(t, 0, text, sizeof(text), "%Y-%m-%d"), "2013-06-21 ");
  EXPECT_STREQ(FormatDateTime(TimeNotSet, 1, text, sizeof(text), "%Y-%m-%d"), "");
  EXPECT_STREQ(FormatDateTime(CTime(0), 1, text, sizeof(text), "%Y-%m-%d"), "");
}

TEST_F(DateTimeText, TwelveHourTextsShortenTheMark) {
  ServiceOptions& options = GetServiceOptions();
  options.Time24Fmt = 0;
  snprintf(options.TimeFormat, sizeof(options.TimeFormat), "%s", "%I:%M:%S %p");
  char text[64];
  // The time of day stays 24-hour whatever the computer's format; a mark
  // that the date pattern writes is shortened.
  EXPECT_STREQ(FormatDateTime(CTime(2013, 6, 21, 15, 4, 5), 1, text, sizeof(text), "%d.%m."),
               "21.06. 15:04:05");
  // With Time24Fmt 0, the %p written by the date pattern comes out as one letter, here P for
  // 15:04. The time part still reads 15:04:05.
  EXPECT_STREQ(FormatDateTime(CTime(2013, 6, 21, 15, 4, 5), 1, text, sizeof(text), "%d.%m. %I%p"),
               "21.06. 03P 15:04:05");
  EXPECT_STREQ(FormatDateTime(CTime(2013, 6, 21, 3, 4, 5), 0, text, sizeof(text), "%d.%m. %I%p"),
               "21.06. 03A ");
  // With Time24Fmt 1 the mark keeps both letters, and the appended time of 03:04:05 is unchanged.
  options.Time24Fmt = 1;
  EXPECT_STREQ(FormatDateTime(CTime(2013, 6, 21, 3, 4, 5), 1, text, sizeof(text), "%d.%m. %I%p"),
               "21.06. 03AM 03:04:05");
}

// This uses the computer's real locale, so it checks only what holds for any locale: non-empty
// texts, a minutes conversion, and a mode settled to 0 or 1.
TEST(DateText, LocaleFormatsConvertIntoPatterns) {
  char date[80], time[80], pattern[64];
  GetLocaleDateTimeFormats(date, sizeof(date), time, sizeof(time));
  ASSERT_NE(date[0], '\0');
  ASSERT_NE(time[0], '\0');
  int mode = -1;
  ConvertLocaleTimeFormat(time, pattern, sizeof(pattern), &mode);
  EXPECT_NE(std::string(pattern).find("%M"), std::string::npos) << time;
  EXPECT_TRUE(mode == 0 || mode == 1);
}
