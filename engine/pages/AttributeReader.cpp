/*
 * Finds an attribute's quoted value in markup, trying the name as given and then upper-cased, and
 * copies the host part of an address into the caller's buffer.
 */
#include "engine/pages/AttributeReader.h"

#include <cctype>
#include <cstring>

#include "engine/pages/HtmlText.h"

namespace {
int QuotedValueAfter(const std::string& text, size_t markerEnd, std::string& value) {
  if (markerEnd >= text.size()) return kHtmlNotFound;
  // The value is the next quote pair after the "=", even when other text lies between them;
  // `name="x" id="y"` read for name gives x.
  size_t open = text.find('"', markerEnd);
  if (open == std::string::npos) return kHtmlNotFound;
  size_t close = text.find('"', open + 1);
  if (close == std::string::npos) return kHtmlNotFound;
  value = text.substr(open + 1, close - open - 1);
  return 0;
}
}  // namespace

int GetHtmlAttribute(const std::string& text, const char* name, std::string& value) {
  value.clear();
  std::string marker = std::string(name ? name : "") + "=";
  size_t found = text.find(marker);
  if (found == std::string::npos) {
    // The whole marker is upper-cased, so "href=" becomes "HREF="; a mixed-case "Href=" is never
    // found.
    for (char& c : marker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    found = text.find(marker);
    if (found == std::string::npos) return kHtmlNotFound;
  }
  return QuotedValueAfter(text, found + marker.size(), value);
}

char* GetUrlHost(const char* address, char* host, int maximum, int keepScheme) {
  if (maximum < 0) maximum = 0;
  host[0] = '\0';
  if (!address) return host;
  size_t length = std::strlen(address);
  size_t end = length;
  bool dotSeen = false;
  for (size_t i = 0; i < length; ++i) {
    if (address[i] == '.') dotSeen = true;
    // A slash ends the host only after a dot has been seen and when the next character is not a
    // slash, which passes over the "//" of the scheme.
    if (address[i] == '/' && dotSeen && address[i + 1] != '/') {
      end = i;
      break;
    }
  }
  // The whole text up to the end, including a scheme that is later skipped, must fit within
  // maximum; otherwise host stays empty.
  if (end > static_cast<size_t>(maximum)) return host;
  size_t begin = 0;
  const char* scheme = std::strstr(address, "http:");
  if (scheme && static_cast<size_t>(scheme - address) < end) {
    begin = static_cast<size_t>(scheme - address);
    if (!keepScheme) begin += 7;
    if (begin > end) begin = end;
  }
  size_t count = end - begin;
  // host needs room for maximum characters plus the terminator.
  if (count > static_cast<size_t>(maximum)) count = static_cast<size_t>(maximum);
  std::memcpy(host, address + begin, count);
  host[count] = '\0';
  return host;
}
