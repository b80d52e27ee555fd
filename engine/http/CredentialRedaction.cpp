#include "engine/http/CredentialRedaction.h"

#include <cctype>

namespace {
bool IsCredentialName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name == "pass" || name == "password" || name == "passwd" || name == "pwd" || name == "ep" ||
      name == "req")
    return true;
  if (name.size() > 3 && name.compare(0, 3, "row") == 0) {
    for (size_t i = 3; i < name.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
  }
  return false;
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

namespace {
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
  for (size_t i = 0; word[i]; ++i) {
    if (at + i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[at + i])) !=
        std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  }
  return true;
}

// Blanks the cookie values of one header line's value [begin, end): each
// "name=value" up to ';' (Set-Cookie attributes after the first pair stay).
void BlankCookieValues(std::string& out, const std::string& text, size_t begin, size_t end, bool onlyFirst) {
  size_t at = begin;
  while (at < end) {
    size_t semi = text.find(';', at);
    if (semi == std::string::npos || semi > end) semi = end;
    size_t equals = text.find('=', at);
    if (equals != std::string::npos && equals < semi) {
      out.append(text, at, equals + 1 - at);
      out += "*****";
    } else {
      out.append(text, at, semi - at);
    }
    if (semi < end) out += ';';
    at = semi + 1;
    if (onlyFirst) {
      if (at < end) out.append(text, at, end - at);
      return;
    }
  }
}
}  // namespace

std::string RedactCookieHeaders(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    size_t valueEnd = end > line && text[end - 1] == '\r' ? end - 1 : end;
    bool setCookie = StartsWithNoCase(text, line, "Set-Cookie:");
    bool cookie = !setCookie && StartsWithNoCase(text, line, "Cookie:");
    if (setCookie || cookie) {
      size_t value = line + (setCookie ? 11 : 7);
      out.append(text, line, value - line);
      BlankCookieValues(out, text, value, valueEnd, setCookie);
      out.append(text, valueEnd, end - valueEnd);
    } else {
      out.append(text, line, end - line);
    }
    if (end < text.size()) out += '\n';
    line = end + 1;
  }
  return out;
}
