/*
 * Turns the seconds left into the grid's text. It picks a pattern by the largest unit present and
 * lets CTimeSpan fill it in.
 */
#include "site/TimeLeftText.h"

#include <string>

#include "framework/Time.h"
#include "base/SafeText.h"

char* FormatTimeLeft(char* buffer, int size, long long s, int shortForm) {
  if (size <= 0) return buffer;
  buffer[0] = '\0';
  // h is the hours within the day and m the minutes within the hour. Any negative part means the
  // time has run out, and the text stays empty.
  long long d = s / 86400, h = s / 3600 - 24 * d, m = s / 60 - 60 * (s / 3600);
  if (d < 0 || h < 0 || m < 0 || s - 60 * (s / 60) < 0) return buffer;
  const char* pattern;
  if (d >= 1)
    pattern = shortForm ? "%Dd %Hh %Mm" : d == 1 ? "%D day %H hours" : "%D days %H hours";
  else if (h >= 1)
    pattern = shortForm ? "%Hh %Mm" : h == 1 ? "%H hour %M mins" : "%H hours %M mins";
  else if (m == 0)
    pattern = shortForm ? "%Ss" : "%S secs";
  else if (m == 1)
    pattern = shortForm ? "%Mm %Ss" : "%M min %S secs";
  else if (m <= 4)
    pattern = shortForm ? "%Mm %Ss" : "%M mins %S secs";
  else
    pattern = shortForm ? "%Mm %Ss" : "%M mins";
  // Example: 3905 seconds give d 0, h 1 and m 5. The short form reads "01h 05m", then "1h 05m"
  // once the leading zero goes.
  std::string text = CTimeSpan(s).Format(pattern);
  SafeFormat(buffer, size, "%s", text.c_str() + (text[0] == '0' ? 1 : 0));
  return buffer;
}
