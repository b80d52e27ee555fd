/*
 * Converts civil dates to day counts from 1970-01-01 and back, and UTC seconds to US Pacific time,
 * with daylight time from the second Sunday of March to the first Sunday of November. Both time
 * pages read the site state's Now, so a test that moves that clock moves the pages too. ToPacific
 * also backs the date and clock texts.
 */
#include <cstdio>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Years are counted from March, so a leap day ends the shifted year, and era splits them into
// 400-year cycles of 146097 days, floored for negative years. Worked: 1970-01-01 gives y=1969, era
// 4, yoe 369, doy 306 and doe 135080, and 4*146097+135080-719468 = 0.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil over the same March-based eras: day 0 gives back year 1970, month 1,
// day 1. The March-based mp is turned back into 1..12, and the year is raised for January and
// February.
void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

int Weekday(long long days) {
  // C++ % keeps the sign of days, so adding 11 lifts any remainder from -6 to 6 above zero. Day 0
  // gives 4 and day -1 gives 3, both indexes into kDays.
  return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

// The day of the month of the n-th Sunday of a month.
int NthSunday(int year, int month, int n) {
  int first = Weekday(DaysFromCivil(year, month, 1));
  // (7 - first) % 7 is the gap to the month's first Sunday. A month that starts on a Friday (5)
  // has its first Sunday on the 3rd, and n=2 gives the 10th.
  return 1 + (7 - first) % 7 + 7 * (n - 1);
}

std::string Format(const char* pattern, int a, int b, int c) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

FakeResponse EbayTimePage(const FakeRequest&, FakeSiteState& state) {
  // Set to "garbage", the page keeps its wording but shows no readable time.
  if (state.values["time.page"] == "garbage")
    return FakeResponse::Html(
        "<html><body><p>The official eBay Time is now:</p><p><b>soon</b></p></body></html>");
  FakePacificTime t = ToPacific(state.Now());
  char text[128];
  std::snprintf(text, sizeof text, "%s, %s %02d, %04d %02d:%02d:%02d %s", kDays[t.weekday],
                kMonths[t.month - 1], t.day, t.year, t.hour, t.minute, t.second, t.daylight ? "PDT" : "PST");
  return FakeResponse::Html(
      std::string("<html><body><div class=\"time\">\n<p>The official eBay Time is now:</p><p><b>") + text +
      "</b></p>\n</div></body></html>");
}

FakeResponse PublicTimePage(const FakeRequest&, FakeSiteState& state) {
  // The service shows Pacific daylight time whatever the season.
  std::time_t pdt = state.Now() - 7 * 3600;
  // Floor division, so a moment before 1970 falls on the previous day and seconds stays within
  // 0..86399.
  long long days = pdt >= 0 ? pdt / 86400 : (pdt - 86399) / 86400;
  int y, m, d;
  CivilFromDays(days, &y, &m, &d);
  int seconds = static_cast<int>(pdt - days * 86400);
  char text[64];
  // %.3s keeps only the first three letters of the month name, giving text such as "Mar. 05,
  // 14:03:09 PDT".
  std::snprintf(text, sizeof text, "%.3s. %02d, %02d:%02d:%02d PDT", kMonths[m - 1], d, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return FakeResponse::Html(std::string("<html><body><h3>US Naval Observatory Master Clock Time</h3>\n<BR>") +
                            text + "\n</body></html>");
}
}  // namespace

std::time_t UtcSeconds(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<std::time_t>(DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                                  second);
}

FakePacificTime ToPacific(std::time_t utc) {
  int year, month, day;
  // The year comes from standard time first. The daylight bounds below are in UTC: 2:00 PST is
  // 10:00 UTC, and 2:00 PDT is 9:00 UTC.
  CivilFromDays((utc - 8 * 3600) / 86400, &year, &month, &day);
  std::time_t begin = UtcSeconds(year, 3, NthSunday(year, 3, 2), 10, 0, 0);
  std::time_t end = UtcSeconds(year, 11, NthSunday(year, 11, 1), 9, 0, 0);
  FakePacificTime t{};
  // A half-open range: at exactly end, the clock is already back on PST.
  t.daylight = utc >= begin && utc < end;
  std::time_t local = utc - (t.daylight ? 7 : 8) * 3600;
  long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  int seconds = static_cast<int>(local - days * 86400);
  t.hour = seconds / 3600;
  t.minute = seconds / 60 % 60;
  t.second = seconds % 60;
  t.weekday = Weekday(days);
  return t;
}

std::string PacificDateText(std::time_t utc) {
  FakePacificTime t = ToPacific(utc);
  char text[32];
  std::snprintf(text, sizeof text, "%.3s %02d, %04d", kMonths[t.month - 1], t.day, t.year);
  return text;
}

std::string PacificClockText(std::time_t utc) {
  FakePacificTime t = ToPacific(utc);
  return Format("%02d:%02d:%02d", t.hour, t.minute, t.second) + (t.daylight ? " PDT" : " PST");
}

void RegisterTimePages(FakeAuctionSite& site) {
  site.OnCommand("", "/ws/eBayISAPI.dll", "EbayTime", &EbayTimePage);
  site.On("", "/cgi-bin/timer.pl", &PublicTimePage);
}
