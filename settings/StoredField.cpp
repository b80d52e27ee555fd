#include "settings/StoredField.h"

#include <cctype>
#include <vector>

#include "base/FieldEscape.h"
#include "settings/ProfileStore.h"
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

// A value is taken as enciphered when it is hex text of whole
// cipher blocks that deciphers to printable text; anything else is an older
// plain value.
std::string ReadProfileSecret(const char* section, const char* key, size_t maxChars) {
  std::string stored = GetProfileStringEx(section, key, "");
  bool hex = !stored.empty() && stored.size() % 16 == 0;
  for (char c : stored) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (hex) {
    char raw[1024];
    DecryptStoredText(stored.c_str(), raw, sizeof(raw));
    bool printable = raw[0] != '\0';
    for (const char* p = raw; *p; ++p) printable = printable && static_cast<unsigned char>(*p) >= 0x20;
    if (printable) return DecipherStoredField(stored, maxChars);
  }
  if (stored.size() > maxChars) stored.resize(maxChars);
  return stored;
}
