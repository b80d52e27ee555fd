#include "settings/StoredField.h"

#include <vector>

#include "base/FieldEscape.h"
#include "settings/StoredTextCipher.h"

namespace {
// Hex of a full cipher buffer (1023 bytes rounded up to blocks) and its end.
constexpr size_t kHexSize = 2 * 1024 + 1;
}  // namespace

std::string EncipherStoredField(const char* text) {
  std::string escaped = EscapeField(text ? text : "");
  std::vector<char> out(kHexSize);
  EncryptStoredText(escaped.c_str(), out.data(), out.size());
  return out.data();
}

std::string DecipherStoredField(const std::string& hex, size_t maxChars) {
  std::vector<char> out(maxChars + 1);
  DecryptStoredText(hex.c_str(), out.data(), out.size());
  std::string text = UnescapeField(out.data());
  if (text.size() > maxChars) text.resize(maxChars);
  return text;
}
