/*
 * Wraps vsnprintf and a bounded append so that the caller's fixed buffer always ends terminated;
 * the variadic and plain helpers each pass through to one worker.
 */
#include "base/SafeText.h"

#include <cstdio>
#include <cstring>

int SafeFormatV(char* buffer, size_t size, const char* format, va_list args) {
  if (buffer == nullptr || size == 0) return -1;
  int r = vsnprintf(buffer, size, format, args);
  // A negative result from vsnprintf does not promise a terminator, so the last byte is set to
  // '\0' here as well as on a cut.
  if (r < 0 || static_cast<size_t>(r) >= size - 1) buffer[size - 1] = '\0';
  return r;
}

int SafeFormat(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = SafeFormatV(buffer, size, format, args);
  va_end(args);
  return r;
}

char* SafeConcatN(char* buffer, const char* text, size_t limit, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  size_t used = strnlen(buffer, size);
  if (used == size) {
    // Not terminated within its size: terminate it and append nothing.
    buffer[size - 1] = '\0';
    return buffer;
  }
  if (text == nullptr) return buffer;
  size_t room = size - used;
  size_t length = strlen(text);
  // places counts the terminator: with a 10-byte buffer, 6 bytes used and text "abcdef", room is
  // 4, places is 4, and "abc" is copied.
  size_t places = length + 1 < room ? length + 1 : room;
  if (limit != 0 && limit < places) places = limit;
  if (places < 2) return buffer;
  memcpy(buffer + used, text, places - 1);
  buffer[used + places - 1] = '\0';
  return buffer;
}

char* SafeConcat(char* buffer, const char* text, size_t size) {
  return SafeConcatN(buffer, text, 0, size);
}

char* SafeAppend(char* buffer, const char* text, size_t size) {
  return SafeConcat(buffer, text, size);
}
