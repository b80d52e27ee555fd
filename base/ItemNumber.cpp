/*
 * Checks that each character is a decimal digit, then asks for at least six of them.
 */
#include "base/ItemNumber.h"

bool IsItemNumber(const char* text) {
  if (text == nullptr) return false;
  int length = 0;
  for (const char* p = text; *p != '\0'; ++p, ++length) {
    if (*p < '0' || *p > '9') return false;
  }
  return length >= 6;
}
