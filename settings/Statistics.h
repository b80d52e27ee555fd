// CStatistics: how long the main request types took the last ten times, and
// how many of them ran per day, for the statistics dialog and the bug report.
// One global object (GetStatistics). Workers and the bid thread add samples;
// the settings load and save it through the INI store (section "Statistics");
// the dialogs read and reset it. Lock #3 (kLockAlerts) guards the fields:
// AddSample and Reset take it when asked to, Save and Format take it
// themselves; a caller that holds it may pass lock 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/RequestCodes.h"
#include "framework/Object.h"
#include "framework/Time.h"

// The housekeeping pass's own statistics slots, beside the request types
// of base/RequestCodes.h that have statistics.
enum : int {
  kStatEventCycle = 740,
  kStatEventCycleAuctions = 741,
};

class CStatistics : public CObject {
public:
  static constexpr int kRingSize = 10;
  static constexpr int kDaySlots = 10;
  enum Ring {
    RefreshRing,
    SignInRing,
    BidRing,
    ClockSyncRing,
    EventCycleRing,
    EventCycleAuctionsRing,
    RingCount
  };
  enum DayCounter { DayRefresh, DaySignIn, DayBid, DayClockSync, DayCounterCount };

  CStatistics() { Clear(true); }

  // Records one finished request of type 701 (with the clock difference in
  // seconds), 702/703, 712 or 713; other types record nothing. With lock set
  // lock #3 is taken, and nothing is recorded when it cannot be had.
  void AddSample(int type, int64_t durationMs, int lock, int clockDifference);
  // The same with the moment that picks today's day slot.
  void AddSampleAt(int type, int64_t durationMs, int lock, int clockDifference, const CTime& now);

  // Clears the rings, positions, counts and the clock difference; with
  // alsoDays the day slots and day counters too. Returns 0 when lock was set
  // and lock #3 could not be had (nothing cleared).
  int Reset(int lock, int alsoDays);

  // "%.2f sec. per last %d time(s)" over the non-zero samples of the type's
  // ring, with " - %ds difference." after it for 701 when the last clock
  // difference is not 0; empty when there is no sample or no such ring.
  // Bounded by size and terminated. Returns the output.
  char* Format(int type, char* out, size_t size) const;

  // Samples recorded in this run for a type (0 for other types).
  int GetRequestCount(int type) const;
  // The counter of a day slot (0 to 9) and the slot's day of the year.
  int GetDayCount(int slot, DayCounter counter) const;
  int GetSlotDay(int slot) const;
  int GetClockDifference() const { return m_clockDifference; }

  // Reads the stored statistics; positions out of range start at 0. A day
  // slot is taken to be of the last such day of the year on or before the
  // file's last write. Returns 1.
  int Load();
  // Writes them under section "Statistics". Returns 1 when every value was
  // written, 0 when lock #3 could not be had or a write failed.
  int Save() const;

private:
  static int RingOf(int type);
  static int DayCounterOf(int type);
  void Clear(bool alsoDays);
  int TodaySlot(const CTime& now);
  void DateLoadedSlots(const CTime& savedAt);

  int32_t m_samples[RingCount][kRingSize];
  int32_t m_positions[RingCount];
  int32_t m_counts[RingCount];
  int32_t m_clockDifference;
  int32_t m_slotDays[kDaySlots];
  // The full local date of each slot as a day count (LocalDayNumber), kept
  // only in memory: the stored form has the day of the year alone.
  int32_t m_slotDates[kDaySlots];
  int32_t m_dayCounts[DayCounterCount][kDaySlots];
};

// The program's statistics.
CStatistics& GetStatistics();

// The text of GetStatistics().Format.
char* FormatStatistics(int type, char* out, size_t size);

// The local day of the year of a time, 0 to 365.
int DayOfYear(const CTime& time);
// The local date of a time as a count of days, one more each day.
int LocalDayNumber(const CTime& time);
