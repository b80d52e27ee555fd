// The checks of a received hand-over record, as a table of payloads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/program/HandOver.h"
#include "auctions/InstanceMessage.h"
#include "site/EbayClock.h"
#include "base/SyncObjects.h"
#include "framework/Time.h"

namespace {
// A fixed "now" for CheckHandOver and the clock-refusal rule, so the age checks on a record's eBay
// time give the same answer on every run.
constexpr int64_t kNow = 1700000000;

// One row per payload: the COPYDATASTRUCT's dwData and cbData, the record fields to write, and the
// use CheckHandOver must return.
struct Payload {
  const char* name;
  uintptr_t dwData;
  DWORD cbData;
  int kind;
  // False fills the whole Address with 'A' and leaves it without a terminating zero, which must be
  // refused.
  bool terminated;
  int count;
  int ebayTime;
  // The record's offset of the local clock from eBay time, in seconds; the clock rows show one day
  // either way taken and two days refused.
  int localTime;
  HandOverUse use;
};

// The clock rows are kind 3: an eBay time two days before kNow, or zero, is refused whatever the
// offset.
const Payload kPayloads[] = {
    {"good_add", 2088, 2088, 1, true, 0, 0, 0, HandOverUse::AddAuctions},
    {"good_second_form", 2088, 2088, 2, true, 5, 0, 0, HandOverUse::AddAuctions},
    {"kind_zero", 2088, 2088, 0, true, 0, 0, 0, HandOverUse::AddAuctions},
    {"size_2087", 2088, 2087, 1, true, 0, 0, 0, HandOverUse::Ignored},
    {"dwData_0", 0, 2088, 1, true, 0, 0, 0, HandOverUse::Ignored},
    {"kind_7", 2088, 2088, 7, true, 0, 0, 0, HandOverUse::Ignored},
    {"kind_negative", 2088, 2088, -1, true, 0, 0, 0, HandOverUse::Ignored},
    {"no_terminator", 2088, 2088, 1, false, 0, 0, 0, HandOverUse::Ignored},
    {"negative_count", 2088, 2088, 1, true, -1, 0, 0, HandOverUse::Ignored},
    {"clock_good", 2088, 2088, 3, true, 0, kNow - 100, -3600, HandOverUse::SetClock},
    {"clock_offset_one_day", 2088, 2088, 3, true, 0, kNow, 86400, HandOverUse::SetClock},
    {"clock_offset_two_days", 2088, 2088, 3, true, 0, kNow, 2 * 86400, HandOverUse::Ignored},
    {"clock_offset_minus_two_days", 2088, 2088, 3, true, 0, kNow, -2 * 86400, HandOverUse::Ignored},
    {"clock_time_two_days_old", 2088, 2088, 3, true, 0, kNow - 2 * 86400, 10, HandOverUse::Ignored},
    {"clock_time_zero", 2088, 2088, 3, true, 0, 0, 10, HandOverUse::Ignored},
};

// A buffer one byte larger than the record, so a short descriptor still
// points at readable memory.
struct Wire {
  InstanceMessage record;
  char spare[8];
};
}  // namespace

class HandOverTable : public testing::TestWithParam<Payload> {};

TEST_P(HandOverTable, UsesOrIgnores) {
  const Payload& p = GetParam();
  Wire wire;
  // Zeroing the whole buffer leaves every field a row does not set at zero, spare bytes included.
  std::memset(static_cast<void*>(&wire), 0, sizeof(wire));
  if (p.terminated)
    wire.record.SetAddress("123456789012");
  else
    std::memset(wire.record.Address, 'A', sizeof(wire.record.Address));
  wire.record.Kind = p.kind;
  wire.record.Count = p.count;
  wire.record.EbayTime = p.ebayTime;
  wire.record.LocalTime = p.localTime;
  // Set non-zero so the check on out.Group below shows the accepted copy has it cleared to 0.
  wire.record.Group = 77;  // the receiver's to fill
  COPYDATASTRUCT data = {p.dwData, p.cbData, &wire};
  InstanceMessage out;
  // A sentinel: if a refused record were copied into out, Kind would no longer be 99.
  out.Kind = 99;
  const char* why = nullptr;
  EXPECT_EQ(CheckHandOver(data, kNow, &out, &why), p.use);
  if (p.use == HandOverUse::Ignored) {
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(out.Kind, 99) << "a refused record is not copied";
  } else {
    EXPECT_EQ(why, nullptr);
    // An accepted copy is marked as received (Received is 1), whatever the sender wrote.
    EXPECT_EQ(out.Received, 1);
    EXPECT_EQ(out.Group, 0);
    EXPECT_EQ(out.Kind, p.kind);
  }
}

// Naming each instance after its row's name lets a failure be read off the test name.
INSTANTIATE_TEST_SUITE_P(Payloads, HandOverTable, testing::ValuesIn(kPayloads),
                         [](const testing::TestParamInfo<Payload>& info) {
                           return std::string(info.param.name);
                         });

// The event log's words for what a record hands over.
TEST(HandOverText, SaysWhatWasHandedOver) {
  // A 425-character address; the expected text keeps its first 200 characters and adds "...".
  const std::string longAddress = "https://www.ebay.com/sch/" + std::string(400, 'q');
  struct Case {
    int kind;
    std::string address;
    int count;
    int localTime;
    std::string text;
  } cases[] = {
      {1, "220000000101", 0, 0, "add the auction 220000000101"},
      {2, "https://www.ebay.com/itm/220000000102", 0, 0,
       "add the auction https://www.ebay.com/itm/220000000102"},
      {1, "https://www.ebay.com/sch/i.html?_ssn=seller", 5, 0,
       "add at most 5 auctions from https://www.ebay.com/sch/i.html?_ssn=seller"},
      {1, longAddress, 0, 0, "add the auction " + longAddress.substr(0, 200) + "..."},
      {1, "", 0, 0, "nothing to add"},
      {0, "220000000101", 0, 0, "nothing to add"},
      {3, "", 0, -3600, "the clock setting (local clock -3600 s from eBay time)"},
      {3, "", 0, 7200, "the clock setting (local clock +7200 s from eBay time)"},
  };
  // Kind 0 or an empty address gives "nothing to add"; a Count above 0 turns the text into "add at
  // most N auctions from"; kind 3 prints the offset with its sign.
  for (const Case& c : cases) {
    InstanceMessage record;
    record.SetAddress(c.address.c_str());
    record.Kind = c.kind;
    record.Count = c.count;
    record.LocalTime = c.localTime;
    EXPECT_EQ(DescribeHandOver(record), c.text) << c.kind << " " << c.address;
  }
}

TEST(HandOverClock, SetsTheSynchronisationUnderTheDataLock) {
  // A per-process name for the sync objects, so two test processes running at once do not share
  // them.
  GetSyncObjects().CreateSyncObjects((".ho" + std::to_string(::GetCurrentProcessId())).c_str());
  CEbayClock& clock = GetEbayClock();
  clock.Reset();
  InstanceMessage record;
  record.Kind = 3;
  record.EbayTime = static_cast<int32_t>(kNow);
  record.LocalTime = -120;
  // The local sync time is eBay time plus the offset: kNow + (-120) = kNow - 120.
  EXPECT_EQ(ApplyClockHandOver(record), 1);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), kNow);
  EXPECT_EQ(clock.SyncLocalTime.GetTime(), kNow - 120);
  // An offset of 0 is a computer clock in step with eBay's: taken.
  record.LocalTime = 0;
  record.EbayTime = static_cast<int32_t>(kNow + 500);
  EXPECT_EQ(ApplyClockHandOver(record), 1);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), kNow + 500);
  EXPECT_EQ(clock.SyncLocalTime.GetTime(), kNow + 500);
  // No eBay time changes nothing.
  record.EbayTime = 0;
  record.LocalTime = 60;
  // Returns 0 and the clock keeps its last eBay time, kNow + 500.
  EXPECT_EQ(ApplyClockHandOver(record), 0);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), kNow + 500);
  // Reset so later tests start from an unsynchronised clock.
  clock.Reset();
}

namespace {
struct ClockHandOverCase {
  const char* name;
  // The fields describe the receiving side: the clock's state and when its own clock setting
  // began.
  bool started;       // the running copy started its clock-setting copy
  uint64_t sinceMs;   // how long before the record came
  bool synchronised;  // the running clock was synchronised
  int64_t offset;     // the running clock's offset
  int recordOffset;   // the record's
  bool applied;
};

// The rows bound the rule: the change is the record's offset minus the running one, taken up to
// 1800 s either way (9 h 17 m to 9 h is 1020 s, taken; 3600 to 1740 is 1860 s, refused); the start
// must be 119 s old or less (121 s is refused); an unsynchronised clock or no start of its own
// refuses.
const ClockHandOverCase kClockCases[] = {
    {"own_start_small_change", true, 3000, true, -125, -5, true},
    {"own_start_offset_of_hours", true, 3000, true, 9 * 3600 + 17 * 60, 9 * 3600, true},
    {"own_start_offset_of_hours_behind", true, 3000, true, -8 * 3600 + 600, -8 * 3600, true},
    {"own_start_to_zero", true, 3000, true, 400, 0, true},
    {"own_start_thirty_minutes", true, 3000, true, 0, 1800, true},
    {"own_start_thirty_one_minutes", true, 3000, true, 0, 1860, false},
    {"own_start_thirty_one_minutes_back", true, 3000, true, 3600, 3600 - 1860, false},
    {"own_start_an_hour", true, 3000, true, 0, 3600, false},
    {"foreign_record", false, 0, true, 0, 60, false},
    {"own_start_too_long_ago", true, 121000, true, 0, 60, false},
    {"own_start_just_in_time", true, 119000, true, 0, 60, true},
    {"never_synchronised", true, 3000, false, 0, 60, false},
};

// A fresh copy of the hand-over's state per case: the mark is one-shot.
class ClockHandOverTable : public testing::TestWithParam<ClockHandOverCase> {};
}  // namespace

TEST_P(ClockHandOverTable, TakesOnlyItsOwnSmallCorrections) {
  const ClockHandOverCase& c = GetParam();
  InstanceMessage record;
  record.Kind = 3;
  record.EbayTime = static_cast<int32_t>(kNow);
  record.LocalTime = c.recordOffset;
  // A fixed tick count stands for now, so the marks are set relative to it instead of the real
  // clock.
  constexpr uint64_t kTick = 10000000;
  // A mark made long before, then (for the cases that have one) the start.
  NoteClockSetStarted(kTick - 10 * kClockHandOverWaitMs);
  if (c.started) NoteClockSetStarted(kTick - c.sinceMs);
  // Null means the record would be applied; otherwise the string says why not and is printed on a
  // failure.
  const char* why = RefuseClockHandOver(record, c.synchronised, c.offset, kTick);
  EXPECT_EQ(why == nullptr, c.applied) << (why != nullptr ? why : "");
}

INSTANTIATE_TEST_SUITE_P(Records, ClockHandOverTable, testing::ValuesIn(kClockCases),
                         [](const testing::TestParamInfo<ClockHandOverCase>& info) {
                           return std::string(info.param.name);
                         });

// Through the window's receiver: a foreign record leaves the clock alone;
// after the program's own start its record is taken once.
TEST(HandOverClock, ReceiverTakesOnlyTheOwnStartsRecordOnce) {
  GetSyncObjects().CreateSyncObjects((".ho" + std::to_string(::GetCurrentProcessId())).c_str());
  CEbayClock& clock = GetEbayClock();
  clock.Reset();
  // Real time, because ReceiveHandOver reads the actual tick count and clock.
  const int64_t now = CTime::GetCurrentTime().GetTime();
  // Synchronised with an offset of five hours and ten minutes.
  clock.SyncEbayTime = CTime(now - 60);
  // The local time is 5 h 10 m ahead of eBay time; the record's 5 h offset is a 600 s change,
  // within the 1800 s limit.
  clock.SyncLocalTime = CTime(now - 60 + 5 * 3600 + 600);
  InstanceMessage record;
  record.Kind = 3;
  record.EbayTime = static_cast<int32_t>(now);
  record.LocalTime = 5 * 3600;
  // data points at record, so the later change to record.EbayTime changes what the next call
  // receives.
  COPYDATASTRUCT data = {InstanceMessage::kSize, InstanceMessage::kSize, &record};

  // Whatever mark an earlier test left has run out.
  NoteClockSetStarted(::GetTickCount64() - 2 * kClockHandOverWaitMs);
  // SetClock is still returned for a clock record; the clock check below shows it was not applied.
  EXPECT_EQ(ReceiveHandOver(nullptr, data), HandOverUse::SetClock);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), now - 60) << "a foreign record moved the clock";

  // A fresh mark of this program's own clock-setting start makes the next record acceptable.
  NoteClockSetStarted(::GetTickCount64());
  EXPECT_EQ(ReceiveHandOver(nullptr, data), HandOverUse::SetClock);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), now);
  EXPECT_EQ((clock.SyncLocalTime - clock.SyncEbayTime).GetTotalSeconds(), 5 * 3600);

  // The same record again: the start's one hand-over was used.
  record.EbayTime = static_cast<int32_t>(now + 30);
  // The record still reports SetClock but the clock stays at now: the start's mark allows one
  // hand-over only.
  EXPECT_EQ(ReceiveHandOver(nullptr, data), HandOverUse::SetClock);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), now);
  clock.Reset();
}
