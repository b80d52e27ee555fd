#include "system/FileNames.h"

#include <cstring>

namespace {
// The position of a character here picks its letter: "a" plus the index.
const char kForbidden[] = "/\\*\"<>|:";

char Replacement(char c) {
  const char* hit = c ? std::strchr(kForbidden, c) : nullptr;
  return hit ? (char)('a' + (hit - kForbidden)) : c;
}
}  // namespace

int SanitizeFileName(char* text) {
  if (!text) return 1;
  for (char* p = text; *p; ++p) *p = Replacement(*p);
  return 1;
}

int SanitizeFileName(std::string& text) {
  for (char& c : text) c = Replacement(c);
  return 1;
}
