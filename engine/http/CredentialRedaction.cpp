/*
 * Masks secrets in text kept for dumps, using two independent scans. RedactCredentials walks the
 * text one character at a time. At each field start it reads the name up to '='; for a credential
 * name it writes the name, the '=' and "*****" and skips the value. RedactCookieHeaders walks the
 * text line by line, rewrites only lines that begin with a cookie header name, and keeps every
 * line ending as it was. RedactForDump runs the first scan, then runs the second on its result.
 */
#include "engine/http/CredentialRedaction.h"

#include <cctype>
#include <cstring>

namespace {
bool IsCredentialName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "pass" || name == "password" || name == "passwd" || name == "pwd" || name == "ep" ||
      name == "req")
    return true;
  // Names of "row" followed by one or more digits: "row12" matches, while "row" and "row1a" do
  // not.
  if (name.size() > 3 && name.compare(0, 3, "row") == 0) {
    for (size_t i = 3; i < name.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
  }
  return false;
}

bool IsCookieHeader(const std::string& text, size_t at, size_t* valueStart, bool* setCookie) {
  static const char* const kNames[] = {"set-cookie:", "cookie:"};
  for (const char* name : kNames) {
    size_t n = std::strlen(name);
    if (text.size() - at < n) continue;
    bool same = true;
    for (size_t k = 0; k < n && same; ++k)
      same = std::tolower(static_cast<unsigned char>(text[at + k])) == name[k];
    if (!same) continue;
    *valueStart = at + n;
    *setCookie = name == kNames[0];
    return true;
  }
  return false;
}

// The header value [from, end) with each cookie's value blanked: every
// "name=value" pair of a Cookie header, the first pair of a Set-Cookie
// header (the rest are its attributes).
void AppendBlankedCookies(std::string& out, const std::string& text, size_t from, size_t end,
                          bool setCookie) {
  size_t at = from;
  bool first = true;
  while (at < end) {
    size_t stop = text.find(';', at);
    if (stop == std::string::npos || stop > end) stop = end;
    size_t eq = text.find('=', at);
    // Example: the Set-Cookie value " sid=abc; Path=/; HttpOnly" becomes " sid=*****; Path=/;
    // HttpOnly", and the Cookie value " a=1; b=2" becomes " a=*****; b=*****". Pieces with no '='
    // are copied whole.
    if ((first || !setCookie) && eq != std::string::npos && eq < stop) {
      out.append(text, at, eq + 1 - at);
      out += "*****";
    } else {
      out.append(text, at, stop - at);
    }
    if (stop < end) out += ';';
    at = stop + 1;
    first = false;
  }
}

bool StartsField(char c) {
  return c == '?' || c == '&' || c == '\r' || c == '\n';
}
bool EndsValue(char c) {
  return c == '&' || c == '\r' || c == '\n';
}
}  // namespace

std::string RedactCredentials(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    bool fieldStart = i == 0 || StartsField(text[i - 1]);
    if (fieldStart) {
      size_t eq = i;
      while (eq < text.size() && text[eq] != '=' && !EndsValue(text[eq]) && !StartsField(text[eq])) ++eq;
      if (eq < text.size() && text[eq] == '=' && IsCredentialName(text.substr(i, eq - i))) {
        out.append(text, i, eq + 1 - i);
        out += "*****";
        i = eq + 1;
        while (i < text.size() && !EndsValue(text[i])) ++i;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string RedactCookieHeaders(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t lineEnd = text.find('\n', i);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    size_t valueEnd = lineEnd;
    // A CR before the LF stays outside the value and is copied back after it.
    if (valueEnd > i && text[valueEnd - 1] == '\r') --valueEnd;
    size_t valueStart = 0;
    bool setCookie = false;
    if (IsCookieHeader(text, i, &valueStart, &setCookie) && valueStart <= valueEnd) {
      out.append(text, i, valueStart - i);
      AppendBlankedCookies(out, text, valueStart, valueEnd, setCookie);
      out.append(text, valueEnd, lineEnd - valueEnd);
    } else {
      out.append(text, i, lineEnd - i);
    }
    if (lineEnd < text.size()) out += '\n';
    i = lineEnd + 1;
  }
  return out;
}

std::string RedactForDump(const std::string& text) {
  return RedactCookieHeaders(RedactCredentials(text));
}
