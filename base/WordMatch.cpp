/*
 * Splits the search text into upper-case words and tests whether a text holds each of them as a
 * substring. Both sides are upper-cased, so the match ignores letter case.
 */
#include "base/WordMatch.h"

#include <cctype>
#include <cstring>

#include "base/TextHelpers.h"

namespace {
void UpperCase(char* text) {
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
}
}  // namespace

void SplitWords(std::vector<std::string>& words, char* text) {
  if (text == nullptr) return;
  TrimRight(text);
  UpperCase(text);
  if (text[0] == '\0') return;
  const char* start = text;
  // Each blank ends a word, so " AB  C" gives "", "AB", "", "C". Trailing blanks were already
  // trimmed, so no empty word comes from them.
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      words.emplace_back(start, static_cast<size_t>(p - start));
      if (*p == '\0') break;
      start = p + 1;
    }
  }
}

bool MatchAllWords(const std::vector<std::string>& words, const char* text) {
  std::string upper = text != nullptr ? text : "";
  UpperCase(upper.data());
  size_t found = 0;
  for (const std::string& word : words)
    if (strstr(upper.c_str(), word.c_str()) != nullptr) ++found;
  return found == words.size();
}

std::string GetStringAt(const std::vector<std::string>& words, int index) {
  if (index < 0 || static_cast<size_t>(index) >= words.size()) return std::string();
  return words[static_cast<size_t>(index)];
}
