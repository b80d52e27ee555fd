// CEbayClock: eBay's clock as the program keeps it. The synchronisation with
// eBay's time page stores the computer's time and eBay's (Pacific) time of
// one moment; from that pair the clock derives eBay's time now, the time at
// the user's site, display times and the time left to an auction's end, and
// decides when the next synchronisation is due. The pair is kept to the
// millisecond (whole seconds plus SyncLocalMs / SyncEbayMs), so eBay's time
// now is as exact as the synchronisation was, not off by up to a second
// from cutting both times to whole seconds.
// One global instance (GetEbayClock). Guarded by lock #1, the data lock: the
// synchronisation writes it under that lock, and callers of every operation
// here take the lock (Lock/Unlock) or already hold it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/Time.h"
#include "base/Lockable.h"

constexpr int kResultTimeLeftUnknown = 214;  // clock not synchronised or time not set
constexpr int kResultAuctionEnded = 215;

class CEbayClock : public CLockable {
public:
  CEbayClock();
  ~CEbayClock() override;
  void Reset() override;

  // Where the clock reads the computer's time now; an empty function brings
  // back the computer's own clock. Tests and the simulated bid pass step it.
  void SetNowSource(std::function<CTime()> now);
  // The same to the millisecond (milliseconds since 1970); it takes the
  // place of a whole-second source.
  void SetNowSourceMs(std::function<int64_t()> nowMs);
  bool HasNowSource() const { return static_cast<bool>(m_now); }
  bool HasNowSourceMs() const { return static_cast<bool>(m_nowMs); }
  CTime Now() const;
  int64_t NowMs() const;

  // Synchronised once SyncEbayTime is set.
  bool IsSynchronised() const;

  // eBay's time now; SyncEbayTime itself (not set) before the first sync.
  CTime& GetEbayTime(CTime& result) const;
  // eBay's time now in milliseconds since 1970; SyncEbayTime's before the
  // first sync. GetEbayTime is this cut to whole seconds.
  int64_t GetEbayTimeMs() const;
  // Milliseconds until eBay's clock next turns to a new second (1 to 1000);
  // 1000 before the first sync.
  int MsToNextEbaySecond() const;
  // Sets the synchronisation pair from two millisecond times.
  void SetSyncTimes(int64_t localMs, int64_t ebayMs);
  void EbayNow(CTime& result) const { GetEbayTime(result); }
  // The time now at the user's site ("GMTOffset", the site's daylight saving).
  CTime& GetSiteTime(CTime& result) const;
  // An eBay time moved into the zone the user's dates are shown in.
  CTime& ToDisplayTime(CTime& result, const CTime& time) const;
  // Seconds from eBay now to `time`; 0 (seconds 0) before the first sync, else 1.
  int GetTimeLeftSeconds(const CTime& time, long long* seconds) const;
  // 214 when the clock is not synchronised or `time` is not set; 215 when the
  // time lies a minute or more in the past; else 0. Sets the seconds left.
  int GetTimeLeft(const CTime& time, long long* seconds) const;
  // "Item Removed", "Item Ended" (when asked), the time-left text or empty.
  char* GetTimeLeftText(char* buffer, int size, const CTime& endTime, int endedText, int shortForm) const;
  // Whether a new synchronisation is due, given the seconds to the nearest
  // bid: every "SynhronizeeBayClockHours" hours, every 10 minutes once a bid
  // is 5 minutes or closer. A yes is remembered in LastResyncCheck.
  bool ShouldResync(long long secondsToNextBid);
  // A UK site time as eBay (US) time.
  CTime& UkTimeToEbayTime(CTime& result, const CTime& time) const;
  // "eBayUS:...\teBay:...\tCurrTime:...\r\n" for the event log.
  std::string& FormatClockTimes(std::string& result) const;

  CTime SyncLocalTime;      // the computer's time at the last synchronisation
  CTime SyncEbayTime;       // eBay's time at that moment; not set until then
  int SyncFlag = 0;         // the synchronisation's own mark
  CTime LastResyncCheck;    // when ShouldResync last said yes
  int TimeDifference = 0;   // seconds of difference found by the synchronisation
  int PacificDaylight = 0;  // non-zero while Pacific time keeps daylight saving
  int LastDifference = 0;
  int ClockWasSet = 0;  // the computer's clock was set at the last synchronisation
  int RoundTripMs = 0;  // the last synchronisation's exchange, sent to answered, in ms
  int SyncLocalMs = 0;  // milliseconds past SyncLocalTime's second (0-999)
  int SyncEbayMs = 0;   // milliseconds past SyncEbayTime's second (0-999)

private:
  int PacificHours() const { return PacificDaylight ? 7 : 8; }
  std::function<CTime()> m_now;
  std::function<int64_t()> m_nowMs;
};

// The program's one eBay clock.
CEbayClock& GetEbayClock();
