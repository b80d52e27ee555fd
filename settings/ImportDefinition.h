// CImportDefinition: a saved import with its schedule (a scheduled import as
// stored in "Scheduled"), the part of an import job that the import runs
// read. Owned by whoever made it: the settings object's scheduled list, or
// the page that runs an import. Changed on the user-interface thread; the
// scheduled list under lock #5.
#pragma once
#include <string>

#include "framework/Time.h"
#include "settings/ImportSource.h"

// The one rule for a schedule period, which the schedule dialog, the load
// of the scheduled list, the settings import and the runner all apply:
// hours and minutes are not negative, and their sum is none (0:00, no
// periodic run) or at least kMinScheduleMinutes. The period in minutes, 0
// for none, or -1 when it breaks the rule. Any thread.
constexpr long long kMinScheduleMinutes = 3;
long long SchedulePeriodMinutes(long long hours, long long minutes);
// A number of the period as the schedule dialog's edits hold it: blanks
// around it, digits only (empty is 0). False for any other text and for a
// number past an int.
bool ParseSchedulePart(const std::string& text, long long* value);

class CImportDefinition : public CImportSource {
public:
  CImportDefinition();

  // The source keys and the schedule keys of entry `index`.
  void LoadFromProfile(const char* section, int index);
  int SaveToProfile(CProfileSink& sink, int index, int savePasswords) const;
  // Every field but CurrentPageOnly, Serial and PeriodNamed.
  void CopyFrom(const CImportDefinition& other);
  // The stored period under the rule: minutes, 0 for none, -1 when broken.
  long long PeriodMinutes() const { return SchedulePeriodMinutes(TimeHour, TimeMin); }
  // Whether the stored period may run (none counts). A broken one is named
  // by one event log line, the first time it is met: the task is kept, it
  // only never runs by its period. The caller holds lock #5 for an entry of
  // the scheduled list.
  bool CheckPeriod();

  int TimeHour = 12;
  int TimeMin = 0;  // stored as "TimeMinute"
  int ImportOnStart = 0;
  int NoFixedPrice = 0;  // stored as "ImportNoFixed"
  int AlertOnNewItems = 0;
  int BlockSeller = 1;       // leave out the auctions of blocked sellers
  int Message = 0;           // interactive run; not stored
  int Sheduled = 0;          // 1 for entries of the scheduled list
  CTime LastScheduledStart;  // the time the record was made, then each scheduled start
  CTime LastRun;             // "not set" until the first run
  // This record's own number for the program's run (never copied, never
  // stored): a run finds the entry it was copied from by it, not by a name
  // that another task may share.
  const unsigned long Serial;
  int PeriodNamed = 0;  // the log has named the broken period; not stored
};
