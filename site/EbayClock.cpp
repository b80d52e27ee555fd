/*
 * Does the clock's arithmetic. A time now is the synchronisation pair plus the local milliseconds
 * that have passed since it, split back into whole seconds with a floor that also holds before
 * 1970. Site and display times add the Pacific hours, GmtOffset and the site's daylight saving.
 * The time-left answers and texts build on GetEbayTime.
 */
#include "site/EbayClock.h"

#include "base/HookCensus.h"
#include "site/EbaySite.h"
#include "base/PlaceholderTimes.h"
#include "base/SafeText.h"
#include "system/ServiceOptions.h"
#include "site/TimeLeftText.h"

namespace {
const char kClockTimeFormat[] = "%Y.%m.%d %H:%M:%S";

// Whole seconds of a millisecond time, rounded down (also before 1970).
int64_t FloorSeconds(int64_t ms) {
  // This is a floor, not a truncation: -1500 ms gives -((999 + 1500) / 1000) = -2, where plain
  // division would give -1.
  return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
}

CTimeSpan Hours(int hours) {
  return CTimeSpan(0, hours, 0, 0);
}

int SiteInDst(const CEbaySite* site, const CTime& time) {
  return site != nullptr && site->IsInDst(time, nullptr, time) ? 1 : 0;
}
}  // namespace

CEbayClock::CEbayClock() {
  Reset();
}

CEbayClock::~CEbayClock() = default;

void CEbayClock::Reset() {
  // Leaves the now sources in place. Clearing SyncEbayTime makes IsSynchronised false until the
  // next synchronisation.
  SyncLocalTime = TimeNotSet;
  SyncEbayTime = TimeNotSet;
  LastResyncCheck = TimeNotSet;
  SyncFlag = 0;
  TimeDifference = 0;
  PacificDaylight = 0;
  LastDifference = 0;
  ClockWasSet = 0;
  RoundTripMs = 0;
  SyncLocalMs = 0;
  SyncEbayMs = 0;
}

void CEbayClock::SetNowSource(std::function<CTime()> now) {
  m_now = std::move(now);
  // Only one source is active at a time: each setter clears the other, and Now and NowMs prefer
  // the millisecond source.
  m_nowMs = nullptr;
}

void CEbayClock::SetNowSourceMs(std::function<int64_t()> nowMs) {
  m_nowMs = std::move(nowMs);
  m_now = nullptr;
}

CTime CEbayClock::Now() const {
  if (m_nowMs) return CTime(FloorSeconds(m_nowMs()));
  return m_now ? m_now() : CurrentTime();
}

int64_t CEbayClock::NowMs() const {
  if (m_nowMs) return m_nowMs();
  return m_now ? m_now().GetTime() * 1000 : CTime::GetCurrentTimeMs();
}

bool CEbayClock::IsSynchronised() const {
  return IsTimeSet(SyncEbayTime);
}

CTime& CEbayClock::GetEbayTime(CTime& result) const {
  if (!IsSynchronised()) {
    result = SyncEbayTime;
    return result;
  }
  result = CTime(FloorSeconds(GetEbayTimeMs()));
  return result;
}

int64_t CEbayClock::GetEbayTimeMs() const {
  const int64_t ebayMs = SyncEbayTime.GetTime() * 1000 + SyncEbayMs;
  if (!IsSynchronised()) return ebayMs;
  // Adds the computer's elapsed milliseconds. A sync at local 100250 ms and eBay 95900 ms, with
  // local now at 102000 ms, gives 95900 + 1750 = 97650 ms.
  return ebayMs + (NowMs() - (SyncLocalTime.GetTime() * 1000 + SyncLocalMs));
}

int CEbayClock::MsToNextEbaySecond() const {
  if (!IsSynchronised()) return 1000;
  const int64_t ms = GetEbayTimeMs();
  // 97650 ms gives 1000 - 650 = 350. An exact second gives 1000, so the answer is never 0.
  return static_cast<int>(1000 - (ms - FloorSeconds(ms) * 1000));
}

void CEbayClock::SetSyncTimes(int64_t localMs, int64_t ebayMs) {
  const int64_t localSeconds = FloorSeconds(localMs), ebaySeconds = FloorSeconds(ebayMs);
  SyncLocalTime = CTime(localSeconds);
  // The floor keeps both millisecond parts in 0 to 999 even for negative times: -1500 ms stores
  // second -2 and 500 ms.
  SyncLocalMs = static_cast<int>(localMs - localSeconds * 1000);
  SyncEbayTime = CTime(ebaySeconds);
  SyncEbayMs = static_cast<int>(ebayMs - ebaySeconds * 1000);
}

CTime& CEbayClock::GetSiteTime(CTime& result) const {
  if (!IsSynchronised()) {
    result = TimeNotSet;
    return result;
  }
  const ServiceOptions& options = GetServiceOptions();
  CTime ebay;
  GetEbayTime(ebay);
  // An offset of -8 takes eBay's time as it is, with no daylight hour added for the site.
  if (options.GmtOffset == -8) {
    result = ebay;
    return result;
  }
  int d = SiteInDst(options.CurrentSite, ebay);
  // Adds the Pacific hours (8, or 7 while PacificDaylight), GmtOffset and the site's daylight
  // hour. With 8, GmtOffset 1 and daylight saving, that is 10 hours.
  result = ebay + Hours(PacificHours() + d + options.GmtOffset);
  return result;
}

CTime& CEbayClock::ToDisplayTime(CTime& result, const CTime& time) const {
  if (!IsSynchronised()) {
    result = time;
    return result;
  }
  const ServiceOptions& options = GetServiceOptions();
  if (options.DisplayEndDateInLocalTime) {
    // Local display uses the whole-second difference of the sync pair; the millisecond parts are
    // left out here.
    result = time + (SyncLocalTime - SyncEbayTime);
    return result;
  }
  result = time + Hours(PacificHours() + options.GmtOffset);
  // Daylight saving is judged on the time after it has been shifted.
  if (SiteInDst(options.CurrentSite, result)) result += Hours(1);
  return result;
}

int CEbayClock::GetTimeLeftSeconds(const CTime& time, long long* seconds) const {
  if (!IsSynchronised()) {
    *seconds = 0;
    return 0;
  }
  CTime ebay;
  GetEbayTime(ebay);
  *seconds = (time - ebay).GetTotalSeconds();
  return 1;
}

int CEbayClock::GetTimeLeft(const CTime& time, long long* seconds) const {
  if (!IsSynchronised() || !IsTimeSet(time)) return kResultTimeLeftUnknown;
  GetTimeLeftSeconds(time, seconds);
  // An auction counts as ended once its end is a whole minute behind.
  return *seconds <= -60 ? kResultAuctionEnded : 0;
}

char* CEbayClock::GetTimeLeftText(char* buffer, int size, const CTime& endTime, int endedText,
                                  int shortForm) const {
  if (size <= 0) return buffer;
  buffer[0] = '\0';
  // Sentinel end times are handled before the sync check: a removed item gets its text, and a
  // far-future end gives an empty text.
  if (endTime == TimeItemRemoved.Get()) {
    SafeFormat(buffer, size, "%s", "Item Removed");
    return buffer;
  }
  if (endTime == TimeFarFuture.Get()) return buffer;
  long long seconds = 0;
  int answer = GetTimeLeft(endTime, &seconds);
  if (answer == 0)
    FormatTimeLeft(buffer, size, seconds, shortForm);
  else if (answer == kResultAuctionEnded && endedText)
    SafeFormat(buffer, size, "%s", "Item Ended");
  return buffer;
}

bool CEbayClock::ShouldResync(long long secondsToNextBid) {
  CTime now = Now();
  long long minutesSince = (now - LastResyncCheck).GetTotalMinutes();
  // The wait is counted in minutes. When secondsToNextBid / 60 is above 5 (360 s or more), the
  // wait is ResyncHours hours; 359 s gives 5, so the wait is 10 minutes.
  long long due = secondsToNextBid / 60 > 5 ? 60LL * GetServiceOptions().ResyncHours : 10;
  if (minutesSince < due) return false;
  LastResyncCheck = now;
  return true;
}

CTime& CEbayClock::UkTimeToEbayTime(CTime& result, const CTime& time) const {
  const ServiceOptions& options = GetServiceOptions();
  // Eight hours by default, which also holds when either site is unknown. It is 7 when only the US
  // site is in daylight saving and 9 when only the UK site is, judged at now rather than at
  // `time`.
  int hours = 8;
  if (options.UsSite != nullptr && options.UkSite != nullptr) {
    CTime now = Now();
    int us = SiteInDst(options.UsSite, now), uk = SiteInDst(options.UkSite, now);
    if (us && !uk) hours = 7;
    if (uk && !us) hours = 9;
  }
  result = time - Hours(hours);
  return result;
}

std::string& CEbayClock::FormatClockTimes(std::string& result) const {
  CTime ebay, site;
  GetEbayTime(ebay);
  GetSiteTime(site);
  char line[256];
  SafeFormat(line, sizeof(line), "eBayUS:%s\teBay:%s\tCurrTime:%s\r\n", ebay.Format(kClockTimeFormat).c_str(),
             site.Format(kClockTimeFormat).c_str(), Now().Format(kClockTimeFormat).c_str());
  result = line;
  return result;
}

CEbayClock& GetEbayClock() {
  static CEbayClock clock;
  return clock;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CEbayClock", [](CHookCensus& census) {
  static constexpr char kWhy[] = "a test seam; empty means the computer's clock";
  TW_HOOK_NAMED(census, "CEbayClock", "m_now", GetEbayClock().HasNowSource(), LinkSource::kDefault, kWhy);
  TW_HOOK_NAMED(census, "CEbayClock", "m_nowMs", GetEbayClock().HasNowSourceMs(), LinkSource::kDefault, kWhy);
});
}  // namespace
