// The one-line text form of an alert settings block, as the auction file
// keeps it in every auction line and every bid group line: the two flags as
// digits, the twenty per-kind digits, the quantity and price pairs as a flag
// digit and eight digits each, the marker character and the reserved text.
// The text never holds a tab, carriage return or line feed. Pure functions;
// any thread (the caller guards the block it reads or fills).
#pragma once
#include <cstddef>

#include "settings/AlertSettings.h"

// Writes the text into buffer (bounded by size, always terminated) and
// returns buffer. A per-kind value above 9 is written as 9 and a threshold
// above 99999999 as 99999999, so that the fields keep their places.
char* FormatAlertSettings(const CAlertSettings& settings, char* buffer, size_t size);
// Resets the block, then reads what FormatAlertSettings wrote, by position;
// a text that ends early leaves the remaining values reset. A null or empty
// text leaves the reset values.
void ParseAlertSettings(CAlertSettings& settings, const char* text);
