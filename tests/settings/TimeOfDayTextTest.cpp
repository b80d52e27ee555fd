// Date-and-time texts as the program makes them after loading its options
// from Options.ini on a computer whose time format is 12-hour: the time of
// day is "%H:%M:%S" whatever the format and the hour mode.
#include "site/DateText.h"
#include "system/ServiceOptions.h"
#include "tests/settings/AppSettingsFixture.h"
#include "tests/support/TestPaths.h"

namespace {

class TimeOfDayTextTest : public AppSettingsFixture {
protected:
  void SetUp() override {
    AppSettingsFixture::SetUp();
    m_savedOptions = GetServiceOptions();
    char previous[80] = "";
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, previous, sizeof(previous));
    m_savedFormat = previous;
    ASSERT_TRUE(::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, "h:mm:ss tt"));
  }
  void TearDown() override {
    if (!m_savedFormat.empty())
      ::SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, m_savedFormat.c_str());
    GetServiceOptions() = m_savedOptions;
    AppSettingsFixture::TearDown();
  }

  ServiceOptions m_savedOptions;
  std::string m_savedFormat;
};

}  // namespace

TEST_F(TimeOfDayTextTest, TimeOfDayIsTwentyFourHourUnderATwelveHourLocale) {
  char date[80], time[80];
  GetLocaleDateTimeFormats(date, sizeof(date), time, sizeof(time));
  ASSERT_STREQ(time, "h:mm:ss tt");

  struct Case {
    const char* ini;  // the Options.ini the program finds
    int hourMode;
  } cases[] = {
      {"[Options\\General]\r\nTime24Fmt=0\r\n", 0},
      {"[Options\\General]\r\nTime24Fmt=1\r\n", 1},
      {"[Options\\General]\r\nDateFormat=DD.MM.YYYY\r\n", -1},
  };
  const CTime afternoon(2013, 1, 5, 14, 3, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    auto settings = Make();
    ASSERT_TRUE(WriteWholeFile(SettingsFile("Options.ini"), c.ini));
    settings->LoadSettings(nullptr, nullptr);
    ASSERT_EQ(GetServiceOptions().Time24Fmt, c.hourMode);

    char text[96];
    EXPECT_STREQ(FormatDateTime(afternoon, 1, text, sizeof(text), "%d.%m.%Y"), "05.01.2013 14:03:09");
    EXPECT_STREQ(FormatDateTime(afternoon, 0, text, sizeof(text), "%d.%m.%Y"), "05.01.2013 ");
  }
}
