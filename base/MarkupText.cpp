/*
 * Copies the text one character at a time, replacing "<" and "&"; null gives an empty string.
 */
#include "base/MarkupText.h"

std::string EscapeMarkup(const char* text) {
  std::string result;
  if (text == nullptr) return result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '<')
      result += "&lt;";
    else if (*p == '&')
      result += "&amp;";
    else
      result += *p;
  }
  return result;
}
