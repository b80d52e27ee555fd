// Numbers kept as decimal texts in the INI store: colours and other values
// that must keep every bit of an unsigned 32-bit value. Any thread, as the
// INI store itself.
#pragma once

// Writes the value with "%.0f". Returns 1 when written.
int WriteProfileDouble(const char* section, const char* key, double value);
// The value's decimal number; the default when the value is empty or
// missing.
long ReadProfileLong(const char* section, const char* key, long defaultValue);
