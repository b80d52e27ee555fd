// The correction the clock sync sets the computer's clock by.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/executor/SystemClock.h"
#include "auctions/InstanceMessage.h"
#include "tests/support/FakeSiteFlows.h"

namespace {
// Wall-clock fields as UTC seconds.
int64_t Wall(int y, int mo, int d, int h, int mi, int s) {
  return UtcSeconds(y, mo, d, h, mi, s);
}
}  // namespace

TEST(ClockSet, CorrectionKeepsTheUsersHourAndFixesHalfHourZones) {
  struct Case {
    const char* name;
    int64_t localWall;    // what the computer's clock shows
    int localOffset;      // the computer's zone, minutes east of UTC
    int64_t ebayWall;     // eBay's Pacific wall clock
    int pacificDaylight;  // the page's daylight flag
    int64_t expected;     // the wall clock after the correction
  } cases[] = {
      {"the example: local 10:59:50, eBay 07:00:05", Wall(2026, 12, 6, 10, 59, 50), -5 * 60,
       Wall(2026, 12, 6, 7, 0, 5), 0, Wall(2026, 12, 6, 11, 0, 5)},
      {"India, half an hour from whole hours", Wall(2026, 12, 6, 20, 29, 50), 5 * 60 + 30,
       Wall(2026, 12, 6, 7, 0, 5), 0, Wall(2026, 12, 6, 20, 30, 5)},
      {"Berlin before its change to summer time", Wall(2026, 3, 29, 1, 59, 50), 60,
       Wall(2026, 3, 28, 17, 59, 55), 1, Wall(2026, 3, 29, 1, 59, 55)},
      {"Berlin after its change to summer time", Wall(2026, 3, 29, 3, 0, 10), 120,
       Wall(2026, 3, 28, 18, 0, 0), 1, Wall(2026, 3, 29, 3, 0, 0)},
      {"a computer whose zone is an hour off keeps its hour", Wall(2026, 7, 1, 11, 59, 50), -5 * 60,
       Wall(2026, 7, 1, 9, 0, 5), 1, Wall(2026, 7, 1, 12, 0, 5)},
      {"eBay behind the computer", Wall(2026, 7, 1, 12, 0, 20), 0, Wall(2026, 7, 1, 5, 0, 5), 1,
       Wall(2026, 7, 1, 12, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t localUtc = c.localWall - c.localOffset * 60;
    int64_t correction = ClockCorrectionSeconds(c.ebayWall, c.pacificDaylight, localUtc);
    EXPECT_GE(correction, -1800);
    EXPECT_LE(correction, 1800);
    EXPECT_EQ(c.localWall + correction, c.expected);
  }
}

TEST(ClockSet, TimeToSetInTheComputersZone) {
  TIME_ZONE_INFORMATION zone = {};
  ::GetTimeZoneInformation(&zone);
  if (zone.Bias % 60 != 0) GTEST_SKIP() << "the computer's zone is not whole hours";
  // The example as the clock sync sees it: the same day and hour, eBay's
  // minutes and seconds.
  CTime set = ClockTimeToSet(CTime(2026, 12, 6, 10, 59, 50), CTime(2026, 12, 6, 7, 0, 5), 0);
  EXPECT_EQ(set.GetTime(), CTime(2026, 12, 6, 11, 0, 5).GetTime());
  set = ClockTimeToSet(CTime(2026, 12, 6, 10, 0, 10), CTime(2026, 12, 6, 6, 59, 58), 0);
  EXPECT_EQ(set.GetTime(), CTime(2026, 12, 6, 9, 59, 58).GetTime());
}

namespace {
std::vector<SYSTEMTIME> g_sets;
BOOL g_answer = TRUE;
BOOL RecordSet(const SYSTEMTIME* time) {
  g_sets.push_back(*time);
  return g_answer;
}
}  // namespace

TEST(ClockSet, ElevatedStartSetsOnlyFromARecordThatReads) {
  const int64_t ebay = CTime(2026, 12, 6, 7, 0, 5).GetTime();
  struct Case {
    const char* name;
    int kind;
    int64_t ebayTime;
    int offset;
    BOOL answer;
    int exitCode;
    size_t sets;
  } cases[] = {
      {"a clock record", 3, ebay, 3 * 3600 + 59 * 60 + 45, TRUE, 0, 1},
      {"the set call fails", 3, ebay, 3600, FALSE, 1, 1},
      {"not a clock record", 1, ebay, 3600, TRUE, 2, 0},
      {"no eBay time", 3, 0, 3600, TRUE, 2, 0},
      {"an eBay time before any sync could be", 3, CTime(1999, 1, 1, 0, 0, 0).GetTime(), 0, TRUE, 2, 0},
      {"an offset of days", 3, ebay, 3 * 86400, TRUE, 2, 0},
  };
  SetLocalTimeSetter(&RecordSet);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_sets.clear();
    g_answer = c.answer;
    InstanceMessage record;
    record.Kind = c.kind;
    record.EbayTime = static_cast<int32_t>(c.ebayTime);
    record.LocalTime = c.offset;
    EXPECT_EQ(RunClockSetStart(record), c.exitCode);
    ASSERT_EQ(g_sets.size(), c.sets);
    if (c.sets) {
      // The clock is corrected within the hour: never more than 30 minutes.
      int64_t moved = (CTime(g_sets[0]) - CTime::GetCurrentTime()).GetTotalSeconds();
      EXPECT_LE(std::llabs(moved), 1800 + 2);
    }
  }
  SetLocalTimeSetter(nullptr);
}

// What the elevated copy hands back: eBay's time at the set and the offset
// the computer's clock keeps from then on (hours of time zone included),
// which differs from the sync's offset by the correction alone.
TEST(ClockSet, ElevatedStartHandsBackTheSynchronisationAfterTheSet) {
  struct Case {
    const char* name;
    int offset;  // the sync's local minus eBay time
  } cases[] = {
      {"a few seconds", -7},
      {"nine hours and a bit", 9 * 3600 + 17 * 60 + 12},
      {"eight hours behind", -8 * 3600 + 95},
      {"exactly in step", 0},
  };
  SetLocalTimeSetter(&RecordSet);
  g_answer = TRUE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_sets.clear();
    const int64_t now = CTime::GetCurrentTime().GetTime();
    InstanceMessage record;
    record.Kind = 3;
    record.EbayTime = static_cast<int32_t>(now - 20 - c.offset);  // synchronised 20 s ago
    record.LocalTime = c.offset;
    InstanceMessage handBack = record;
    ASSERT_EQ(RunClockSetStart(record, &handBack), 0);
    ASSERT_EQ(g_sets.size(), 1u);
    // eBay's time has moved on by the 20 s since the sync.
    EXPECT_NEAR(static_cast<double>(handBack.EbayTime), static_cast<double>(record.EbayTime + 20), 2.0);
    // The clock set reads eBay's time plus the offset handed back.
    const int64_t set = CTime(g_sets[0]).GetTime();
    EXPECT_EQ(set, static_cast<int64_t>(handBack.EbayTime) + handBack.LocalTime);
    EXPECT_LE(std::llabs(static_cast<long long>(handBack.LocalTime) - c.offset), 1800);
  }
  SetLocalTimeSetter(nullptr);
}
