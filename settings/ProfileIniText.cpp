#include "settings/ProfileIniText.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// The blanks the profile reader trims around names and values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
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

bool StartsWithUtf8Mark(const std::string& text) {
  return text.compare(0, 3, kUtf8Mark) == 0;
}

// One line of the text: [begin, end) without its line end, next where the
// following line begins. A line ends at CR LF, LF CR, LF or CR, each taken
// as one line end.
struct Line {
  size_t Begin = 0;
  size_t End = 0;
  size_t Next = 0;
};

Line LineAt(const std::string& text, size_t at) {
  Line line;
  line.Begin = at;
  const size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) {
    line.End = line.Next = text.size();
    return line;
  }
  line.End = end;
  line.Next = end + 1;
  if (line.Next < text.size() && (text[line.Next] == '\r' || text[line.Next] == '\n') &&
      text[line.Next] != text[end])
    ++line.Next;
  return line;
}

// The reader ends a line at a lone CR only in a file without any LF. Where
// the file has LFs, a CR standing alone would join two lines for the reader
// that are two lines here; it becomes CR LF, so that both see the same lines.
// Returns whether the text changed.
bool MendStrayCr(std::string& text) {
  if (text.find('\n') == std::string::npos) return false;
  auto stray = [&text](size_t i) {
    return text[i] == '\r' && (i == 0 || text[i - 1] != '\n') &&
           (i + 1 == text.size() || text[i + 1] != '\n');
  };
  size_t i = text.find('\r');
  while (i != std::string::npos && !stray(i)) i = text.find('\r', i + 1);
  if (i == std::string::npos) return false;
  std::string out(text, 0, i);
  out.reserve(text.size() + 16);
  for (; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (stray(i)) out.push_back('\n');
  }
  text.swap(out);
  return true;
}

// New lines end as the file's own lines do: a file of CR-only lines gets a
// CR (an LF would make the reader join all of them), any other CR LF.
const char* LineEndFor(const std::string& text) {
  if (text.find('\n') == std::string::npos && text.find('\r') != std::string::npos) return "\r";
  return kLineEnd;
}

// The section a "[name]" line opens; false for any other line. As the
// reader takes it: the name runs to the line's last ']', and a line
// without one is no section.
bool SectionOf(std::string_view line, std::string_view& name) {
  line = Trimmed(line);
  if (line.empty() || line.front() != '[') return false;
  const size_t close = line.rfind(']');
  if (close == std::string_view::npos) return false;
  name = Trimmed(line.substr(1, close - 1));
  return true;
}

// The key of a "key=value" line (a line without "=" is all key).
std::string_view KeyOf(std::string_view line) {
  return Trimmed(line.substr(0, line.find('=')));
}

}  // namespace

bool ProfileTextIsEditable(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  const bool utf16 = text.size() >= 2 &&
                     ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF'));
  return !utf16;
}

bool ProfileTextHasUtf8Mark(const std::string& text) {
  return StartsWithUtf8Mark(text);
}

bool CProfileIniText::SetValue(const char* section, const char* key, const char* value) {
  const std::string_view wantedSection = Trimmed(section != nullptr ? section : "");
  const std::string_view wantedKey = Trimmed(key != nullptr ? key : "");
  if (wantedKey.empty()) return false;
  std::string& text = m_text;
  const bool mended = MendStrayCr(text);
  const char* lineEnd = LineEndFor(text);
  std::string newLine;
  if (value != nullptr) newLine.append(wantedKey).append("=").append(value);

  bool inSection = false, sectionSeen = false;
  size_t insertAt = std::string::npos;  // after the section's last non-blank line
  const size_t first = StartsWithUtf8Mark(text) ? 3 : 0;
  for (size_t at = first; at < text.size();) {
    const Line line = LineAt(text, at);
    const std::string_view content(text.data() + line.Begin, line.End - line.Begin);
    at = line.Next;
    std::string_view name;
    if (SectionOf(content, name)) {
      if (inSection) break;  // only the first section of that name counts
      inSection = SameName(name, wantedSection);
      if (inSection) {
        sectionSeen = true;
        insertAt = line.Next;
      }
      continue;
    }
    if (!inSection || Trimmed(content).empty()) continue;
    insertAt = line.Next;
    if (!SameName(KeyOf(content), wantedKey)) continue;
    if (value == nullptr) {
      text.erase(line.Begin, line.Next - line.Begin);
      return true;
    }
    // The key keeps the spelling the file gave it.
    std::string rewritten(KeyOf(content));
    rewritten.append("=").append(value);
    if (content == rewritten) return mended;
    text.replace(line.Begin, line.End - line.Begin, rewritten);
    return true;
  }
  if (value == nullptr) return mended;
  if (sectionSeen) {
    // The last line of the file may lack its line end.
    std::string insert = newLine + lineEnd;
    if (insertAt > first && text[insertAt - 1] != '\n' && text[insertAt - 1] != '\r')
      insert.insert(0, lineEnd);
    text.insert(insertAt, insert);
    return true;
  }
  if (text.size() > first && text.back() != '\n' && text.back() != '\r') text.append(lineEnd);
  text.append("[").append(wantedSection).append("]").append(lineEnd);
  text.append(newLine).append(lineEnd);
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
