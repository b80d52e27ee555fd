// Readers of the date texts found in files and pages: compact
// "YYYYMMDDHHMMSS", "MM/DD/YY HH:MM:SS" and "YYYY-MM-DD HH:MM:SS". Any
// thread. Answers: 0 read (or, for a compact text that is not one, left
// alone), 204 a date text that cannot be read (the result is then -1).
#pragma once
#include "framework/Time.h"

constexpr int kResultBadDateText = 204;

// A text whose first 14 characters are digits, read as local time. A shorter
// or other text answers 0 and leaves *result alone.
int ParseCompactDateTime(const char* text, CTime* result);

// "MM/DD/YY HH:MM:SS" (two digits each, year in this century), local time.
int ParseDmyDateTime(CTime* result, const char* text);

// "YYYY-MM-DD HH:MM:SS", local time (read through ParseDmyDateTime).
int ParseYmdDateTime(CTime* result, const char* text);
