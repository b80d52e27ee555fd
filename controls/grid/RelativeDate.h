// Relative date groups of the grid's date columns ("Today", "Last Week" ...)
// and the parsing of date texts as OLE dates, under the user's default
// locale. Pure functions; any thread.
#pragma once
#include "framework/Win.h"
#include <oleauto.h>

// Reads a date text with oleaut32's parser; false when it is not a date.
bool ParseGridDate(const char* text, DATE* out);
// The current local date and time as an OLE date.
DATE CurrentOleDate();
// An OLE date from calendar fields (local time).
DATE MakeOleDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The label of a date relative to now; fine picks the "Later this ..." and
// "Earlier this ..." labels over "This ...". Empty for an invalid date.
const char* GetRelativeDateGroup(DATE date, DATE now, bool fine);
// True when both dates are valid and get the same label.
bool IsSameDateGroup(DATE a, DATE b, DATE now, bool fine);
