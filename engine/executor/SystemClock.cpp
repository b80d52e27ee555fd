/*
 * Sets the computer's clock from an eBay time. The eBay wall-clock time, read as Pacific time with
 * or without daylight saving, is turned into UTC and compared with the local clock. Only the part
 * of the difference within half an hour either way is applied. SetSystemClock carries a pair of
 * eBay and local readings forward to now, computes the time to set, and writes it through
 * g_setter, which SetLocalTimeSetter can replace. RunClockSetStart does the same from an
 * InstanceMessage and can hand back the eBay time and the offset it produced.
 */
#include "engine/executor/SystemClock.h"

#include "base/HookCensus.h"
#include <shellapi.h>

#include "auctions/InstanceMessage.h"
#include "site/DstRule.h"
#include "base/PlaceholderTimes.h"

namespace {
// Null means RealSetLocalTime is used.
LocalTimeSetter g_setter = nullptr;

// Counts days from 1970-01-01 with a year that starts in March, so a leap day falls at the year's
// end. For example, 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
// 135080 − 719468 = 0.
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Treats the fields as UTC, with no zone applied, so wall-clock times from different zones can be
// compared field by field.
int64_t FieldsAsUtc(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Whether Pacific time keeps daylight saving at this wall-clock time.
int PacificDaylightAt(const CTime& wall) {
  DstMoment begin, end;
  if (!GetDstPeriod(DstRule::NorthAmerica, wall.GetYear(), &begin, &end)) return 0;
  int64_t at = WallClockAsUtc(wall);
  int64_t from = FieldsAsUtc(begin.Year, begin.Month, begin.Day, begin.Hour, begin.Minute, 0);
  int64_t to = FieldsAsUtc(end.Year, end.Month, end.Day, end.Hour, end.Minute, 0);
  return at >= from && at < to ? 1 : 0;
}

BOOL RealSetLocalTime(const SYSTEMTIME* time) {
  ::SetLocalTime(time);
  // The second call runs after the first has updated the daylight-saving state, so a time set
  // across a change comes out right.
  return ::SetLocalTime(time);
}
}  // namespace

// For example, 10:00:20 eBay wall time in daylight saving is 17:00:20 UTC. Against a local
// 18:00:05 UTC, the error is −3585. The % keeps its sign, and −3585 is below −1800, so 3600 is
// added: 15 seconds.
int64_t ClockCorrectionSeconds(int64_t ebayWallAsUtc, int pacificDaylight, int64_t localUtc) {
  int64_t ebayUtc = ebayWallAsUtc + (pacificDaylight ? 7 : 8) * 3600;
  int64_t error = ebayUtc - localUtc;
  // Whole hours are the zone's business (or the user's choice), not an error
  // of the clock.
  error %= 3600;
  if (error > 1800) error -= 3600;
  if (error < -1800) error += 3600;
  return error;
}

int64_t WallClockAsUtc(const CTime& wall) {
  return FieldsAsUtc(wall.GetYear(), wall.GetMonth(), wall.GetDay(), wall.GetHour(), wall.GetMinute(),
                     wall.GetSecond());
}

// syncLocal's wall fields are not used: only its UTC seconds are compared.
CTime ClockTimeToSet(const CTime& syncLocal, const CTime& syncEbay, int pacificDaylight) {
  int64_t correction = ClockCorrectionSeconds(WallClockAsUtc(syncEbay), pacificDaylight, syncLocal.GetTime());
  return CTime(syncLocal.GetTime() + correction);
}

void SetLocalTimeSetter(LocalTimeSetter setter) {
  g_setter = setter;
}

int EnablePrivilege(const char* name, int enable) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
  TOKEN_PRIVILEGES privileges = {};
  int ok = 0;
  if (::LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    // AdjustTokenPrivileges can succeed without assigning the privilege. The GetLastError check
    // catches that case, so ok is 1 only when the privilege was set.
    ok = ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                 ::GetLastError() == ERROR_SUCCESS
             ? 1
             : 0;
  }
  ::CloseHandle(token);
  return ok;
}

int SetLocalClock(const CTime& time) {
  EnablePrivilege("SeSystemtimePrivilege", 1);
  SYSTEMTIME local = {};
  // Returns 0 when the time cannot be expressed as a SYSTEMTIME.
  if (!time.GetAsSystemTime(&local)) return 0;
  LocalTimeSetter setter = g_setter ? g_setter : &RealSetLocalTime;
  return setter(&local) ? 1 : 0;
}

int SetSystemClock(const CTime& ebayTime, const CTime& localTime, int64_t* ebayNowOut, int64_t* offsetOut) {
  // The two readings are taken together. The time passed since the local one moves the eBay time
  // forward to now, so the delay before this call does not count as clock error.
  if (ebayTime.GetTime() <= 0 || localTime.GetTime() <= 0) return 0;
  CTime now = CTime::GetCurrentTime();
  CTimeSpan passed = now - localTime;
  CTime ebayNow = ebayTime + passed;
  const CTime toSet = ClockTimeToSet(now, ebayNow, PacificDaylightAt(ebayNow));
  if (!SetLocalClock(toSet)) return 0;
  // From this moment the computer reads toSet while eBay reads ebayNow.
  if (ebayNowOut != nullptr) *ebayNowOut = ebayNow.GetTime();
  // The offset is the set clock minus eBay's clock in seconds, so 0 means the clocks now agree to
  // the second.
  if (offsetOut != nullptr) *offsetOut = (toSet - ebayNow).GetTotalSeconds();
  return 1;
}

int SetSystemClock(const CTime& ebayTime, const CTime& localTime) {
  return SetSystemClock(ebayTime, localTime, nullptr, nullptr);
}

int RunClockSetStart(const InstanceMessage& record) {
  return RunClockSetStart(record, nullptr);
}

// Returns 2 when the message is not a clock setting or its times do not read, 1 when the clock
// could not be set, and 0 on success. LocalTime is an offset from EbayTime in seconds, not a time.
int RunClockSetStart(const InstanceMessage& record, InstanceMessage* handBack) {
  constexpr int kNotRead = 2;
  constexpr int kNotSet = 1;
  if (record.Kind != InstanceMessage::KindSetClock || record.EbayTime <= 0) return kNotRead;
  // An offset of more than a day is not a clock that was ever in sync.
  if (record.LocalTime < -86400 || record.LocalTime > 86400) return kNotRead;
  CTime ebayTime(static_cast<int64_t>(record.EbayTime));
  CTime localTime(static_cast<int64_t>(record.EbayTime) + record.LocalTime);
  if (!IsTimeSet(ebayTime) || !IsTimeSet(localTime)) return kNotRead;
  int64_t ebayNow = 0, offset = 0;
  if (!SetSystemClock(ebayTime, localTime, &ebayNow, &offset)) return kNotSet;
  if (handBack != nullptr) {
    // Both values are narrowed to 32 bits for the message.
    handBack->EbayTime = static_cast<int32_t>(ebayNow);
    handBack->LocalTime = static_cast<int32_t>(offset);
  }
  return 0;
}

int ShellExecuteRunAs(HWND window, const char* file, const char* parameters, const char* directory) {
  SHELLEXECUTEINFOA info = {};
  info.cbSize = sizeof(info);
  info.hwnd = window;
  // The "runas" verb asks Windows to start the file elevated. Returns 1 only when ShellExecuteEx
  // reports success.
  info.lpVerb = "runas";
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExA(&info) ? 1 : 0;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("SystemClock", [](CHookCensus& census) {
  // Registers g_setter under "SystemClock", so the census can report whether the real setter or a
  // replacement is in use.
  TW_HOOK_VAR(census, "SystemClock", g_setter, LinkSource::kDefault,
              "empty means SetLocalTime; a start on a test data folder sets a refusal instead");
});
}  // namespace
