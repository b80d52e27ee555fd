/*
 * Holds the schedule rule and the load, save and copy of a saved import with its schedule.
 * SchedulePeriodMinutes applies the period rule that PeriodMinutes and CheckPeriod use.
 * ParseSchedulePart turns a dialog edit into a number for that rule. Each record gets a run-unique
 * Serial from an atomic counter when it is built.
 */
#include "settings/ImportDefinition.h"

#include <atomic>
#include <climits>

#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/PlaceholderTimes.h"
#include "settings/ProfileSink.h"
#include "settings/ProfileStore.h"

namespace {
// Pre-increments a shared atomic, so the first record gets 1 and records built on different
// threads still get distinct numbers.
unsigned long NextSerial() {
  static std::atomic<unsigned long> serial{0};
  return ++serial;
}
}  // namespace

long long SchedulePeriodMinutes(long long hours, long long minutes) {
  // Each part is an int where it is stored; both fit a long long summed.
  if (hours < 0 || minutes < 0 || hours > INT_MAX || minutes > INT_MAX) return -1;
  const long long total = hours * 60 + minutes;
  if (total == 0) return 0;
  return total >= kMinScheduleMinutes ? total : -1;
}

// Blanks are trimmed only at the ends, so "1 2" is refused and "  " gives 0. The check after each
// digit stops the number before it can pass INT_MAX. For example, "2147483648" fails on its last
// digit.
bool ParseSchedulePart(const std::string& text, long long* value) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    *value = 0;
    return true;
  }
  size_t last = text.find_last_not_of(" \t");
  long long number = 0;
  for (size_t i = first; i <= last; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    if (number > INT_MAX) return false;
  }
  *value = number;
  return true;
}

// A new record counts as scheduled at the moment it is made. LastRun starts as "not set", and
// Serial is fixed here for the record's life.
CImportDefinition::CImportDefinition()
    : LastScheduledStart(CurrentTime()), LastRun(TimeNotSet.Get()), Serial(NextSerial()) {}

// A valid period clears PeriodNamed. If the period later becomes broken again, it is logged once
// more.
bool CImportDefinition::CheckPeriod() {
  if (PeriodMinutes() >= 0) {
    PeriodNamed = 0;
    return true;
  }
  if (!PeriodNamed) {
    PeriodNamed = 1;
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "Scheduled import \"%s\" has the period %d:%d, which is neither none nor at least %d minutes: "
             "it is kept but does not run by its period",
             Name.c_str(), TimeHour, TimeMin, static_cast<int>(kMinScheduleMinutes));
  }
  return false;
}

// Absent schedule keys give 0 here, not the member defaults of 12 and 0. An absent BlockSeller
// gives 1.
void CImportDefinition::LoadFromProfile(const char* section, int index) {
  LoadSource(section, index);
  ImportOnStart = GetProfileIntIdx(section, "ImportOnStart", index, 0);
  NoFixedPrice = GetProfileIntIdx(section, "ImportNoFixed", index, 0);
  AlertOnNewItems = GetProfileIntIdx(section, "AlertOnNewItems", index, 0);
  BlockSeller = GetProfileIntIdx(section, "BlockSeller", index, 1);
  TimeHour = GetProfileIntIdx(section, "TimeHour", index, 0);
  TimeMin = GetProfileIntIdx(section, "TimeMinute", index, 0);
}

// Each write is attempted even after one fails. The &= leaves 0 if any write failed.
int CImportDefinition::SaveToProfile(CProfileSink& sink, int index, int savePasswords) const {
  int ok = SaveSource(sink, index, savePasswords);
  ok &= sink.WriteIntIdx("ImportOnStart", index, ImportOnStart);
  ok &= sink.WriteIntIdx("ImportNoFixed", index, NoFixedPrice);
  ok &= sink.WriteIntIdx("AlertOnNewItems", index, AlertOnNewItems);
  ok &= sink.WriteIntIdx("BlockSeller", index, BlockSeller);
  ok &= sink.WriteIntIdx("TimeHour", index, TimeHour);
  ok &= sink.WriteIntIdx("TimeMinute", index, TimeMin);
  return ok;
}

// Serial cannot be assigned because it is const. User, Pass and GroupName go through their
// setters, which cut them to the field size.
void CImportDefinition::CopyFrom(const CImportDefinition& other) {
  if (&other == this) return;
  ID = other.ID;
  Type = other.Type;
  Folder = other.Folder;
  Parent = other.Parent;
  Limit = other.Limit;
  Login = other.Login;
  GroupID = other.GroupID;
  Source = other.Source;
  TimeHour = other.TimeHour;
  TimeMin = other.TimeMin;
  ImportOnStart = other.ImportOnStart;
  NoFixedPrice = other.NoFixedPrice;
  AlertOnNewItems = other.AlertOnNewItems;
  BlockSeller = other.BlockSeller;
  Message = other.Message;
  Sheduled = other.Sheduled;
  LastScheduledStart = other.LastScheduledStart;
  LastRun = other.LastRun;
  Name = other.Name;
  Url = other.Url;
  Favorite = other.Favorite;
  SetUser(other.User);
  SetPass(other.Pass);
  SetGroupName(other.GroupName);
}
