/*
 * Doubles are written as whole decimal texts through the INI store and come back as long through
 * atol.
 */
#include "settings/ProfileNumbers.h"

#include <cstdlib>
#include <string>

#include "settings/ProfileStore.h"
#include "base/SafeText.h"

int WriteProfileDouble(const char* section, const char* key, double value) {
  char text[64];
  SafeFormat(text, sizeof(text), "%.0f", value);
  return WriteProfileStringEx(section, key, text);
}

long ReadProfileLong(const char* section, const char* key, long defaultValue) {
  std::string text = GetProfileStringEx(section, key, "");
  if (text.empty()) return defaultValue;
  // Text that is not a number gives 0, not the default.
  return atol(text.c_str());
}
