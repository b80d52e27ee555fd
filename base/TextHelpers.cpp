/*
 * Helpers that work in place on caller buffers: blank trimming, splitting a path at its last
 * backslash into a bounded buffer, tests of numeric characters, and an integer reader that clamps
 * to the int range instead of wrapping. None of them keeps state, so calls need no order.
 */
#include "base/TextHelpers.h"

#include <climits>
#include <cstring>

#include "base/SafeText.h"

char* TrimRight(char* text) {
  if (text == nullptr) return text;
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  // Writing the terminator at the shortened length drops the trailing blanks; an all-blank text
  // becomes empty.
  text[length] = '\0';
  return text;
}

char* Trim(char* text) {
  if (text == nullptr) return text;
  TrimRight(text);
  size_t lead = 0;
  while (text[lead] == ' ') ++lead;
  // Source and destination overlap, so memmove is needed; the +1 moves the terminator too.
  if (lead > 0) memmove(text, text + lead, strlen(text + lead) + 1);
  return text;
}

char* GetPathPart(int filePart, const char* path, char* buffer, size_t size) {
  if (size == 0) return buffer;
  buffer[0] = '\0';
  if (path == nullptr) return buffer;
  const char* slash = strrchr(path, '\\');
  if (filePart)
    SafeFormat(buffer, size, "%s", slash != nullptr ? slash + 1 : path);
  else if (slash != nullptr)
    SafeConcatN(buffer, path, static_cast<size_t>(slash - path) + 1, size);
  return buffer;
}

bool IsNumberChar(char c, int allowSign) {
  if (c >= '0' && c <= '9') return true;
  return allowSign && (c == '.' || c == '-' || c == '+');
}

bool IsNumericText(const char* text, int allowSign) {
  if (text == nullptr || text[0] == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (!IsNumberChar(*p, allowSign)) return false;
  return true;
}

int ReadClampedInt(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  // A negative limit is 2147483648, one more than INT_MAX, so INT_MIN itself can be read.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (value <= limit) value = value * 10 + (*text - '0');
  if (value > limit) value = limit;
  return static_cast<int>(negative ? -value : value);
}
