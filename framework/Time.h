// CTime and CTimeSpan: a moment as 64-bit seconds since 1 January 1970 UTC and
// a signed length of time in seconds. Calendar fields are read and built in
// the computer's local time zone. Plain values: any thread may use them.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include "framework/Win.h"

class CTimeSpan {
public:
  constexpr CTimeSpan() = default;
  constexpr explicit CTimeSpan(int64_t seconds) : m_span(seconds) {}
  constexpr CTimeSpan(int64_t days, int hours, int minutes, int seconds)
      : m_span(((days * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  constexpr int64_t GetTimeSpan() const { return m_span; }
  constexpr int64_t GetTotalSeconds() const { return m_span; }
  constexpr int64_t GetTotalMinutes() const { return m_span / 60; }
  constexpr int64_t GetTotalHours() const { return m_span / 3600; }
  constexpr int64_t GetDays() const { return m_span / 86400; }
  // The parts below a day, each truncated toward zero like the totals.
  constexpr int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
  constexpr int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
  constexpr int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60); }

  // %D days, %H hours, %M minutes, %S seconds (two digits each but %D), %% a
  // percent sign; any other character is copied.
  std::string Format(const char* pattern) const;

  constexpr CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_span + o.m_span); }
  constexpr CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_span - o.m_span); }
  constexpr CTimeSpan operator-() const { return CTimeSpan(-m_span); }
  CTimeSpan& operator+=(CTimeSpan o) {
    m_span += o.m_span;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan o) {
    m_span -= o.m_span;
    return *this;
  }
  constexpr auto operator<=>(const CTimeSpan&) const = default;

private:
  int64_t m_span = 0;
};

class CTime {
public:
  constexpr CTime() = default;
  constexpr explicit CTime(int64_t secondsSince1970) : m_time(secondsSince1970) {}
  // From local calendar fields (month 1-12, day 1-31); dst -1 lets the system
  // decide whether daylight saving applies. Fields out of range are carried
  // over as mktime does; a moment that cannot be represented gives -1.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  // From local calendar fields in a SYSTEMTIME (milliseconds dropped).
  explicit CTime(const SYSTEMTIME& local, int dst = -1);

  static CTime GetCurrentTime();
  // The system time in milliseconds since 1970 (GetCurrentTime is this
  // divided by 1000).
  static int64_t GetCurrentTimeMs();

  constexpr int64_t GetTime() const { return m_time; }

  // The calendar fields in local time (or UTC); false for a time the C
  // runtime cannot break down (negative values).
  bool GetLocalTm(struct tm* out) const;
  bool GetGmtTm(struct tm* out) const;
  bool GetAsSystemTime(SYSTEMTIME* out) const;

  // Local calendar fields; 0 for a time that cannot be broken down.
  int GetYear() const;
  int GetMonth() const;  // 1-12
  int GetDay() const;    // 1-31
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 Sunday .. 7 Saturday

  // strftime patterns in local time (FormatGmt: UTC); empty for a time that
  // cannot be broken down and for a pattern with an unknown conversion.
  std::string Format(const char* pattern) const;
  std::string FormatGmt(const char* pattern) const;

  constexpr CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  constexpr CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  constexpr CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
  CTime& operator+=(CTimeSpan s) {
    m_time += s.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan s) {
    m_time -= s.GetTimeSpan();
    return *this;
  }
  constexpr auto operator<=>(const CTime&) const = default;

private:
  int64_t m_time = 0;
};
