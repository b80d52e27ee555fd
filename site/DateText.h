// Date and time texts made from the user's date pattern and the computer's
// time format: the conversion of those formats into strftime patterns and
// the formatting of a time with them. Any thread; the options read are those
// of ServiceOptions.
#pragma once
#include <string>

#include "framework/Time.h"

// The user's date format ("MMM DD,YYYY") as a strftime pattern ("%b %d,%Y").
char* ConvertDateFormat(const char* userFormat, char* buffer, int size);

// The user's date format followed by " %H:%M:%S", in the given hour mode
// (0 12-hour, non-zero 24-hour, -1 as the pattern is).
char* BuildDateTimeFormat(const char* userFormat, char* buffer, int size, int hourMode);

// The computer's time format (Windows notation, "h:mm:ss tt") as a strftime
// pattern ("%I:%M:%S:%p"), then ApplyHourFormat. Records whether the format
// writes a one-letter AM/PM mark ("t"), which FormatDateTime follows.
char* ConvertLocaleTimeFormat(const char* localeFormat, char* buffer, int size, int* hourMode);

// *hourMode -1: only answers whether the pattern has 24-hour hours ("H"),
// setting *hourMode to 1 or 0. Non-zero: hours become 24-hour and the AM/PM
// mark goes. 0: hours become 12-hour and ":%p" is added unless present.
void ApplyHourFormat(std::string& pattern, int* hourMode);

// The user's short date format and time format from the system locale.
void GetLocaleDateTimeFormats(char* dateBuffer, int dateSize, char* timeBuffer, int timeSize);

// The time in the date pattern, followed by one blank and the time of day as
// "%H:%M:%S" when asked (else by one blank alone); empty for a time that is
// not set. "AM"/"PM" (of a date pattern that writes them) shrink to "A"/"P"
// in 12-hour mode or when the computer's format uses a one-letter mark.
char* FormatDateTime(const CTime& time, int withTimeOfDay, char* buffer, int size, const char* datePattern);

// Whether the last ConvertLocaleTimeFormat found a one-letter AM/PM mark.
int GetSingleLetterAmPmMark();
