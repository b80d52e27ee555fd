#include "settings/Statistics.h"

#include <cstdint>
#include <cstring>

#include "base/PlaceholderTimes.h"
#include "settings/ProfileStore.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"

namespace {

const char kSection[] = "Statistics";
const char* const kRingNames[CStatistics::RingCount] = {
    "RefreshTime", "SignInTime", "BidTime", "SynhroTime", "EventCycle", "EventCycleAuctions",
};
const char kSlotDayName[] = "CurrTime";
const char* const kDayCounterNames[CStatistics::DayCounterCount] = {
    "DayRefreshCount",
    "DaySignInCount",
    "DayBidTime",
    "DaySynhoTime",
};
const int kDaysInYear = 366;

// Holds lock #3 for a scope when asked to; ok() tells whether work may go on.
class AlertsLock {
public:
  explicit AlertsLock(int take) : m_held(take && AcquireLock(kLockAlerts) == 1), m_ok(!take || m_held) {}
  ~AlertsLock() {
    if (m_held) ReleaseLock(kLockAlerts);
  }
  AlertsLock(const AlertsLock&) = delete;
  AlertsLock& operator=(const AlertsLock&) = delete;
  bool ok() const { return m_ok; }

private:
  bool m_held;
  bool m_ok;
};

}  // namespace

int DayOfYear(const CTime& time) {
  struct tm fields = {};
  return time.GetLocalTm(&fields) ? fields.tm_yday : 0;
}

namespace {

// Days from 1 January of year 1 to 1 January of a year.
int DaysBeforeYear(int year) {
  const int y = year - 1;
  return 365 * y + y / 4 - y / 100 + y / 400;
}

CTime FileTimeToTime(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return CTime(static_cast<int64_t>(value.QuadPart / 10000000ULL) - 11644473600LL);
}

// When the stored statistics were last written; now when there is no file.
CTime StoredAt() {
  char path[MAX_PATH];
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetProfileFileName(kSection, path, sizeof(path)) &&
      ::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
    return FileTimeToTime(data.ftLastWriteTime);
  return CurrentTime();
}

}  // namespace

int LocalDayNumber(const CTime& time) {
  struct tm fields = {};
  if (!time.GetLocalTm(&fields)) return 0;
  return DaysBeforeYear(fields.tm_year + 1900) + fields.tm_yday;
}

int CStatistics::RingOf(int type) {
  switch (type) {
    case kRequestClockSync: return ClockSyncRing;
    case kRequestRefresh:
    case kRequestRefreshNew: return RefreshRing;
    case kRequestSignIn: return SignInRing;
    case kRequestBid: return BidRing;
    case kStatEventCycle: return EventCycleRing;
    case kStatEventCycleAuctions: return EventCycleAuctionsRing;
    default: return -1;
  }
}

int CStatistics::DayCounterOf(int type) {
  switch (type) {
    case kRequestClockSync: return DayClockSync;
    case kRequestRefresh:
    case kRequestRefreshNew: return DayRefresh;
    case kRequestSignIn: return DaySignIn;
    case kRequestBid: return DayBid;
    default: return -1;
  }
}

void CStatistics::Clear(bool alsoDays) {
  std::memset(m_samples, 0, sizeof(m_samples));
  std::memset(m_positions, 0, sizeof(m_positions));
  std::memset(m_counts, 0, sizeof(m_counts));
  m_clockDifference = 0;
  if (alsoDays) {
    std::memset(m_slotDays, 0, sizeof(m_slotDays));
    std::memset(m_slotDates, 0, sizeof(m_slotDates));
    std::memset(m_dayCounts, 0, sizeof(m_dayCounts));
  }
}

int CStatistics::Reset(int lock, int alsoDays) {
  AlertsLock hold(lock);
  if (!hold.ok()) return 0;
  Clear(alsoDays != 0);
  return 1;
}

// Today's slot is the one whose full date is today: the day of the year
// alone would add today's requests to a slot left from the same day a year
// or more ago. Else a slot of today's day of the year from another year,
// cleared, so that the stored form never holds one day of the year twice;
// else a slot that has never counted anything; else the slot of the day
// longest ago (a date after today, left by a clock set back, counts as
// longest ago), cleared for today.
int CStatistics::TodaySlot(const CTime& now) {
  const int today = DayOfYear(now), date = LocalDayNumber(now);
  for (int s = 0; s < kDaySlots; ++s)
    if (m_slotDates[s] == date) return s;
  int pick = -1;
  for (int s = 0; s < kDaySlots && pick < 0; ++s)
    if (m_slotDays[s] == today) pick = s;
  for (int s = 0; s < kDaySlots && pick < 0; ++s) {
    bool unused = true;
    for (int c = 0; c < DayCounterCount; ++c) unused = unused && m_dayCounts[c][s] == 0;
    if (unused) pick = s;
  }
  if (pick < 0) {
    int64_t oldest = -1;
    for (int s = 0; s < kDaySlots; ++s) {
      int64_t age = m_slotDates[s] > date ? INT64_MAX : (int64_t)date - m_slotDates[s];
      if (age > oldest) {
        oldest = age;
        pick = s;
      }
    }
  }
  for (int c = 0; c < DayCounterCount; ++c) m_dayCounts[c][pick] = 0;
  m_slotDays[pick] = today;
  m_slotDates[pick] = date;
  return pick;
}

// The stored form keeps only the day of the year of each slot (and must stay
// readable as it is), so the year comes from the file's last write: every
// slot was written on or before it, and a slot is of the last such day of the
// year up to that moment. A slot left from the same day a year ago then ends
// up a year old instead of passing for today.
void CStatistics::DateLoadedSlots(const CTime& savedAt) {
  struct tm fields = {};
  if (!savedAt.GetLocalTm(&fields)) return;
  const int year = fields.tm_year + 1900;
  for (int s = 0; s < kDaySlots; ++s) {
    int slotYear = m_slotDays[s] <= fields.tm_yday ? year : year - 1;
    // Day 365 is 31 December of a leap year only.
    while (m_slotDays[s] >= DaysBeforeYear(slotYear + 1) - DaysBeforeYear(slotYear)) --slotYear;
    m_slotDates[s] = DaysBeforeYear(slotYear) + m_slotDays[s];
  }
}

void CStatistics::AddSample(int type, int64_t durationMs, int lock, int clockDifference) {
  AddSampleAt(type, durationMs, lock, clockDifference, CurrentTime());
}

void CStatistics::AddSampleAt(int type, int64_t durationMs, int lock, int clockDifference, const CTime& now) {
  const int ring = RingOf(type), counter = DayCounterOf(type);
  if (ring < 0 || counter < 0) return;
  AlertsLock hold(lock);
  if (!hold.ok()) return;
  if (type == kRequestClockSync) m_clockDifference = clockDifference;
  if (durationMs < 0) durationMs = 0;
  if (durationMs > INT32_MAX) durationMs = INT32_MAX;
  int& position = m_positions[ring];
  m_samples[ring][position] = (int32_t)durationMs;
  position = (position + 1) % kRingSize;
  ++m_counts[ring];
  ++m_dayCounts[counter][TodaySlot(now)];
}

char* CStatistics::Format(int type, char* out, size_t size) const {
  if (!out || size == 0) return out;
  out[0] = '\0';
  const int ring = RingOf(type);
  if (ring < 0) return out;
  int32_t samples[kRingSize];
  int difference = 0;
  {
    AlertsLock hold(1);
    if (!hold.ok()) return out;
    std::memcpy(samples, m_samples[ring], sizeof(samples));
    difference = m_clockDifference;
  }
  int64_t sum = 0;
  int used = 0;
  for (int32_t s : samples) {
    if (s == 0) continue;
    sum += s;
    ++used;
  }
  if (used == 0) return out;
  char suffix[64] = "";
  if (type == kRequestClockSync && difference != 0)
    SafeFormat(suffix, sizeof(suffix), " - %ds difference.", difference);
  SafeFormat(out, size, "%.2f sec. per last %d time(s)%s", (double)sum / used / 1000.0, used, suffix);
  return out;
}

int CStatistics::GetRequestCount(int type) const {
  const int ring = RingOf(type);
  return ring < 0 ? 0 : m_counts[ring];
}

int CStatistics::GetDayCount(int slot, DayCounter counter) const {
  if (slot < 0 || slot >= kDaySlots || counter < 0 || counter >= DayCounterCount) return 0;
  return m_dayCounts[counter][slot];
}

int CStatistics::GetSlotDay(int slot) const {
  return slot < 0 || slot >= kDaySlots ? 0 : m_slotDays[slot];
}

int CStatistics::Load() {
  CStatistics read;
  for (int r = 0; r < RingCount; ++r) {
    int position = GetProfileIntEx(kSection, kRingNames[r], 0);
    read.m_positions[r] = position >= 0 && position < kRingSize ? position : 0;
    for (int i = 0; i < kRingSize; ++i) {
      int sample = GetProfileIntIdx(kSection, kRingNames[r], i, 0);
      read.m_samples[r][i] = sample > 0 ? sample : 0;
    }
  }
  for (int s = 0; s < kDaySlots; ++s) {
    int day = GetProfileIntIdx(kSection, kSlotDayName, s, 0);
    read.m_slotDays[s] = day >= 0 && day < kDaysInYear ? day : 0;
    for (int c = 0; c < DayCounterCount; ++c) {
      int count = GetProfileIntIdx(kSection, kDayCounterNames[c], s, 0);
      read.m_dayCounts[c][s] = count > 0 ? count : 0;
    }
  }
  read.DateLoadedSlots(StoredAt());
  AlertsLock hold(1);
  if (!hold.ok()) return 0;
  std::memcpy(m_samples, read.m_samples, sizeof(m_samples));
  std::memcpy(m_positions, read.m_positions, sizeof(m_positions));
  std::memcpy(m_slotDays, read.m_slotDays, sizeof(m_slotDays));
  std::memcpy(m_slotDates, read.m_slotDates, sizeof(m_slotDates));
  std::memcpy(m_dayCounts, read.m_dayCounts, sizeof(m_dayCounts));
  return 1;
}

int CStatistics::Save() const {
  // A copy taken under the lock is written without it: the alert queue
  // shares lock #3 and must not wait for the disk.
  CStatistics copy;
  {
    AlertsLock hold(1);
    if (!hold.ok()) return 0;
    std::memcpy(copy.m_samples, m_samples, sizeof(m_samples));
    std::memcpy(copy.m_positions, m_positions, sizeof(m_positions));
    std::memcpy(copy.m_slotDays, m_slotDays, sizeof(m_slotDays));
    std::memcpy(copy.m_dayCounts, m_dayCounts, sizeof(m_dayCounts));
  }
  // Statistics.ini is written once, with every value.
  CProfileWriteBatch batch;
  int ok = 1;
  for (int r = 0; r < RingCount; ++r) {
    ok &= WriteProfileIntEx(kSection, kRingNames[r], copy.m_positions[r]);
    for (int i = 0; i < kRingSize; ++i)
      ok &= WriteProfileIntIdx(kSection, kRingNames[r], i, copy.m_samples[r][i]);
  }
  for (int s = 0; s < kDaySlots; ++s) ok &= WriteProfileIntIdx(kSection, kSlotDayName, s, copy.m_slotDays[s]);
  ok &= WriteProfileIntEx(kSection, kSlotDayName, 0);
  for (int c = 0; c < DayCounterCount; ++c) {
    for (int s = 0; s < kDaySlots; ++s)
      ok &= WriteProfileIntIdx(kSection, kDayCounterNames[c], s, copy.m_dayCounts[c][s]);
    ok &= WriteProfileIntEx(kSection, kDayCounterNames[c], 0);
  }
  ok &= batch.Commit();
  return ok;
}

CStatistics& GetStatistics() {
  static CStatistics statistics;
  return statistics;
}

char* FormatStatistics(int type, char* out, size_t size) {
  return GetStatistics().Format(type, out, size);
}
