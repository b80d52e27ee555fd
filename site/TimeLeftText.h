// The "time left" texts of the grid and the dialogs ("1h 05m", "59 mins").
// Pure function; any thread.
#pragma once

// The text for `seconds` left, short ("%Hh %Mm") or long ("%H hours %M mins")
// form; empty for a negative time left. A leading "0" is dropped ("5m 10s").
// Returns the buffer, always terminated.
char* FormatTimeLeft(char* buffer, int size, long long seconds, int shortForm);
