#include "settings/AlertSettingsText.h"

#include <cstring>

#include "base/SafeText.h"

namespace {
constexpr uint32_t kMaxThreshold = 99999999;

char Digit(int value) {
  return static_cast<char>('0' + (value > 9 ? 9 : value));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a flag digit and eight digits at text[at]; false when the text is
// shorter or holds something else there.
bool ReadPair(const char* text, size_t length, size_t at, uint8_t* flag, uint32_t* number) {
  if (length < at + 9 || !IsDigit(text[at])) return false;
  uint32_t value = 0;
  for (size_t k = 1; k <= 8; ++k) {
    if (!IsDigit(text[at + k])) return false;
    value = value * 10 + static_cast<uint32_t>(text[at + k] - '0');
  }
  *flag = static_cast<uint8_t>(text[at] - '0');
  *number = value;
  return true;
}
}  // namespace

char* FormatAlertSettings(const CAlertSettings& settings, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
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
  if (marker == '\0' || marker == '\t' || marker == '\r' || marker == '\n') marker = '1';
  SafeFormat(buffer, size, "%c%c%s%c%08u%c%08u%c%s", Digit(settings.Own), Digit(settings.Inherit), masks,
             Digit(settings.QuantityDirection), static_cast<unsigned>(quantity),
             Digit(settings.PriceDirection), static_cast<unsigned>(price), marker, reserved);
  return buffer;
}

void ParseAlertSettings(CAlertSettings& settings, const char* text) {
  settings.Reset();
  if (text == nullptr) return;
  size_t length = std::strlen(text);
  size_t at = 0;
  auto digit = [&](uint8_t* out) {
    if (at >= length || !IsDigit(text[at])) return false;
    *out = static_cast<uint8_t>(text[at++] - '0');
    return true;
  };
  if (!digit(&settings.Own) || !digit(&settings.Inherit)) return;
  for (int k = 0; k < CAlertSettings::kKindCount; ++k)
    if (!digit(&settings.Masks[k])) return;
  // Packed members cannot be written through pointers; read into locals.
  uint8_t flag = 0;
  uint32_t number = 0;
  if (!ReadPair(text, length, at, &flag, &number)) return;
  settings.QuantityDirection = flag;
  settings.QuantityThreshold = number;
  at += 9;
  if (!ReadPair(text, length, at, &flag, &number)) return;
  settings.PriceDirection = flag;
  settings.PriceThreshold = number;
  at += 9;
  if (at < length) settings.Marker = text[at];
}
