/*
 * Converts the fields of the tab-separated files to their written form and back; each direction
 * copies the text into out and runs ReplaceAll once per control character.
 */
#include "base/FieldEscape.h"

namespace {
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  // Only when nothing matched does start stay 0, and the text is then left as it is.
  if (start == 0) return;
  out.append(text, start, std::string::npos);
  text.swap(out);
}
}  // namespace

const std::string& EscapeField(std::string_view text, std::string& out) {
  if (text.empty()) {
    out = "*";
    return out;
  }
  out.assign(text);
  // Example: "a\tb" becomes "a!@&b".
  ReplaceAll(out, "\t", "!@&");
  ReplaceAll(out, "\r", "!^&");
  ReplaceAll(out, "\n", "!~&");
  return out;
}

const std::string& UnescapeField(std::string_view text, std::string& out) {
  if (text == "*") {
    out.clear();
    return out;
  }
  out.assign(text);
  ReplaceAll(out, "!@&", "\t");
  ReplaceAll(out, "!^&", "\r");
  ReplaceAll(out, "!~&", "\n");
  return out;
}
