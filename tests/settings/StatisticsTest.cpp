// Timing statistics: averages, the ring of ten, day slots, the stored form
// and samples from several threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "settings/ProfileStore.h"
#include "settings/Statistics.h"
#include "base/SyncObjects.h"
#include "tests/support/TestPaths.h"

namespace {
class StatisticsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".stat" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    SetProfileFolder(m_folder.Path().c_str());
  }
  void TearDown() override {
    SetProfileFolder(nullptr);
    GetSyncObjects().CloseSyncObjects();
  }
  static std::string Text(const CStatistics& s, int type) {
    char out[128];
    return s.Format(type, out, sizeof(out));
  }
  // A local moment on a given day of 2025 (day 0 is 1 January).
  static CTime Day(int dayOfYear) { return CTime(2025, 1, 1, 12, 0, 0) + CTimeSpan(dayOfYear, 0, 0, 0); }
  // The same in 2026 (neither is a leap year, so the days match).
  static CTime NextYearDay(int dayOfYear) {
    return CTime(2026, 1, 1, 12, 0, 0) + CTimeSpan(dayOfYear, 0, 0, 0);
  }
  // Makes the stored statistics look last written at a moment.
  void StampStoredFile(const CTime& at) {
    HANDLE file = ::CreateFileA(m_folder.File("Statistics.ini").c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ULARGE_INTEGER value;
    value.QuadPart = (static_cast<uint64_t>(at.GetTime()) + 11644473600ULL) * 10000000ULL;
    FILETIME written = {value.LowPart, value.HighPart};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &written));
    ::CloseHandle(file);
  }
  TempFolder m_folder;
};
}  // namespace

TEST_F(StatisticsTest, NewObjectFormatsEverythingEmpty) {
  CStatistics s;
  for (int type : {701, 702, 703, 712, 713, 740, 741, 705, 0}) EXPECT_EQ(Text(s, type), "") << type;
}

TEST_F(StatisticsTest, AverageOfTwoBidSamples) {
  CStatistics s;
  s.AddSample(713, 1000, 1, 0);
  s.AddSample(713, 3000, 1, 0);
  EXPECT_EQ(Text(s, 713), "2.00 sec. per last 2 time(s)");
  EXPECT_EQ(Text(s, 712), "");
  EXPECT_EQ(s.GetRequestCount(713), 2);
}

TEST_F(StatisticsTest, TextsPerType) {
  CStatistics s;
  s.AddSample(702, 1500, 1, 0);
  s.AddSample(703, 500, 1, 0);  // same ring as 702
  s.AddSample(712, 2340, 1, 0);
  s.AddSample(701, 250, 1, -3);
  s.AddSample(713, 0, 1, 0);  // zero samples do not count in the average
  s.AddSample(713, 1234, 1, 0);
  struct Case {
    int type;
    const char* text;
  } cases[] = {
      {702, "1.00 sec. per last 2 time(s)"}, {703, "1.00 sec. per last 2 time(s)"},
      {712, "2.34 sec. per last 1 time(s)"}, {701, "0.25 sec. per last 1 time(s) - -3s difference."},
      {713, "1.23 sec. per last 1 time(s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(s, c.type), c.text) << c.type;
  s.AddSample(701, 750, 1, 0);  // no difference: no suffix
  EXPECT_EQ(Text(s, 701), "0.50 sec. per last 2 time(s)");
}

TEST_F(StatisticsTest, OutputIsBounded) {
  CStatistics s;
  s.AddSample(713, 1000, 1, 0);
  char out[8];
  s.Format(713, out, sizeof(out));
  EXPECT_STREQ(out, "1.00 se");
}

TEST_F(StatisticsTest, EleventhSampleOverwritesTheFirst) {
  CStatistics s;
  for (int i = 1; i <= 11; ++i) s.AddSample(712, i * 1000, 1, 0);
  EXPECT_EQ(s.GetRequestCount(712), 11);
  // Samples 2..11 seconds remain: the first has been overwritten.
  EXPECT_EQ(Text(s, 712), "6.50 sec. per last 10 time(s)");
}

TEST_F(StatisticsTest, SaveAndLoadContinueTheRing) {
  CStatistics s;
  for (int i = 1; i <= 11; ++i) s.AddSampleAt(713, i * 1000, 1, 0, Day(40));
  ASSERT_EQ(s.Save(), 1);
  std::string ini = ReadWholeFile(m_folder.File("Statistics.ini"));
  EXPECT_NE(ini.find("BidTime=1\r\n"), std::string::npos);
  EXPECT_NE(ini.find("BidTime0=11000\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DayBidTime=0\r\n"), std::string::npos);
  EXPECT_NE(ini.find("CurrTime0=40\r\n"), std::string::npos);
  EXPECT_NE(ini.find("DayBidTime0=11\r\n"), std::string::npos);

  StampStoredFile(Day(40) + CTimeSpan(0, 6, 0, 0));  // saved that evening

  CStatistics loaded;
  ASSERT_EQ(loaded.Load(), 1);
  EXPECT_EQ(Text(loaded, 713), "6.50 sec. per last 10 time(s)");
  EXPECT_EQ(loaded.GetRequestCount(713), 0);  // counts are per run
  EXPECT_EQ(loaded.GetDayCount(0, CStatistics::DayBid), 11);
  // The next sample goes to the stored position 1 (overwriting 2 seconds).
  loaded.AddSampleAt(713, 22000, 1, 0, Day(40));
  EXPECT_EQ(Text(loaded, 713), "8.50 sec. per last 10 time(s)");
  EXPECT_EQ(loaded.GetDayCount(0, CStatistics::DayBid), 12);
}

TEST_F(StatisticsTest, DamagedStoredPositionStartsAtZero) {
  ASSERT_EQ(WriteProfileIntEx("Statistics", "BidTime", 57), 1);
  ASSERT_EQ(WriteProfileIntEx("Statistics", "BidTime0", 4000), 1);
  CStatistics s;
  ASSERT_EQ(s.Load(), 1);
  s.AddSample(713, 2000, 1, 0);  // overwrites slot 0
  EXPECT_EQ(Text(s, 713), "2.00 sec. per last 1 time(s)");
}

TEST_F(StatisticsTest, OtherTypesRecordNothing) {
  CStatistics s;
  s.AddSampleAt(705, 1000, 1, 7, Day(3));
  s.AddSampleAt(740, 1000, 1, 0, Day(3));
  for (int type : {701, 702, 712, 713, 740, 741}) {
    EXPECT_EQ(Text(s, type), "") << type;
    EXPECT_EQ(s.GetRequestCount(type), 0) << type;
  }
  EXPECT_EQ(s.GetClockDifference(), 0);
  for (int slot = 0; slot < CStatistics::kDaySlots; ++slot)
    for (int c = 0; c < CStatistics::DayCounterCount; ++c)
      EXPECT_EQ(s.GetDayCount(slot, (CStatistics::DayCounter)c), 0);
}

TEST_F(StatisticsTest, DaySlotsCountPerDayAndReuseTheOldest) {
  CStatistics s;
  s.AddSampleAt(702, 100, 1, 0, Day(10));
  s.AddSampleAt(712, 100, 1, 0, Day(10));
  s.AddSampleAt(702, 100, 1, 0, Day(11));
  EXPECT_EQ(s.GetSlotDay(0), 10);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayRefresh), 1);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DaySignIn), 1);
  EXPECT_EQ(s.GetSlotDay(1), 11);
  EXPECT_EQ(s.GetDayCount(1, CStatistics::DayRefresh), 1);
  for (int d = 12; d <= 19; ++d) s.AddSampleAt(713, 100, 1, 0, Day(d));  // fills the ten slots
  s.AddSampleAt(701, 100, 1, 0, Day(20));                                // takes day 10's slot
  EXPECT_EQ(s.GetSlotDay(0), 20);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayRefresh), 0);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayClockSync), 1);
  EXPECT_EQ(s.GetSlotDay(1), 11);
}

TEST_F(StatisticsTest, OldestDayAcrossTheTurnOfTheYear) {
  CStatistics s;
  for (int d = 355; d <= 364; ++d)
    s.AddSampleAt(713, 100, 1, 0, CTime(2025, 1, 1, 12, 0, 0) + CTimeSpan(d, 0, 0, 0));
  // 2 January of the next year: day 1. The oldest is day 355 in slot 0.
  s.AddSampleAt(713, 100, 1, 0, CTime(2026, 1, 2, 12, 0, 0));
  EXPECT_EQ(s.GetSlotDay(0), 1);
  EXPECT_EQ(s.GetSlotDay(1), 356);
}

TEST_F(StatisticsTest, SameDayOfYearAYearLaterStartsAfresh) {
  CStatistics s;
  s.AddSampleAt(713, 100, 1, 0, Day(40));
  s.AddSampleAt(713, 100, 1, 0, Day(40));
  s.AddSampleAt(702, 100, 1, 0, Day(41));
  s.AddSampleAt(713, 100, 1, 0, NextYearDay(40));
  // Last year's slot of day 40 is taken over and cleared, not added to.
  EXPECT_EQ(s.GetSlotDay(0), 40);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayBid), 1);
  EXPECT_EQ(s.GetSlotDay(1), 41);
  EXPECT_EQ(s.GetDayCount(1, CStatistics::DayRefresh), 1);
  for (int slot = 2; slot < CStatistics::kDaySlots; ++slot)
    EXPECT_EQ(s.GetDayCount(slot, CStatistics::DayBid), 0);
  s.AddSampleAt(713, 100, 1, 0, NextYearDay(40));
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayBid), 2);
}

TEST_F(StatisticsTest, StoredSlotsAreDatedByTheLastSave) {
  struct Case {
    CTime countedAt, savedAt, sampleAt;
    int expectedCount;  // slot 0's bids after one more sample
  } cases[] = {
      {Day(40), Day(40) + CTimeSpan(0, 6, 0, 0), Day(40), 3},          // the same day: goes on counting
      {Day(40), Day(40) + CTimeSpan(0, 6, 0, 0), NextYearDay(40), 1},  // a year later: starts afresh
      {Day(40), Day(45), NextYearDay(40), 1},
      {Day(40), NextYearDay(10), NextYearDay(40), 1},  // day 40 is after 11 January: last year's
      {NextYearDay(40), NextYearDay(50), NextYearDay(40), 3},
      {Day(364), NextYearDay(0), NextYearDay(364), 1},  // 31 December across the turn of the year
      // 31 December of a leap year (day 365) is not taken for 1 January of a
      // later year: the sample goes to a slot of its own.
      {CTime(2024, 12, 31, 12, 0, 0), CTime(2026, 1, 1, 8, 0, 0), CTime(2026, 1, 1, 12, 0, 0), 2},
  };
  for (const auto& c : cases) {
    const int day = DayOfYear(c.countedAt);
    CStatistics s;
    s.AddSampleAt(713, 100, 1, 0, c.countedAt);
    s.AddSampleAt(713, 100, 1, 0, c.countedAt);
    ASSERT_EQ(s.Save(), 1);
    StampStoredFile(c.savedAt);
    CStatistics loaded;
    ASSERT_EQ(loaded.Load(), 1);
    loaded.AddSampleAt(713, 100, 1, 0, c.sampleAt);
    EXPECT_EQ(loaded.GetSlotDay(0), day) << c.countedAt.GetTime() << " saved " << c.savedAt.GetTime();
    EXPECT_EQ(loaded.GetDayCount(0, CStatistics::DayBid), c.expectedCount)
        << c.countedAt.GetTime() << " saved " << c.savedAt.GetTime();
  }
}

TEST_F(StatisticsTest, ResetKeepsOrClearsTheDays) {
  CStatistics s;
  s.AddSampleAt(713, 1000, 1, 0, Day(5));
  s.AddSampleAt(701, 1000, 1, 4, Day(5));
  ASSERT_EQ(s.Reset(1, 0), 1);
  EXPECT_EQ(Text(s, 713), "");
  EXPECT_EQ(s.GetRequestCount(713), 0);
  EXPECT_EQ(s.GetClockDifference(), 0);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayBid), 1);
  ASSERT_EQ(s.Reset(1, 1), 1);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayBid), 0);
}

TEST_F(StatisticsTest, SamplesFromSeveralThreadsAllCount) {
  CStatistics s;
  const int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) s.AddSampleAt(702, 1000, 1, 0, Day(7));
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(s.GetRequestCount(702), kThreads * kEach);
  EXPECT_EQ(s.GetDayCount(0, CStatistics::DayRefresh), kThreads * kEach);
}

TEST(StatisticsWithoutLocks, NothingIsRecordedWithoutLockThree) {
  // Before the locks exist a locked sample is dropped rather than raced.
  GetSyncObjects().CloseSyncObjects();
  CStatistics s;
  s.AddSample(713, 1000, 1, 0);
  EXPECT_EQ(s.GetRequestCount(713), 0);
  s.AddSample(713, 1000, 0, 0);  // the caller says it holds the lock
  EXPECT_EQ(s.GetRequestCount(713), 1);
}

TEST(DayOfYear, LocalDayZeroBased) {
  EXPECT_EQ(DayOfYear(CTime(2025, 1, 1, 0, 30, 0)), 0);
  EXPECT_EQ(DayOfYear(CTime(2025, 12, 31, 23, 0, 0)), 364);
  EXPECT_EQ(DayOfYear(CTime(2024, 12, 31, 23, 0, 0)), 365);
}
