// Setting the computer's clock from eBay's: the correction worked out from
// one clock synchronisation, the privilege it needs, the two SetLocalTime
// calls, and the elevated second copy of the program that sets it when this
// one may not. The final set call goes through one seam so that tests see
// the time that would be set without touching the machine's clock. Any
// thread.
#pragma once
#include <cstdint>

#include "framework/Time.h"
#include "framework/Win.h"

// The correction of the computer's clock, in seconds: eBay's time in UTC
// (its Pacific wall clock, given as if it were UTC seconds, plus 7 hours
// with daylight saving, else 8) less the computer's UTC at the same moment,
// reduced by whole hours into -1800..+1800. The user's hour is kept (a zone
// set an hour wrong stays as the user has it); half-hour zones come out
// right.
int64_t ClockCorrectionSeconds(int64_t ebayWallAsUtc, int pacificDaylight, int64_t localUtc);
// eBay's Pacific wall clock of a CTime made from the time page's fields as
// local time, as UTC seconds (the fields read as UTC).
int64_t WallClockAsUtc(const CTime& wall);
// The time to set: the local sync time moved by the correction.
CTime ClockTimeToSet(const CTime& syncLocal, const CTime& syncEbay, int pacificDaylight);

// The final set call: SetLocalTime with the time (twice: the second makes
// the daylight-saving state right); returns the second call's result.
// Tests put their own function in; null brings back the real call.
using LocalTimeSetter = BOOL (*)(const SYSTEMTIME* time);
void SetLocalTimeSetter(LocalTimeSetter setter);

// Enables or disables a privilege of the process token; non-zero on success.
int EnablePrivilege(const char* name, int enable);
// "SeSystemtimePrivilege", then the two set calls; the second's result.
int SetLocalClock(const CTime& time);
// The elevated copy: eBay's time carried forward by the time passed since
// localTime, with the same correction as the clock sync (the Pacific
// daylight flag read from eBay's date), set through SetLocalClock. Returns
// whether the clock was set.
int SetSystemClock(const CTime& ebayTime, const CTime& localTime);
// The same; once set, ebayNow gets eBay's time at the moment of the set
// and offset the computer's clock less eBay's from then on (whole hours of
// the time zone and what the correction left).
int SetSystemClock(const CTime& ebayTime, const CTime& localTime, int64_t* ebayNow, int64_t* offset);
// The elevated copy's whole work for a clock-setting start (a record of
// kind 3: "<EBAY_TIME>" the last synchronisation's eBay time, "<LOCAL_TIME>"
// the local minus eBay offset): the process exit code, 0 when the clock was
// set; non-zero, with nothing set, when the record does not read or the
// clock cannot be set.
struct InstanceMessage;
int RunClockSetStart(const InstanceMessage& record);
// The same; once the clock is set, handBack's EbayTime and LocalTime get
// the synchronisation the running copy takes from then on.
int RunClockSetStart(const InstanceMessage& record, InstanceMessage* handBack);
// ShellExecuteEx with the verb "runas"; 1 on success.
int ShellExecuteRunAs(HWND window, const char* file, const char* parameters, const char* directory);
