// Reads eBay's date texts "Mmm-DD-YY HH:MM:SS" (month first, the US form)
// and "DD-Mmm-YY HH:MM:SS" (day first) into local times. Pure function of
// the text and the year the program started in; any thread.
#pragma once
#include "framework/Time.h"

constexpr int kDateNotRead = 204;

// The month number (1-12) of a three-letter English month name at text,
// 13 when it is none.
int MonthFromName(const char* text);

// 0 with the time in *out; kDateNotRead with *out = CTime(-1) when the text
// does not hold a valid date from 2005 to two years after the start year.
int ParseEbayDate(CTime* out, const char* text, int dayFirst);
