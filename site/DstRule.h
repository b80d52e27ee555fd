// Daylight-saving calendars of the eBay sites: which rule a site follows and
// the period that rule gives for a year, as wall-clock fields of the site.
// Pure functions; any thread may call them.
#pragma once

enum class DstRule {
  None,          // the site keeps no daylight saving
  NorthAmerica,  // 2nd Sunday of March 02:00 to 1st Sunday of November 02:00
  Europe,        // last Sunday of March 01:00 to last Sunday of October 01:00
  Australia,     // 1st Sunday of October 02:00 to 1st Sunday of April 03:00 next year
};

struct DstMoment {
  int Year, Month, Day, Hour, Minute;
};

// The period of `rule` that begins in `year`; false (outputs untouched) for
// DstRule::None. The Australian period ends in the following year.
bool GetDstPeriod(DstRule rule, int year, DstMoment* begin, DstMoment* end);

// 0 = Sunday .. 6 = Saturday, proleptic Gregorian calendar.
int DayOfWeek(int year, int month, int day);
