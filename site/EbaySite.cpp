/*
 * Builds a site record from its table values and tells whether a moment falls in the site's
 * daylight-saving time. IsInDst asks GetDstPeriod for the periods that the site's DaylightRule
 * gives and compares the moment, and optionally the current time, against their bounds.
 */
#include "site/EbaySite.h"

#include <cstring>

#include "base/PlaceholderTimes.h"

CEbaySite::CEbaySite(int currencyId, const char* name, const char* language, const char* cgiAddress,
                     int gmtHours, int daylightSaving, int countryId)
    : Name(name),
      CgiAddress(cgiAddress),
      GmtHours(gmtHours),
      DaylightSaving(daylightSaving),
      CurrencyId(currencyId),
      CountryId(countryId) {
  // strncpy leaves the copy unterminated when the tag has 63 or more characters, so the last byte
  // is set by hand and longer tags are cut.
  strncpy(Language, language, sizeof(Language) - 1);
  Language[sizeof(Language) - 1] = '\0';
}

void CEbaySite::SetDomain(const char* domain, int ukStyle) {
  Domain = domain;
  UkStyle = ukStyle;
}

bool CEbaySite::GetDstPeriod(int year, CTime* begin, CTime* end) const {
  DstMoment b, e;
  if (!::GetDstPeriod(DaylightRule, year, &b, &e)) return false;
  *begin = CTime(b.Year, b.Month, b.Day, b.Hour, b.Minute, 0);
  *end = CTime(e.Year, e.Month, e.Day, e.Hour, e.Minute, 0);
  return true;
}

int CEbaySite::IsInDst(const CTime& time, int* changed, const CTime& now) const {
  if (DaylightRule == DstRule::None) return 0;
  // A period may begin in the year before (the southern summer), so both
  // candidates are tried.
  int year = time.GetYear();
  // Example: under a southern rule, a February time lies in the period that began in October of
  // the year before, which only the year - 1 pass finds.
  for (int y = year - 1; y <= year; ++y) {
    CTime begin, end;
    if (!GetDstPeriod(y, &begin, &end)) continue;
    if (begin <= time && time <= end) {
      if (changed) *changed = (begin <= now && now <= end) ? 0 : 1;
      return 1;
    }
  }
  if (changed) *changed = 0;
  return 0;
}

int CEbaySite::IsInDst(const CTime& time, int* changed) const {
  return IsInDst(time, changed, CurrentTime());
}
