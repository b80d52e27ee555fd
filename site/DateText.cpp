#include "site/DateText.h"

#include <atomic>
#include <cctype>

#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "system/ServiceOptions.h"

namespace {
std::atomic<int> g_singleLetterMark{0};
constexpr char kTimeOfDayPattern[] = "%H:%M:%S";

int ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
    ++count;
  }
  return count;
}

char* CopyOut(const std::string& text, char* buffer, int size) {
  if (size > 0) SafeFormat(buffer, size, "%s", text.c_str());
  return buffer;
}

// A strftime pattern cut to the buffer: a cut never leaves half of a
// conversion ("%" without its letter) at the end.
char* CopyPatternOut(std::string text, char* buffer, int size) {
  if (size <= 0) return buffer;
  if (text.size() >= static_cast<size_t>(size)) {
    text.resize(static_cast<size_t>(size) - 1);
    size_t percents = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 1 < text.size()) {
        ++i;
        continue;
      }
      if (text[i] == '%') percents = 1;
    }
    if (percents) text.pop_back();
  }
  return CopyOut(text, buffer, size);
}
}  // namespace

char* ConvertDateFormat(const char* userFormat, char* buffer, int size) {
  std::string pattern = userFormat ? userFormat : "";
  for (char& c : pattern) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // A typed "%" is a literal character: strftime must never see a
  // conversion the user wrote (an unknown one ends the runtime).
  ReplaceAll(pattern, "%", "%%");
  static const char* const kSteps[][2] = {
      {"MMMM", "%B"}, {"MMM", "%b"}, {"MM", "%m"}, {"M", "%m"}, {"YYYY", "%Y"},
      {"YY", "%y"},   {"DD", "%d"},  {"D", "%d"},  {"W", "%a"},
  };
  for (const auto& step : kSteps) ReplaceAll(pattern, step[0], step[1]);
  return CopyPatternOut(pattern, buffer, size);
}

char* BuildDateTimeFormat(const char* userFormat, char* buffer, int size, int hourMode) {
  char date[128];
  ConvertDateFormat(userFormat, date, sizeof(date));
  std::string pattern = std::string(date) + " %H:%M:%S";
  ApplyHourFormat(pattern, &hourMode);
  return CopyPatternOut(pattern, buffer, size);
}

void ApplyHourFormat(std::string& pattern, int* hourMode) {
  if (*hourMode == -1) {
    *hourMode = pattern.find('H') != std::string::npos ? 1 : 0;
  } else if (*hourMode != 0) {
    ReplaceAll(pattern, "I", "H");
    ReplaceAll(pattern, ":%p", "");
    ReplaceAll(pattern, "%p", "");
  } else {
    ReplaceAll(pattern, "H", "I");
    if (pattern.find("%p") == std::string::npos) pattern += ":%p";
  }
}

char* ConvertLocaleTimeFormat(const char* localeFormat, char* buffer, int size, int* hourMode) {
  std::string pattern = localeFormat ? localeFormat : "";
  // Letters of the final pattern are first held as place-holders (Q, Z, W,
  // X), so that a later step cannot take them for Windows letters. A single
  // "H" is the 24-hour hour without a leading zero, so it stays 24-hour.
  ReplaceAll(pattern, "HH", "%Q");
  ReplaceAll(pattern, "H", "%Q");
  ReplaceAll(pattern, "mm", "%Z");
  ReplaceAll(pattern, "ss", "%W");
  ReplaceAll(pattern, "hh", "%I");
  ReplaceAll(pattern, "h", "%I");
  ReplaceAll(pattern, "m", "%Z");
  ReplaceAll(pattern, "s", "%W");
  ReplaceAll(pattern, "tt", "%X");
  g_singleLetterMark = ReplaceAll(pattern, "t", "%X") > 0 ? 1 : 0;
  ReplaceAll(pattern, "Q", "H");
  ReplaceAll(pattern, "Z", "M");
  ReplaceAll(pattern, "W", "S");
  ReplaceAll(pattern, "X", "p");
  ApplyHourFormat(pattern, hourMode);
  return CopyOut(pattern, buffer, size);
}

int GetSingleLetterAmPmMark() {
  return g_singleLetterMark;
}

void GetLocaleDateTimeFormats(char* dateBuffer, int dateSize, char* timeBuffer, int timeSize) {
  if (dateSize > 0 && GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, dateBuffer, dateSize) == 0)
    dateBuffer[0] = '\0';
  if (timeSize > 0 && GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, timeBuffer, timeSize) == 0)
    timeBuffer[0] = '\0';
}

char* FormatDateTime(const CTime& time, int withTimeOfDay, char* buffer, int size, const char* datePattern) {
  if (size <= 0) return buffer;
  buffer[0] = '\0';
  if (!IsTimeSet(time)) return buffer;
  const ServiceOptions& options = GetServiceOptions();
  char pattern[256];
  // The time of day is always the program's own 24-hour form: the
  // computer's converted format (options.TimeFormat) belongs to the texts
  // that ask for it, and in 12-hour mode it would lose the hour's half.
  if (withTimeOfDay)
    SafeFormat(pattern, sizeof(pattern), "%s %s", datePattern, kTimeOfDayPattern);
  else
    SafeFormat(pattern, sizeof(pattern), "%s ", datePattern);
  std::string text = time.Format(pattern);
  if (options.Time24Fmt == 0 || g_singleLetterMark) {
    ReplaceAll(text, "AM", "A");
    ReplaceAll(text, "PM", "P");
  }
  return CopyOut(text, buffer, size);
}
