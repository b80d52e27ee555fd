// The one-line text form of an alert settings block, as the auction file
// keeps it in every auction line and every bid group line and the alert
// options keep it as "DefAlert": the two flags and the twenty per-kind masks
// each as one character counted from '0' (a mask of 0x13 is "C"), the
// quantity and price pairs as such a character and eight digits each, the
// marker character and the reserved text.
// The text never holds a tab, carriage return or line feed. Pure functions;
// any thread (the caller guards the block it reads or fills).
#pragma once
#include <cstddef>

#include "settings/AlertSettings.h"

// Writes the text into buffer (bounded by size, always terminated) and
// returns buffer. A value keeps its low six bits (every delivery bit) and a
// threshold above 99999999 is written as 99999999, so that the fields keep
// their places. A buffer under 5 bytes gets "000" when it can hold it.
char* FormatAlertSettings(const CAlertSettings& settings, char* buffer, size_t size);
// Resets the block, then reads what FormatAlertSettings wrote, by position;
// a text that ends early leaves the remaining values reset, and a field
// holding a character outside its range keeps its reset value while the
// fields after it are still read. A null or empty text leaves the reset
// values. Never reads past the text's end.
void ParseAlertSettings(CAlertSettings& settings, const char* text);
