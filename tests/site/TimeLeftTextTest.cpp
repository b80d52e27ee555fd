// Time-left texts in their short and long forms.
#include <gtest/gtest.h>

#include "site/TimeLeftText.h"

// The short form shows the two largest units and adds minutes after days: 3599 gives "59m 59s".
// The long form drops seconds from five minutes on (299 keeps them, 300 does not) and shows only
// days and hours after a day. Negative values give empty text.
TEST(TimeLeftText, ShortAndLongForms) {
  struct Case {
    long long seconds;
    const char* shortText;
    const char* longText;
  } cases[] = {
      {3599, "59m 59s", "59 mins"},
      {3900, "1h 05m", "1 hour 05 mins"},
      {120, "2m 00s", "2 mins 00 secs"},
      {61, "1m 01s", "1 min 01 secs"},
      {299, "4m 59s", "4 mins 59 secs"},
      {300, "5m 00s", "5 mins"},
      {59, "59s", "59 secs"},
      {5, "5s", "5 secs"},
      {0, "0s", "0 secs"},
      {7200, "2h 00m", "2 hours 00 mins"},
      {86400 + 3 * 3600 + 60, "1d 03h 01m", "1 day 03 hours"},
      {3 * 86400 + 5, "3d 00h 00m", "3 days 00 hours"},
      {-1, "", ""},
      {-59, "", ""},
      {-60, "", ""},
      {-3600, "", ""},
  };
  char text[64];
  for (const Case& c : cases) {
    EXPECT_STREQ(FormatTimeLeft(text, sizeof(text), c.seconds, 1), c.shortText) << c.seconds;
    EXPECT_STREQ(FormatTimeLeft(text, sizeof(text), c.seconds, 0), c.longText) << c.seconds;
  }
}

// A 4-byte buffer keeps three characters and the terminator.
TEST(TimeLeftText, SmallBufferIsCutAndTerminated) {
  char text[4];
  EXPECT_STREQ(FormatTimeLeft(text, sizeof(text), 3900, 1), "1h ");
}
