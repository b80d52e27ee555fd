// The real program against the fake site: what the user is told of a snipe
// whose listing the site no longer shows is what the program then does.
// One listing is gone when the program starts and back before its bid: the
// user reads that the snipe stays set and is tried at its time (no "not
// placed", no lost alert), and the bid goes out and is told as usual.
// Another is gone and still gone at its bid time: the snipe is tried, and
// the user reads one "not placed" (a lost alert), then nothing more of it.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "resources/resource.h"
#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr char kBackNumber[] = "220000000631";
constexpr char kGoneNumber[] = "220000000632";
constexpr int kLeadSeconds = 30;
// From the set-up: the gone one's bid comes first; the other's bid leaves
// time for a slow start to tell its line before it is back.
constexpr int kGoneEndSeconds = 130;
constexpr int kBackEndSeconds = 150;
// How far behind the site's clock the program's may run.
constexpr int kClockMargin = 20;

std::string StaysSet(const char* number) {
  return std::string("16.00 on ") + number +
         " stays set: eBay does not show this listing now; it is tried at its time.";
}

std::string NotPlaced(const char* number) {
  return std::string("16.00 on ") + number + " not placed: eBay no longer has this listing.";
}

class ProgramGoneListingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([this](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      for (const auto& [number, seconds] :
           {std::pair{kBackNumber, kBackEndSeconds}, {kGoneNumber, kGoneEndSeconds}}) {
        FakeItem& item = s.AddItem(number, std::string("Gone clock ") + number, 1200, s.Now() + seconds);
        item.fields["bidlink"] = "1";
        item.fields["gone"] = "1";
        ends[number] = item.endTime;
      }
      return 0;
    });
    file = PrepareProgramData(site, true, [this] {
      for (const char* number : {kBackNumber, kGoneNumber}) {
        CAuctionItem* snipe = AddSnipe(number, 1600, kLeadSeconds, "sniper");
        // The end as eBay's clock (the site's, Pacific) tells it: no page
        // of the listing is read before its bid.
        const FakePacificTime p = ToPacific(ends[number]);
        snipe->EndTime = CTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
      }
    });
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    // Each auction on its own refresh time: a loaded file's auctions are
    // refreshed at once.
    WriteProfileIntEx("Options\\Advanced", "RandomizeRefreshTime", 1);
    ::DeleteFileA(LogPath().c_str());
  }
  void TearDown() override { site.Stop(); }

  static std::string LogPath() { return UseTestDataRoot() + "\\log.txt"; }
  // The auction as the program saves it now, counted as not found.
  bool SavedMarked(RunningProgram& program, const char* number) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    CAuctionItem auction;
    return SavedAuction(ReadWholeFile(file), number, &auction) && auction.NotFoundCount != 0;
  }
  std::string Log() { return ReadWholeFile(LogPath()); }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
  std::map<std::string, std::time_t> ends;
};

}  // namespace

TEST_F(ProgramGoneListingTest, ASnipeOnAGoneListingIsToldAsItStandsBackBeforeItsBidOrGoneAtIt) {
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));

  // The start's refresh (or, on a slow start, the pre-bid) finds both gone;
  // the first comes back once that answer is in (its line told with it).
  EXPECT_TRUE(PumpUntil([&] { return SavedMarked(program, kBackNumber); },
                        (kBackEndSeconds - kLeadSeconds - 15) * 1000));
  site.WithState([](FakeSiteState& s) { return s.items[kBackNumber].fields["gone"] = "0"; });

  // Both ends pass, with a margin for the program's clock.
  EXPECT_TRUE(PumpUntil([&] { return std::time(nullptr) > ends[kBackNumber] + kClockMargin; },
                        (kBackEndSeconds + 2 * kClockMargin) * 1000));
  ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_EQ(program.Close(), 0);
  const std::string log = Log();

  // Back before its bid: told that it stays set, once; no "not placed", no
  // lost alert; the bid went out and its result is told as usual.
  EXPECT_EQ(LinesHolding(log, "this listing", kBackNumber).size(), 1u) << log;
  EXPECT_EQ(LinesHolding(log, StaysSet(kBackNumber)).size(), 1u) << log;
  EXPECT_TRUE(LinesHolding(log, "Alert - auction lost", kBackNumber).empty()) << log;
  EXPECT_FALSE(LinesHolding(log, std::string("Bid on ") + kBackNumber + " SUCCEEDED").empty()) << log;
  site.WithState([](FakeSiteState& s) {
    EXPECT_EQ(s.items[kBackNumber].fields["acceptedBids"], "1");
    return 0;
  });

  // Gone at its bid time: the bid was tried; one "not placed", a lost
  // alert, after at most the line that it stays set; nothing after it.
  EXPECT_GE(CountKind(site.Requests(), kGoneNumber, "prebid"), 1) << "the snipe was not tried at its time\n"
                                                                  << log;
  const std::vector<std::string> gone = LinesHolding(log, "this listing", kGoneNumber);
  ASSERT_FALSE(gone.empty()) << log;
  EXPECT_LE(gone.size(), 2u) << log;
  EXPECT_NE(gone.back().find(NotPlaced(kGoneNumber)), std::string::npos) << log;
  EXPECT_NE(gone.back().find("Alert - auction lost"), std::string::npos) << gone.back();
  if (gone.size() == 2) {
    EXPECT_NE(gone.front().find(StaysSet(kGoneNumber)), std::string::npos) << log;
  }
  EXPECT_EQ(LinesHolding(log, "Alert - ", kGoneNumber).size(), 1u) << log;

  // Both stay in the file.
  CAuctionItem kept;
  EXPECT_TRUE(SavedAuction(saved, kBackNumber, &kept));
  EXPECT_TRUE(SavedAuction(saved, kGoneNumber, &kept));
}
