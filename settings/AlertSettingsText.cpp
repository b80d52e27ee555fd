/*
 * Converts an alert settings block to and from a fixed-position line: the two flags at 0 and 1,
 * the twenty masks at 2 to 21, the quantity direction at 22 with its digits at 23 to 30, the price
 * direction at 31 with its digits at 32 to 39, the marker at 40 and the reserved text from 41.
 * Formatting always writes every field so that each keeps its place, and parsing reads a position
 * only when the text reaches it.
 */
#include "settings/AlertSettingsText.h"

#include <cstring>

#include "base/SafeText.h"

namespace {
// Eight digits hold at most 99999999; a larger threshold would widen its field and shift the
// marker and reserved text.
constexpr uint32_t kMaxThreshold = 99999999;
constexpr int kValueBits = 0x3F;

// One value as a character from '0' ('0' to 'o'): never a tab, line break or
// field separator of the auction file.
char Digit(int value) {
  // Example: a value of 0x45 loses its bit 6 and is written as '5'.
  return static_cast<char>('0' + (value & kValueBits));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool ReadValue(char c, uint8_t* out) {
  if (c < '0' || c > '0' + kValueBits) return false;
  *out = static_cast<uint8_t>(c - '0');
  return true;
}

// Reads a flag character at text[at] and the eight digits behind it; each
// part that is not there or not in range is left as it was.
void ReadPair(const char* text, size_t length, size_t at, uint8_t* flag, uint32_t* number) {
  if (at < length) ReadValue(text[at], flag);
  // The digits sit at at+1 to at+8: with the quantity pair at 22, a 30-character text has its
  // direction read but keeps the reset threshold.
  if (length < at + 9) return;
  uint32_t value = 0;
  for (size_t k = 1; k <= 8; ++k) {
    // One non-digit leaves the number as it was, never a partial value.
    if (!IsDigit(text[at + k])) return;
    value = value * 10 + static_cast<uint32_t>(text[at + k] - '0');
  }
  *number = value;
}
}  // namespace

char* FormatAlertSettings(const CAlertSettings& settings, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  if (size < 5) {
    SafeFormat(buffer, size, "%s", "000");
    return buffer;
  }
  char masks[CAlertSettings::kKindCount + 1];
  for (int k = 0; k < CAlertSettings::kKindCount; ++k) masks[k] = Digit(settings.Masks[k]);
  masks[CAlertSettings::kKindCount] = '\0';
  char reserved[sizeof(settings.Reserved)];
  std::memcpy(reserved, settings.Reserved, sizeof(reserved));
  reserved[sizeof(reserved) - 1] = '\0';
  for (char* p = reserved; *p != '\0'; ++p)
    if (*p == '\t' || *p == '\r' || *p == '\n') *p = '0';
  uint32_t quantity = settings.QuantityThreshold > kMaxThreshold ? kMaxThreshold : settings.QuantityThreshold;
  uint32_t price = settings.PriceThreshold > kMaxThreshold ? kMaxThreshold : settings.PriceThreshold;
  char marker = settings.Marker;
  // A null marker would end the text at position 40, and a tab or line break would split the
  // file's line; either one is written as the reset '1'.
  if (marker == '\0' || marker == '\t' || marker == '\r' || marker == '\n') marker = '1';
  SafeFormat(buffer, size, "%c%c%s%c%08u%c%08u%c%s", Digit(settings.Own), Digit(settings.Inherit), masks,
             Digit(settings.QuantityDirection), static_cast<unsigned>(quantity),
             Digit(settings.PriceDirection), static_cast<unsigned>(price), marker, reserved);
  return buffer;
}

void ParseAlertSettings(CAlertSettings& settings, const char* text) {
  settings.Reset();
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  // Packed members cannot be written through pointers; read into locals.
  uint8_t value = 0;
  if (length > 0 && ReadValue(text[0], &value)) settings.Own = value;
  if (length > 1 && ReadValue(text[1], &value)) settings.Inherit = value;
  for (int k = 0; k < CAlertSettings::kKindCount; ++k) {
    const size_t at = 2 + static_cast<size_t>(k);
    if (at < length && ReadValue(text[at], &value)) settings.Masks[k] = value;
  }
  uint8_t flag = settings.QuantityDirection;
  uint32_t number = settings.QuantityThreshold;
  ReadPair(text, length, 22, &flag, &number);
  settings.QuantityDirection = flag;
  settings.QuantityThreshold = number;
  flag = settings.PriceDirection;
  number = settings.PriceThreshold;
  ReadPair(text, length, 31, &flag, &number);
  settings.PriceDirection = flag;
  settings.PriceThreshold = number;
  // Control characters are refused as a marker, so a parsed block formats back onto one line; the
  // reserved text is never read and keeps its reset value.
  if (length > 40 && text[40] >= 0x20) settings.Marker = text[40];
}
