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
