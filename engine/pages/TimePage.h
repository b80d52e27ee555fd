// Reads eBay's official time page (or the public time service's page) into
// the clock synchronisation record from which the eBay clock is set. The
// program keeps one shared record, written under lock #1; ParseTimePage
// copies it to the caller. Worker threads.
#pragma once
#include <cstdint>
#include <string>

#include "framework/Time.h"

struct ClockSyncResult {
  CTime SyncLocalTime;      // the computer's time at the synchronisation
  CTime EbayTime;           // eBay's time then
  int32_t PassThrough = 0;  // the caller's value
  CTime LocalTime;          // equal to SyncLocalTime
  int32_t ZoneSeconds = 0;  // local minus eBay time in whole hours, as seconds
  int32_t PacificDaylight = 0;
  int32_t DifferenceChange = 0;  // change of local minus eBay since the last sync, seconds
  int32_t ClockWasSet = 0;       // not written here
  // The two times of the synchronisation to the millisecond (milliseconds
  // since 1970): the whole-second times above cut both, which alone would
  // put eBay's clock up to a second off.
  int64_t LocalMs = 0;
  int64_t EbayMs = 0;
};

// 0 with the record copied into *out; 204 when the page shows no time or
// lock #1 could not be had (the record is then unchanged). Half the round
// trip is added to eBay's time, to the millisecond: the page was made about
// half-way through the exchange, and the local time is taken as it ended.
int ParseTimePage(const std::string& page, ClockSyncResult* out, int32_t passThrough, long roundTripMs);

// The shared record; read under lock #1.
ClockSyncResult& SharedClockSyncResult();

// Where the time page reads the computer's time; null brings back the real
// clock (tests fix it).
void SetTimePageClock(CTime (*now)());
// The same to the millisecond (milliseconds since 1970); it takes the place
// of a whole-second clock.
void SetTimePageClockMs(int64_t (*nowMs)());
