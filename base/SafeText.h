// Bounded text: every formatted or joined text goes into the caller's fixed
// buffer, cut to fit and always terminated. Sizes are the buffer's total size
// in bytes, terminator included. Nothing here allocates; any thread may call.
#pragma once
#include <cstdarg>
#include <cstddef>

// Formats into buffer; returns what the formatter returned (the full length
// the text would have, or a negative value on a formatting error). A size of
// 0 writes nothing and answers -1.
int SafeFormatV(char* buffer, size_t size, const char* format, va_list args);
int SafeFormat(char* buffer, size_t size, const char* format, ...) __attribute__((format(gnu_printf, 3, 4)));

// Appends text after the buffer's current text, at most limit - 1 characters
// when limit is non-zero, never past size - 1; nothing is appended when fewer
// than two places (one character and the terminator) are available. Returns
// buffer.
char* SafeConcatN(char* buffer, const char* text, size_t limit, size_t size);
char* SafeConcat(char* buffer, const char* text, size_t size);
char* SafeAppend(char* buffer, const char* text, size_t size);
