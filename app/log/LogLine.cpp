/*
 * Reads event log files back into records. LoadLogFile reads the file one byte at a time, drops
 * each line end and asks the filter. ParseLogLine then splits each kept line at tabs and assigns
 * the fields by position. Times and numbers are parsed strictly, and a field that fails leaves the
 * record's default. An icon field of -1 is then replaced by the category table's icon.
 */
#include "app/log/LogLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "base/LogCategory.h"

namespace {
// Each field is cut to this many characters before it is parsed: a 600-character message keeps
// 511.
constexpr size_t kFieldLimit = 511;

// A whole decimal int; anything else (empty, other characters, a value
// beyond 32 bits) leaves *out alone and answers false.
bool ReadInt(const char* text, const char** end, int* out) {
  const char* p = text;
  // The sign and digit check rejects what strtoll would accept, such as leading blanks, and also
  // rejects "" and "-".
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  errno = 0;
  char* stop = nullptr;
  const long long value = std::strtoll(text, &stop, 10);
  // strtoll sets errno beyond long long, and the bounds catch values past 32 bits: "3000000000" is
  // refused.
  if (errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  if (end != nullptr) *end = stop;
  return true;
}

bool ReadWholeInt(const std::string& field, int* out) {
  const char* end = nullptr;
  int value = 0;
  // The whole field must be the number: "12x" fails and leaves the default in place.
  if (!ReadInt(field.c_str(), &end, &value) || *end != '\0') return false;
  *out = value;
  return true;
}

// "<thread - second>": each number is taken as far as the text matches.
void ReadThreadField(const std::string& field, CLogLine* out) {
  const char* p = field.c_str();
  // "<7 - 42>" gives Thread 7 and Second 42, while "<7>" sets only Thread. The closing '>' is
  // never checked.
  if (*p++ != '<') return;
  const char* end = nullptr;
  int thread = 0;
  if (!ReadInt(p, &end, &thread)) return;
  out->Thread = thread;
  if (std::strncmp(end, " - ", 3) != 0) return;
  int second = 0;
  if (!ReadInt(end + 3, &end, &second)) return;
  out->Second = second;
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}
}  // namespace

// Blank numbers are skipped. Once one non-blank number is listed, the text no longer matters.
bool LogLineFilter::Accepts(const std::string& line) const {
  bool listed = false;
  for (const std::string& number : itemNumbers) {
    if (number.empty()) continue;
    listed = true;
    if (line.find(number) != std::string::npos) return true;
  }
  if (listed) return false;
  return text.empty() || line.find(text) != std::string::npos;
}

CTime ParseLogTime(const std::string& field) {
  if (field.size() != 21) return CTime(0);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n must reach 21, so every width matched and nothing trails the closing bracket.
  if (std::sscanf(field.c_str(), "[%4d.%2d.%2d %2d:%2d:%2d]%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != 21)
    return CTime(0);
  // Second 60 is allowed, which leaves room for a leap second.
  if (!InRange(y, 1970, 3000) || !InRange(mo, 1, 12) || !InRange(d, 1, 31) || !InRange(h, 0, 23) ||
      !InRange(mi, 0, 59) || !InRange(s, 0, 60))
    return CTime(0);
  CTime time(y, mo, d, h, mi, s, -1);
  // A conversion that comes out negative is turned into the unset time 0.
  return time.GetTime() < 0 ? CTime(0) : time;
}

void ParseLogLine(const std::string& line, CLogLine* out) {
  *out = CLogLine();
  size_t start = 0;
  // Testing start <= size lets a trailing tab yield a final empty field. An empty line gives one
  // empty field 0.
  for (int index = 0; start <= line.size(); ++index) {
    size_t tab = line.find('\t', start);
    const size_t stop = tab == std::string::npos ? line.size() : tab;
    const std::string field = line.substr(start, std::min(stop - start, kFieldLimit));
    // Field 6, and any field past 7, is ignored.
    switch (index) {
      case 0: out->LocalTime = ParseLogTime(field); break;
      case 1: out->EbayTime = ParseLogTime(field); break;
      case 2: std::snprintf(out->ItemNumber, sizeof(out->ItemNumber), "%s", field.c_str()); break;
      case 3: out->Message = field; break;
      case 4: ReadThreadField(field, out); break;
      case 5: ReadWholeInt(field, &out->Category); break;
      case 7: ReadWholeInt(field, &out->Icon); break;
      default: break;
    }
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Only a field 7 that reads "-1" gets here, since the default icon is 0.
  if (out->Icon == -1) {
    if (const LogCategoryRow* row = FindLogCategory(out->Category)) out->Icon = row->Icon;
  }
}

int LoadLogFile(const std::string& path, const LogLineFilter& filter, LogLineList& out) {
  // Binary, so that a stray Ctrl-Z in a line does not end the file early.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  int added = 0;
  std::string line;
  bool more = true;
  while (more) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
    // A last line without a line feed is still handled, and the loop stops after it.
    more = c != EOF;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Empty lines, including a bare "\r", are skipped before the filter.
    if (line.empty() || !filter.Accepts(line)) continue;
    auto record = std::make_unique<CLogLine>();
    ParseLogLine(line, record.get());
    out.push_back(std::move(record));
    ++added;
  }
  std::fclose(file);
  return added;
}
