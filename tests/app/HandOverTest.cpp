// The checks of a received hand-over record, as a table of payloads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/HandOver.h"
#include "auctions/InstanceMessage.h"
#include "site/EbayClock.h"
#include "base/SyncObjects.h"

namespace {
// A fixed "now" is passed to CheckHandOver, so the clock rows are judged against this value and
// not the wall clock.
constexpr int64_t kNow = 1700000000;

// One row of the table: dwData and cbData become the copy descriptor, and the remaining fields are
// written into the record before the check.
struct Payload {
  const char* name;
  uintptr_t dwData;
  DWORD cbData;
  int kind;
  bool terminated;
  int count;
  int ebayTime;
  int localTime;
  HandOverUse use;
};

// Kinds 0, 1 and 2 add auctions and kind 3 sets the clock. Each refused non-clock row changes one
// field of good_add. Among the clock rows, an offset of one day is accepted and two days either
// way is refused, as is an eBay time two days before kNow or zero.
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
  // The whole wire, spare bytes included, is zeroed so no byte past the written fields holds
  // leftover stack data.
  std::memset(static_cast<void*>(&wire), 0, sizeof(wire));
  // With `terminated` false, the address field is filled with 'A' to its end, leaving no
  // terminating zero inside it.
  if (p.terminated)
    wire.record.SetAddress("123456789012");
  else
    std::memset(wire.record.Address, 'A', sizeof(wire.record.Address));
  wire.record.Kind = p.kind;
  wire.record.Count = p.count;
  wire.record.EbayTime = p.ebayTime;
  wire.record.LocalTime = p.localTime;
  wire.record.Group = 77;  // the receiver's to fill
  // The descriptor always points at the wire; only its dwData and cbData vary by row.
  COPYDATASTRUCT data = {p.dwData, p.cbData, &wire};
  InstanceMessage out;
  // A value no row uses, so a refused record can be told apart from one that was copied.
  out.Kind = 99;
  const char* why = nullptr;
  EXPECT_EQ(CheckHandOver(data, kNow, &out, &why), p.use);
  if (p.use == HandOverUse::Ignored) {
    EXPECT_NE(why, nullptr);
    EXPECT_EQ(out.Kind, 99) << "a refused record is not copied";
  } else {
    EXPECT_EQ(why, nullptr);
    EXPECT_EQ(out.Received, 1);
    // The sender's Group of 77 must not survive; the accepted copy has it cleared.
    EXPECT_EQ(out.Group, 0);
    EXPECT_EQ(out.Kind, p.kind);
  }
}

// Each case is named after its row, so a failure names the payload.
INSTANTIATE_TEST_SUITE_P(Payloads, HandOverTable, testing::ValuesIn(kPayloads),
                         [](const testing::TestParamInfo<Payload>& info) {
                           return std::string(info.param.name);
                         });

TEST(HandOverClock, SetsTheSynchronisationUnderTheDataLock) {
  // The sync objects are created first, under a name that includes the process id, so each process
  // gets its own.
  GetSyncObjects().CreateSyncObjects((".ho" + std::to_string(::GetCurrentProcessId())).c_str());
  CEbayClock& clock = GetEbayClock();
  clock.Reset();
  InstanceMessage record;
  record.Kind = 3;
  record.EbayTime = static_cast<int32_t>(kNow);
  record.LocalTime = -120;
  // SyncLocalTime is EbayTime plus LocalTime: kNow + (-120) gives kNow - 120.
  EXPECT_EQ(ApplyClockHandOver(record), 1);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), kNow);
  EXPECT_EQ(clock.SyncLocalTime.GetTime(), kNow - 120);
  // A zero field changes nothing.
  record.LocalTime = 0;
  record.EbayTime = static_cast<int32_t>(kNow + 500);
  // A zero LocalTime makes the call return 0, and the clock keeps kNow even though EbayTime
  // changed.
  EXPECT_EQ(ApplyClockHandOver(record), 0);
  EXPECT_EQ(clock.SyncEbayTime.GetTime(), kNow);
  // The clock is reset so later tests start from an unset synchronisation.
  clock.Reset();
}
