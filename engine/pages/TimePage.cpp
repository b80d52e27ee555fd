/*
 * Turns a time page's text into the shared clock synchronisation record. ParseTimePage reads the
 * public time service's page and then the site's own time page, and the site's page wins when both
 * are present. It takes the local clock from a replaceable source. Under the data lock it stores
 * both times to the millisecond, the zone offset in whole hours and how far the local-minus-site
 * difference moved since the last sync. The two clock hooks are test seams listed with the hook
 * census.
 */
#include "engine/pages/TimePage.h"

#include "base/HookCensus.h"
#include <cstdlib>
#include <cstring>

#include "engine/pages/EbayDate.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "base/PlaceholderTimes.h"
#include "base/SyncObjects.h"

namespace {
CTime (*g_now)() = nullptr;
int64_t (*g_nowMs)() = nullptr;

// A millisecond clock takes precedence over a whole-second one, and each setter clears the other
// hook.
int64_t NowMs() {
  if (g_nowMs) return g_nowMs();
  return g_now ? g_now().GetTime() * 1000 : CTime::GetCurrentTimeMs();
}

CTime Now() {
  return CTime(NowMs() / 1000);
}

// A millisecond span rounded to whole seconds, halves away from zero.
int32_t RoundToSeconds(int64_t ms) {
  // For example, 1500 gives 2, 1499 gives 1 and -1500 gives -2.
  return static_cast<int32_t>(ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000));
}

int Digits(const std::string& text, size_t at, size_t count) {
  // A -1 from here fails MakeTime's range checks, so a single bad digit rejects the whole date.
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool MakeTime(int year, int month, int day, int hour, int minute, int second, CTime* out) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1971 || hour < 0 || hour > 24 || minute < 0 ||
      minute > 60 || second < 0 || second > 60)
    return false;
  *out = CTime(year, month, day, hour, minute, second);
  // CTime gives -1 for a time it cannot represent, and that is refused too.
  return out->GetTime() != -1;
}

// The public time service: "<BR>Mmm. DD, HH:MM:SS PDT".
bool ReadPublicPage(const std::string& page, CTime* ebayTime) {
  if (!Contains(page, "US Naval Observatory Master Clock Time")) return false;
  // Starting at 31 keeps pdt - 30 inside the page.
  size_t pdt = page.find("PDT", 31);
  if (pdt == std::string::npos) return false;
  std::string piece = page.substr(pdt - 30, 30) + "PDT";
  char line[64];
  if (ExtractBetween(piece, line, "<BR>", "PDT", sizeof line, nullptr, 0) != 0) return false;
  std::string text = line;
  if (text.size() < 17) return false;
  // For "Dec. 06, 05:39:19 " the day starts at 5, the hour at 9, the minute at 12 and the second
  // at 15. The year comes from the local clock because the page shows none.
  return MakeTime(Now().GetYear(), MonthFromName(text.c_str()), Digits(text, 5, 2), Digits(text, 9, 2),
                  Digits(text, 12, 2), Digits(text, 15, 2), ebayTime);
}

// eBay's page: "Sunday, December 06, 2026 05:39:19 PST". -1 when the text is
// not there (or has no first comma), 0 read, 204 unreadable.
int ReadEbayPage(const std::string& page, CTime* ebayTime, int* daylight) {
  char buffer[513];
  if (ExtractBetween(page, buffer, "The official eBay Time is now:</p><p><b>", "</b></p>", 512, nullptr, 0) !=
      0)
    return -1;
  std::string text = buffer;
  size_t comma = text.find(',');
  if (comma == std::string::npos) return -1;
  std::string rest = text.substr(comma + 1);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  size_t second = rest.find(',');
  // For "December 06, 2026 05:39:19 PST" the second comma is at 11, giving the day at 9, the year
  // at 13, the hour at 18, the minute at 21 and the second at 24. The check keeps second - 2 from
  // wrapping.
  if (second == std::string::npos || second < 2) return kDateNotRead;
  CTime time;
  if (!MakeTime(Digits(rest, second + 2, 4), MonthFromName(rest.c_str()), Digits(rest, second - 2, 2),
                Digits(rest, second + 7, 2), Digits(rest, second + 10, 2), Digits(rest, second + 13, 2),
                &time))
    return kDateNotRead;
  *ebayTime = time;
  *daylight = Contains(text, "PDT") ? 1 : 0;
  return 0;
}
}  // namespace

ClockSyncResult& SharedClockSyncResult() {
  static ClockSyncResult record{TimeNotSet, TimeNotSet, 0, TimeNotSet, 0, 0, 0, 0, 0, 0};
  return record;
}

void SetTimePageClock(CTime (*now)()) {
  g_now = now;
  g_nowMs = nullptr;
}

void SetTimePageClockMs(int64_t (*nowMs)()) {
  g_nowMs = nowMs;
  g_now = nullptr;
}

int ParseTimePage(const std::string& source, ClockSyncResult* out, int32_t passThrough, long roundTripMs) {
  // Local times must follow the system's zone, not a TZ left in the environment.
  _putenv("TZ=");
  _tzset();
  std::string page = source;
  RemoveLineBreaks(page);

  CTime ebayTime;
  int daylight = 0;
  bool read = ReadPublicPage(page, &ebayTime);
  if (read) daylight = 1;
  const int64_t localMs = NowMs();
  const CTime local(localMs / 1000);
  int ebayResult = ReadEbayPage(page, &ebayTime, &daylight);
  // A site page that is present but unreadable fails the whole parse even when the public page was
  // read. A missing site page keeps the public page's reading.
  if (ebayResult == kDateNotRead) return kDateNotRead;
  if (ebayResult == 0) read = true;
  if (!read) return kDateNotRead;

  if (!AcquireLock(kLockData)) return kDateNotRead;
  ClockSyncResult& record = SharedClockSyncResult();
  if (!IsTimeSet(record.EbayTime)) record.DifferenceChange = 0;
  // A 400 ms round trip, for example, adds 200 ms.
  const int64_t ebayMs = ebayTime.GetTime() * 1000 + (roundTripMs > 0 ? roundTripMs / 2 : 0);
  if (IsTimeSet(record.EbayTime))
    record.DifferenceChange = RoundToSeconds((record.LocalMs - record.EbayMs) - (localMs - ebayMs));
  ebayTime = CTime(ebayMs / 1000);
  record.PacificDaylight = daylight;
  record.EbayTime = ebayTime;
  record.PassThrough = passThrough;
  record.SyncLocalTime = local;
  record.LocalTime = local;
  record.LocalMs = localMs;
  record.EbayMs = ebayMs;
  // This takes the local date and hour with the site's minute and second, so only whole hours
  // differ. Local 14:05:12 against site 05:05:10 gives 14:05:10, which is 32400 seconds.
  CTime sameMinute(local.GetYear(), local.GetMonth(), local.GetDay(), local.GetHour(), ebayTime.GetMinute(),
                   ebayTime.GetSecond());
  record.ZoneSeconds = static_cast<int32_t>((sameMinute - ebayTime).GetTotalSeconds());
  if (out) *out = record;
  ReleaseLock(kLockData);
  return 0;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("TimePage", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "TimePage", g_now, LinkSource::kDefault,
              "a test seam; empty means the computer's clock");
  TW_HOOK_VAR(census, "TimePage", g_nowMs, LinkSource::kDefault,
              "a test seam; empty means the computer's clock");
});
}  // namespace
