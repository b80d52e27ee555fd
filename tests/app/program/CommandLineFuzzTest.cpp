// Hand-over records on mutated input: command lines built from the tagged
// blocks (tags cut, repeated, nested, huge counts and times, NUL bytes,
// invalid UTF-8, long addresses) and WM_COPYDATA payloads with flipped
// bytes. Neither reader crashes; every record read keeps its address
// terminated within its field and its kind one of the known ones; a payload
// refused leaves the record as it was. Fixed seed and count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/program/CommandLine.h"
#include "auctions/InstanceMessage.h"
#include "tests/support/FuzzSupport.h"

namespace {
bool Sound(const InstanceMessage& record) {
  return std::memchr(record.Address, '\0', sizeof record.Address) != nullptr && record.Kind >= 0 &&
         record.Kind <= InstanceMessage::KindSetClock;
}
}  // namespace

TEST(CommandLineFuzz, MutatedCommandLinesGiveSoundRecords) {
  const std::string seeds[] = {
      "<ADD_TW_ATEM><URL>123456789012</URL></ADD_TW_END>",
      "\"<ADD_TW_AAL_ITEM><URL>https://www.ebay.com/sch/i.html?_nkw=x</URL><COUNT>25</COUNT></ADD_TW_END>\"",
      "<SYNHRO_TIME><EBAY_TIME>1700000000</EBAY_TIME><LOCAL_TIME>-3600</LOCAL_TIME></SYNHRO_TIME> /MINIMIZE",
  };
  CFuzzMutator mutator(20261214, {"<ADD_TW_ATEM>", "<ADD_TW_AAL_ITEM>", "</ADD_TW_END>", "<URL>", "</URL>",
                                  "<COUNT>", "</COUNT>", "<SYNHRO_TIME>", "</SYNHRO_TIME>", "<EBAY_TIME>",
                                  "</EBAY_TIME>", "<LOCAL_TIME>", "</LOCAL_TIME>", "/MINIMIZE", "\""});
  const int kMutations = 3000;
  int withKind = 0;
  for (int i = 0; i < kMutations; ++i) {
    const std::string line = mutator.Mutate(seeds[i % 3]);
    InstanceMessage record;
    int minimize = 0;
    ReadCommandLineTags(line.c_str(), &minimize, &record);
    ASSERT_TRUE(Sound(record)) << i;
    if (record.Kind != InstanceMessage::KindNone) ++withKind;
  }
  EXPECT_GT(withKind, 0);
}

TEST(CommandLineFuzz, MutatedPayloadsAreTakenSoundOrRefusedUntouched) {
  InstanceMessage seed;
  seed.SetAddress("123456789012");
  seed.Kind = InstanceMessage::KindAddAuction;
  seed.Count = 3;
  const std::string bytes(reinterpret_cast<const char*>(&seed), sizeof seed);
  CFuzzMutator mutator(20261215, {std::string(1, '\0'), "\xFF\xFF\xFF\xFF", std::string(2048, 'x')});
  const int kMutations = 1000;
  int taken = 0;
  for (int i = 0; i < kMutations; ++i) {
    std::string payload = mutator.Mutate(bytes);
    // Mostly whole records with bytes changed; the size check sees the rest.
    if (mutator.Below(4) != 0) payload.resize(sizeof seed, '\0');
    for (ULONG_PTR id :
         {static_cast<ULONG_PTR>(mutator.Below(3000)), static_cast<ULONG_PTR>(InstanceMessage::kSize)}) {
      InstanceMessage out;
      out.SetAddress("before");
      COPYDATASTRUCT data = {};
      data.dwData = id;
      data.cbData = static_cast<DWORD>(payload.size());
      data.lpData = payload.data();
      if (InstanceMessage::TakeReceived(data, &out)) {
        ASSERT_TRUE(Sound(out)) << i;
        EXPECT_EQ(out.Received, 1);
        ++taken;
      } else {
        EXPECT_STREQ(out.Address, "before") << i;
      }
    }
  }
  EXPECT_GT(taken, 0);
}
