// CImportDefinition: a saved import with its schedule (a scheduled import as
// stored in "Scheduled"), the part of an import job that the import runs
// read. Owned by whoever made it: the settings object's scheduled list, or
// the page that runs an import. Changed on the user-interface thread; the
// scheduled list under lock #5.
#pragma once
#include "framework/Time.h"
#include "settings/ImportSource.h"

class CImportDefinition : public CImportSource {
public:
  CImportDefinition();

  // The source keys and the schedule keys of entry `index`.
  void LoadFromProfile(const char* section, int index);
  int SaveToProfile(CProfileSink& sink, int index, int savePasswords) const;
  // Every field but CurrentPageOnly.
  void CopyFrom(const CImportDefinition& other);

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
};
