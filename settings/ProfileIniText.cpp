#include "settings/ProfileIniText.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char kLineEnd[] = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// One line of the text: [begin, end) without its line end, next where the
// following line begins.
struct Line {
  size_t Begin = 0;
  size_t End = 0;
  size_t Next = 0;
};

Line LineAt(const std::string& text, size_t at) {
  Line line;
  line.Begin = at;
  size_t feed = text.find('\n', at);
  line.Next = feed == std::string::npos ? text.size() : feed + 1;
  line.End = feed == std::string::npos ? text.size() : feed;
  while (line.End > line.Begin && text[line.End - 1] == '\r') --line.End;
  return line;
}

// The section a "[name]" line opens; false for any other line.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trimmed(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  size_t close = line.find(']');
  name = Trimmed(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// The key of a "key=value" line (a line without "=" is all key).
std::string_view KeyOf(std::string_view line) {
  return Trimmed(line.substr(0, line.find('=')));
}

}  // namespace

bool CProfileIniText::SetValue(const char* section, const char* key, const char* value) {
  const std::string_view wantedSection = Trimmed(section != nullptr ? section : "");
  const std::string_view wantedKey = Trimmed(key != nullptr ? key : "");
  if (wantedKey.empty()) return false;
  std::string newLine;
  if (value != nullptr) newLine.append(wantedKey).append("=").append(value);

  bool inSection = false, sectionSeen = false;
  size_t insertAt = std::string::npos;  // after the section's last non-blank line
  for (size_t at = 0; at < m_text.size();) {
    const Line line = LineAt(m_text, at);
    const std::string_view text(m_text.data() + line.Begin, line.End - line.Begin);
    at = line.Next;
    std::string_view name;
    if (SectionOf(text, name)) {
      if (inSection) break;  // only the first section of that name counts
      inSection = SameName(name, wantedSection);
      if (inSection) {
        sectionSeen = true;
        insertAt = line.Next;
      }
      continue;
    }
    if (!inSection || Trimmed(text).empty()) continue;
    insertAt = line.Next;
    if (!SameName(KeyOf(text), wantedKey)) continue;
    if (value == nullptr) {
      m_text.erase(line.Begin, line.Next - line.Begin);
      return true;
    }
    // The key keeps the spelling the file gave it.
    std::string rewritten(KeyOf(text));
    rewritten.append("=").append(value);
    if (text == rewritten) return false;
    m_text.replace(line.Begin, line.End - line.Begin, rewritten);
    return true;
  }
  if (value == nullptr) return false;
  if (sectionSeen) {
    // The last line of the file may lack its line end.
    std::string insert = newLine + kLineEnd;
    if (insertAt > 0 && m_text[insertAt - 1] != '\n') insert.insert(0, kLineEnd);
    m_text.insert(insertAt, insert);
    return true;
  }
  if (!m_text.empty() && m_text.back() != '\n') m_text.append(kLineEnd);
  m_text.append("[").append(wantedSection).append("]").append(kLineEnd);
  m_text.append(newLine).append(kLineEnd);
  return true;
}

std::string FormatProfileStruct(const void* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(size * 2 + 2);
  unsigned sum = 0;
  auto put = [&out](unsigned byte) {
    out.push_back(kDigits[(byte >> 4) & 15]);
    out.push_back(kDigits[byte & 15]);
  };
  for (size_t i = 0; i < size; ++i) {
    put(bytes[i]);
    sum += bytes[i];
  }
  put(sum & 255);
  return out;
}

bool ParseProfileStruct(const std::string& text, void* data, size_t size) {
  if (text.size() != size * 2 + 2) return false;
  auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
  };
  std::string bytes(size + 1, '\0');
  for (size_t i = 0; i <= size; ++i) {
    const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(bytes[i]);
  if ((sum & 255) != static_cast<unsigned char>(bytes[size])) return false;
  std::memcpy(data, bytes.data(), size);
  return true;
}
