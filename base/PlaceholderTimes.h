// The model's placeholder times and the small time helpers built on CTime.
// The placeholders are local calendar times held as constants, so they can be
// used by any global object's constructor whatever the order in which the
// globals are built; each converts to the CTime of its fields in the current
// time zone. Pure functions; any thread.
#pragma once
#include <cstdint>
#include "framework/Time.h"

struct CLocalTimeConstant {
  int year, month, day, hour, minute, second;
  CTime Get() const { return CTime(year, month, day, hour, minute, second); }
  operator CTime() const { return Get(); }
};

// A time that has not been set.
inline constexpr CLocalTimeConstant TimeNotSet{1972, 6, 21, 15, 0, 0};
// The end time of an auction whose end is not yet known.
inline constexpr CLocalTimeConstant TimeFarFuture{2030, 6, 21, 15, 0, 0};
// The end time of an auction that eBay removed.
inline constexpr CLocalTimeConstant TimeItemRemoved{1991, 7, 12, 4, 0, 0};

// A time counts as set when its local year is 2004 or later (so TimeNotSet,
// TimeItemRemoved and the zero time do not).
bool IsTimeSet(const CTime& time);

CTime CurrentTime();
void StoreCurrentTime(CTime* out);
// The current UTC calendar fields read as a local time.
CTime CurrentUtcTime();
// Now minus time, in whole seconds.
int64_t SecondsSince(const CTime& time);
// SecondsSince / 60, truncated toward zero.
int64_t MinutesSince(const CTime& time);
// A span's seconds / 60 or / 86400, truncated toward zero.
int64_t TotalMinutes(const CTimeSpan& span);
int64_t TotalDays(const CTimeSpan& span);
