// Small text helpers of the model: blank trimming, the folder and file parts
// of a path, and the numeric-text tests of the entry fields. Only the blank
// character counts as a blank. Pure functions on the caller's buffers; any
// thread.
#pragma once
#include <cstddef>

// Removes trailing blanks in place; returns text.
char* TrimRight(char* text);
// Removes leading and trailing blanks in place; returns text.
char* Trim(char* text);

// With filePart the part after the last backslash, else the part before it.
// A path without a backslash is all file part and has an empty folder part.
// Written into buffer (bounded, terminated); returns buffer.
char* GetPathPart(int filePart, const char* path, char* buffer, size_t size);

// A decimal digit, or with allowSign also ".", "-" or "+".
bool IsNumberChar(char c, int allowSign);
// False for an empty text, else whether every character passes IsNumberChar.
bool IsNumericText(const char* text, int allowSign);

// The leading decimal integer of text (blanks and one sign before it), held
// at INT_MAX or INT_MIN when it is beyond int, never wrapped; 0 when the
// text holds no number.
int ReadClampedInt(const char* text);

// Milliseconds from start to end of the system tick counter, correct across
// one wrap of the 32-bit counter.
inline unsigned long ElapsedTicks(unsigned long start, unsigned long end) {
  return static_cast<unsigned long>(static_cast<unsigned int>(end) - static_cast<unsigned int>(start));
}
