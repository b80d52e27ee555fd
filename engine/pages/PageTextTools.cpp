/*
 * String helpers shared by the page readers: replacing and removing texts, letter case, bounded
 * copies into fixed buffers, number reading and short cuts around element extraction. Each
 * function works on its arguments alone and keeps no state between calls.
 */
#include "engine/pages/PageTextTools.h"

#include "engine/pages/HtmlText.h"

#include <cctype>
#include <cstring>

bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

std::string& ReplaceAll(std::string& text, const char* what, const char* with) {
  size_t whatLen = std::strlen(what);
  if (whatLen == 0) return text;
  size_t at = text.find(what);
  if (at == std::string::npos) return text;
  // Built in one pass: replacing in place would move the rest of the text
  // once for every occurrence.
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  // The search resumes past each match in the original text, so "aaa" with "aa" replaced by "b"
  // becomes "ba".
  for (; at != std::string::npos; at = text.find(what, at + whatLen)) {
    out.append(text, copied, at - copied);
    out += with;
    copied = at + whatLen;
  }
  out.append(text, copied, std::string::npos);
  text.swap(out);
  return text;
}

std::string& RemoveAll(std::string& text, const char* what) {
  return ReplaceAll(text, what, "");
}

std::string& RemoveLineBreaks(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r') kept += c;
  text.swap(kept);
  return text;
}

std::string ToLower(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return ToLower(a) == ToLower(b);
}

void CopyToBuffer(char* out, int size, const std::string& text) {
  if (size <= 0) return;
  // With size 4, "abcdef" becomes "abc" and a terminator.
  size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

int ReadDigits(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  if (at == text.size()) return -1;
  int value = 0, digits = 0;
  // Nine digits at most keep the value below 1,000,000,000, inside an int; "a1,234b" reads 1234
  // and "12 34" reads 12.
  for (; at < text.size() && digits < 9; ++at) {
    char c = text[at];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      value = value * 10 + (c - '0');
      ++digits;
    } else if (c != ',') {
      break;
    }
  }
  return value;
}

bool IsAllDigits(const std::string& text) {
  // Only spaces are trimmed: " 12 " passes, "1 2" fails on its inner space.
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  size_t last = text.find_last_not_of(' ');
  for (size_t i = first; i <= last; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

std::string FirstTextOf(const std::string& markup) {
  std::string text;
  FirstTextNode(markup, text);
  return text;
}

bool PageHoldsAny(const std::string& page, std::initializer_list<const char*> texts) {
  for (const char* t : texts)
    if (Contains(page, t)) return true;
  return false;
}

std::string ElementText(const std::string& text, const char* marker, const char* endTag) {
  std::string out;
  int end = 0;
  // Any non-zero answer from ExtractElement leaves the result empty.
  if (ExtractElement(text, out, marker, endTag, &end, 0, 1) != 0) out.clear();
  return out;
}

std::string TextBetween(const std::string& text, const char* start, const char* end) {
  size_t at = text.find(start);
  if (at == std::string::npos) return "";
  at += std::strlen(start);
  // The end is searched only after the start, so TextBetween("Page 2 of 9", "Page", "of") gives "
  // 2 ".
  size_t stop = text.find(end, at);
  if (stop == std::string::npos) return "";
  return text.substr(at, stop - at);
}
