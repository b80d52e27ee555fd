/*
 * Builds the texts and checks used by the import pages and schedule dialogs, without needing any
 * window: period and type labels, default task names, dialog captions, the My eBay Import rule,
 * parsing of the schedule period, and trimming. The type values combine My eBay bits from 0x100 to
 * 0x4000 with the plain kinds 3 (seller) and 4 (search).
 */
#include "features/imports/ImportTexts.h"

#include <cstdio>

#include "settings/ImportDefinition.h"

namespace {
constexpr int kMyEbayBits = 0x7F00;
// Every My eBay bit except 0x100 and 0x400; any of these requires a password.
constexpr int kPasswordBits = 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000;

// Always passes two numbers, and a one-number pattern ignores the second.
std::string Format(const char* pattern, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}
}  // namespace

// Carries extra minutes into the hours: 1 hour 90 minutes gives "2h 30m", 0 hours 45 minutes gives
// "45m", and 2 hours 0 minutes gives "2h".
std::string FormatSchedulePeriod(int hours, int minutes) {
  long long total = (static_cast<long long>(hours) * 60 + minutes) * 60;
  int allHours = static_cast<int>(total / 3600);
  int allMinutes = static_cast<int>(total / 60);
  int minutesOfHour = allMinutes - 60 * allHours;
  if (allHours == 0) return Format("%dm", minutesOfHour);
  if (minutesOfHour == 0) return Format("%dh", allHours);
  return Format("%dh %dm", allHours, minutesOfHour);
}

std::string ScheduleTypeText(int type) {
  switch (type) {
    case 0x4000: return "Import from My eBay - Saved search";
    case 0x2000: return "Import from My eBay - unsold";
    case 0x800: return "Import from My eBay - won";
    case 0x1000: return "Import from My eBay - sold";
    case 0x400: return "Import from My eBay - selling";
    case 0x200: return "Import from My eBay - watched";
    case 0x100: return "Import from My eBay - buying";
    case 3: return "Import seller";
    case 4: return "Import search";
    default: break;
  }
  // A combination of My eBay bits gets the generic text; 0 or any bit outside them gives an empty
  // text.
  if (type != 0 && (type & ~kMyEbayBits) == 0) return "Import from My eBay";
  return std::string();
}

std::string DefaultTaskName(const CImportDefinition& task) {
  if (task.Type == 3) return "Import from seller - " + task.Url;
  if (task.Type == 4)
    return task.Favorite.empty() ? "Import from search" : "Import from search - " + task.Favorite;
  struct Word {
    int bit;
    const char* text;
  };
  // Words follow this table's order, not bit order: type 0x300 gives "Import from My eBay - <user>
  // ( watched buying )".
  static const Word kWords[] = {{0x200, "watched "},      {0x100, "buying "}, {0x800, "won "},
                                {0x400, "selling "},      {0x1000, "Sold "},  {0x2000, "Unsold "},
                                {0x4000, "Saved search "}};
  std::string words;
  for (const Word& w : kWords)
    if (task.Type & w.bit) words += w.text;
  return std::string("Import from My eBay - ") + task.User + " ( " + words + ")";
}

std::string ScheduleCaptionText(int type) {
  switch (type) {
    case 0x4000: return "Import auctions user is saved search";
    case 0x400:
    case 0x800:
    case 0x1000:
    case 0x2000: return "Import auctions user is selling";
    case 0x200: return "Import auctions user is watching";
    case 0x100: return "Import auctions user has bid on";
    case 3: return "Import from seller";
    case 4: return "Import from search";
    default: return "Import auctions from myebay";
  }
}

bool MyEbayImportAllowed(int bits, const std::string& user, const std::string& password) {
  // Buying or selling alone need only a user name; any bit in kPasswordBits requires a password
  // too, so 0x100|0x200 needs both fields and a type with none of these bits is never allowed.
  bool allowed = (bits & (0x100 | 0x400)) != 0 && !user.empty();
  if (bits & kPasswordBits) allowed = !user.empty() && !password.empty();
  return allowed;
}

bool SchedulePeriodAccepted(int hours, int minutes) {
  return SchedulePeriodMinutes(hours, minutes) >= 0;
}

bool ReadSchedulePeriod(const std::string& hoursText, const std::string& minutesText, int* hours,
                        int* minutes) {
  long long h = 0, m = 0;
  if (!ParseSchedulePart(hoursText, &h) || !ParseSchedulePart(minutesText, &m)) return false;
  // The outputs are written only after both parts parse and the period passes the rule, so a
  // failed read leaves them unchanged.
  if (SchedulePeriodMinutes(h, m) < 0) return false;
  *hours = static_cast<int>(h);
  *minutes = static_cast<int>(m);
  return true;
}

std::string TrimRight(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Trim(const std::string& text) {
  std::string right = TrimRight(text);
  // Leading blanks are cut only after the trailing ones, so an all-blank text becomes empty.
  size_t first = right.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : right.substr(first);
}
