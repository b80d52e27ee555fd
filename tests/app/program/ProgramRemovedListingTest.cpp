// The real program against the fake site: a listing the site removes while
// the user's snipe waits for it is told once, whichever refresh finds it
// gone: the refresh at start, Refresh All, F5 on its row, the requests of
// its own bid, the wake-up refresh, the automatic round and the reload of
// File > Open. The auction stays, marked as removed, on every path but the
// wake-up's, which takes out an auction that holds nothing of the user's;
// the user reads that the snipe stays set, and "not placed" only where it
// is so: the auction left, or its bid met the listing gone.
// One start runs the paths in turn, each on an auction of its own that is
// removed on the site just before its path runs. A won auction refreshed by
// F5 while the site answers "not found" stays with its result, also after a
// restart.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "framework/Time.h"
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

// How each path's auction is made to be refreshed.
enum class RefreshPath { kStart, kRefreshAll, kF5, kOwnBid, kWakeUp, kAutomatic, kFileOpen };

struct PathCase {
  RefreshPath Path;
  const char* Name;
  const char* Number;
  int EndSeconds;  // from now
};

// In the order they run. The bid's auction ends first, so that its bid is
// near while the test runs. The wake-up's is then the next bid, less than
// nine minutes away, so that its wake-up comes seconds after it is armed,
// but more than the five minutes in which the bid's own refreshes begin.
// The automatic round's auction is in a group of its own with a one-minute
// period (the rest keep the test options' long period).
const PathCase kPaths[] = {
    {RefreshPath::kStart, "the refresh at start", "220000000611", 3600},
    {RefreshPath::kRefreshAll, "Refresh All", "220000000612", 3600},
    {RefreshPath::kF5, "F5 on its row", "220000000613", 3600},
    {RefreshPath::kOwnBid, "its bid's own requests", "220000000614", 120},
    {RefreshPath::kWakeUp, "the wake-up refresh", "220000000615", 530},
    {RefreshPath::kAutomatic, "the automatic round", "220000000616", 3600},
    {RefreshPath::kFileOpen, "the reload of File > Open", "220000000617", 3600},
};

constexpr int kLeadSeconds = 30;
// How far behind the site's clock the program's may run.
constexpr int kClockMargin = 20;

// Won a day ago; the site no longer has its listing.
constexpr char kWonNumber[] = "220000000618";

// Only the wake-up's refresh, which comes back as an add's does, may take
// out an auction whose snipe nothing was sent for.
bool Leaves(const PathCase& c) {
  return c.Path == RefreshPath::kWakeUp;
}

std::string TitleOf(const PathCase& c) {
  return std::string("Removed clock ") + (c.Number + 9);
}

// Whether a request the site saw was about the auction (its page, its bid
// pages).
bool IsAbout(const FakeRequest& r, const std::string& number) {
  return r.path.find(number) != std::string::npos || r.QueryValue("aid") == number || ItemOf(r) == number;
}

// A request's arrival as the local time of day, to the millisecond.
std::string ArrivalText(const FakeRequest& r) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(r.arrival.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  char text[32] = {};
  std::strftime(text, sizeof(text), "%H:%M:%S", std::localtime(&seconds));
  return std::string(text) + "." + std::to_string(1000 + ms % 1000).substr(1);
}

// The first window below top with that control id.
HWND FindChild(HWND top, int id) {
  struct Search {
    int id;
    HWND found;
  } search = {id, nullptr};
  ::EnumChildWindows(
      top,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(window) != s->id) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class ProgramRemovedListingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([this](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      for (const PathCase& c : kPaths) {
        FakeItem& item = s.AddItem(c.Number, TitleOf(c), 1200, s.Now() + c.EndSeconds);
        bidTimes.push_back(item.endTime - kLeadSeconds);
        item.fields["bidlink"] = "1";
      }
      FakeItem& won = s.AddItem(kWonNumber, "Won clock", 1800, s.Now() - 86400);
      won.highBidder = "sniper";
      won.fields["ended"] = "1";
      won.fields["gone"] = "1";
      return 0;
    });
    GetBidGroupList().RemoveAll();
    file = PrepareProgramData(site, true, [] {
      CBidGroup* group = GetBidGroupList().AddGroup();
      group->Name = "Every minute";
      group->RefreshSeconds = 60;
      for (const PathCase& c : kPaths) {
        CAuctionItem* snipe = AddSnipe(c.Number, 1600, kLeadSeconds, "sniper");
        snipe->EndTime = CTime::GetCurrentTime() + CTimeSpan(c.EndSeconds);
        if (c.Path == RefreshPath::kAutomatic) snipe->GroupId = group->GroupId;
      }
      CAuctionItem* won = AddSnipe(kWonNumber, 2000, 30, "sniper");
      won->State = kStateWon;
      won->CurrentPrice = 1800;
      won->EndTime = CTime::GetCurrentTime() - CTimeSpan(86400);
      won->SetHighBidder("sniper");
    });
    GetBidGroupList().RemoveAll();
    WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);
    // Each auction on its own refresh time, as the program's default has it:
    // a loaded file's auctions are then refreshed at once.
    WriteProfileIntEx("Options\\Advanced", "RandomizeRefreshTime", 1);
    ::DeleteFileA(LogPath().c_str());
  }
  void TearDown() override { site.Stop(); }

  // What the program's log and the site's record say about the auction so
  // far, for a failure's message.
  std::string Story(const std::string& number) {
    std::string story = "log:\n";
    for (const std::string& line : LinesHolding(ReadWholeFile(LogPath()), number)) story += line + "\n";
    story += "site:\n";
    for (const FakeRequest& r : site.Requests())
      if (IsAbout(r, number)) story += ArrivalText(r) + " " + r.target + "\n";
    return story;
  }

  static std::string LogPath() { return UseTestDataRoot() + "\\log.txt"; }
  std::string SavedFile(RunningProgram& program) {
    ::SendMessageA(program.Window(), WM_COMMAND, ID_CMD_SAVE, 0);
    return ReadWholeFile(file);
  }
  // The auction as the program saves it now; false when it is not saved.
  bool Saved(RunningProgram& program, const char* number, CAuctionItem* auction) {
    return SavedAuction(SavedFile(program), number, auction);
  }
  // Saved with its listing counted as not found.
  bool SavedMarked(RunningProgram& program, const char* number) {
    CAuctionItem auction;
    return Saved(program, number, &auction) && auction.NotFoundCount != 0;
  }
  void Remove(const PathCase& c) {
    site.WithState([&](FakeSiteState& s) { return s.items[c.Number].fields["gone"] = "1"; });
  }
  // Whether the site was asked for the auction's page after the first from
  // requests of its record.
  bool PageAskedSince(const char* number, size_t from) {
    const std::vector<FakeRequest> record = site.Requests();
    for (size_t r = from; r < record.size(); ++r)
      if (KindOf(record[r]) == "item" && ItemOf(record[r]) == number) return true;
    return false;
  }
  // Removes the auction on the site, then gives the user's refresh command
  // until the program asks for the auction's page; a page asked for after
  // the removal finds the listing gone. A command may miss it: a refresh
  // passes over an auction whose earlier refresh is still under way (the
  // start's or Refresh All's, on a loaded machine), which read the page
  // before the removal; and F5 refreshes the selected row, which the
  // wake-up's refresh of the next bid's auction moves to that auction, as an
  // add's refresh does.
  void RemoveAndRefresh(const PathCase& c, const std::function<void()>& command) {
    Remove(c);
    const size_t from = site.Requests().size();
    for (int press = 0; press < 10; ++press) {
      command();
      if (PumpUntil([&] { return PageAskedSince(c.Number, from); }, 3000)) return;
    }
  }
  // Selects the auction's row as the user does: its number typed into the
  // item box again (the auction is loaded already).
  static void SelectRow(RunningProgram& program, const char* number) {
    HWND box = ::GetDlgItem(program.Window(), IDC_MAIN_ITEM_BOX);
    ::SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(number));
    ::PostMessageA(program.Window(), WM_COMMAND, MAKEWPARAM(IDC_MAIN_ADD, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(program.Window(), IDC_MAIN_ADD)));
    PumpUntil([] { return false; }, 1500);
  }
  // File > Open of the program's own file, through its file dialog.
  bool OpenOwnFile(RunningProgram& program) {
    ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_OPEN, 0);
    return AnswerFileDialog(program.ProcessId(), "Open", file);
  }
  // Runs the path's refresh of the auction, removed on the site just before.
  void RunPath(RunningProgram& program, const PathCase& c) {
    HWND grid = FindChild(program.Window(), IDC_MAIN_GRID);
    switch (c.Path) {
      case RefreshPath::kStart: break;  // removed before the start
      case RefreshPath::kRefreshAll:
        RemoveAndRefresh(c, [&] { ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_REFRESH_ALL, 0); });
        break;
      case RefreshPath::kF5:
        RemoveAndRefresh(c, [&] {
          SelectRow(program, c.Number);
          ::PostMessageA(grid, WM_KEYDOWN, VK_F5, 0);
        });
        break;
      case RefreshPath::kOwnBid:
      case RefreshPath::kAutomatic: Remove(c); break;  // the program's own time
      case RefreshPath::kWakeUp:
        Remove(c);
        ::PostMessageA(program.Window(), WM_COMMAND, ID_CMD_CHECK_SUSPEND, 0);
        break;
      case RefreshPath::kFileOpen:
        Remove(c);
        EXPECT_TRUE(OpenOwnFile(program)) << "the file dialog did not open the file";
        break;
    }
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  std::string file;
  // Each path's bid time on the site's clock, in path order.
  std::vector<std::time_t> bidTimes;
};

}  // namespace

TEST_F(ProgramRemovedListingTest, ASnipedListingRemovedOnTheSiteIsToldOnceAndStaysMarkedOnEveryRefreshPath) {
  Remove(kPaths[0]);
  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  // The others are read from the site once the program has started.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const std::string saved = SavedFile(program);
        for (const PathCase& c : kPaths)
          if (c.Path != RefreshPath::kStart && saved.find(TitleOf(c)) == std::string::npos) return false;
        return true;
      },
      90000));

  // Per auction that leaves: how many requests the site had seen when it
  // had left.
  std::vector<size_t> seenAtLeave(std::size(kPaths), 0);
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    const PathCase& c = kPaths[i];
    RunPath(program, c);
    const DWORD wait = c.Path == RefreshPath::kOwnBid || c.Path == RefreshPath::kAutomatic ? 100000 : 30000;
    if (Leaves(c)) {
      EXPECT_TRUE(PumpUntil([&] { return SavedFile(program).find(c.Number) == std::string::npos; }, wait))
          << c.Name << ": the auction is still listed";
      seenAtLeave[i] = site.Requests().size();
    } else {
      EXPECT_TRUE(PumpUntil([&] { return SavedMarked(program, c.Number); }, wait))
          << c.Name << ": the auction is not kept marked as removed\n"
          << Story(c.Number);
    }
    // The wake-up is armed for the nearest bid still ahead, and its refresh
    // comes back as an add's: the bid's auction, which stays, lets its end
    // pass first, with a margin for the program's clock, which is set from
    // the site's over a loaded machine and may run some seconds behind.
    if (c.Path == RefreshPath::kOwnBid) {
      EXPECT_TRUE(
          PumpUntil([&] { return std::time(nullptr) > bidTimes[i] + kLeadSeconds + kClockMargin; }, 180000));
    }
  }

  // The won auction's page is asked for with F5, and the site has it no more.
  const size_t before = site.Requests().size();
  SelectRow(program, kWonNumber);
  ::PostMessageA(FindChild(program.Window(), IDC_MAIN_GRID), WM_KEYDOWN, VK_F5, 0);
  EXPECT_TRUE(PumpUntil(
      [&] {
        const std::vector<FakeRequest> record = site.Requests();
        for (size_t r = before; r < record.size(); ++r)
          if (IsAbout(record[r], kWonNumber)) return SavedMarked(program, kWonNumber);
        return false;
      },
      30000))
      << "the won auction was not refreshed";
  // Time for a second answer and a save.
  PumpUntil([] { return false; }, 5000);
  CAuctionItem won;
  EXPECT_TRUE(Saved(program, kWonNumber, &won)) << "the won auction left";
  EXPECT_EQ(won.State, kStateWon);
  const std::string lastSaved = SavedFile(program);
  EXPECT_EQ(program.Close(), 0);

  const std::string log = ReadWholeFile(LogPath());
  for (const PathCase& c : kPaths) {
    CAuctionItem kept;
    std::string about;
    for (const std::string& line : LinesHolding(log, c.Number)) about += line + "\n";
    const bool saved = SavedAuction(lastSaved, c.Number, &kept);
    // The own bid's auction can meet the program's own wake-up between its
    // bid's requests and its end: that refresh comes back as an add's, whose
    // "not found" takes out an open snipe holding no bid that went out. It
    // must have left that way, and been told (below).
    if (c.Path == RefreshPath::kOwnBid && !saved) {
      EXPECT_NE(about.find("\tAdding\t"), std::string::npos) << c.Name << ": left, not by an add's refresh\n"
                                                             << about;
      continue;
    }
    EXPECT_EQ(saved, !Leaves(c)) << c.Name << "\n" << about;
  }
  const std::vector<FakeRequest> record = site.Requests();
  size_t lostAlerts = 0;
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    const PathCase& c = kPaths[i];
    // The amount's currency is the one last read from the site (none for
    // the auction gone before its first read).
    const std::vector<std::string> staysSet = LinesHolding(
        log, std::string("16.00 on ") + c.Number + " stays set: eBay does not show this listing now");
    const std::vector<std::string> notPlaced = LinesHolding(
        log, std::string("16.00 on ") + c.Number + " not placed: eBay no longer has this listing.");
    // The snipe is over without having gone out only when its auction left
    // (the wake-up's refresh, which may also meet the own bid's auction) or
    // its bid met the listing gone: then one "not placed", a lost alert,
    // after at most one line that it stays set. Every other path keeps it
    // set, and says so once.
    const bool over = Leaves(c) || c.Path == RefreshPath::kOwnBid;
    if (over) {
      ASSERT_EQ(notPlaced.size(), 1u) << c.Name << "\n" << log;
      EXPECT_NE(notPlaced[0].find("Alert - auction lost"), std::string::npos)
          << c.Name << ": " << notPlaced[0];
      EXPECT_LE(staysSet.size(), 1u) << c.Name << "\n" << log;
      if (!staysSet.empty()) {
        EXPECT_LT(log.find(staysSet[0]), log.find(notPlaced[0])) << c.Name;
      }
      ++lostAlerts;
    } else {
      EXPECT_TRUE(notPlaced.empty()) << c.Name << "\n" << log;
      ASSERT_EQ(staysSet.size(), 1u) << c.Name << "\n" << log;
      EXPECT_EQ(staysSet[0].find("Alert - auction lost"), std::string::npos) << c.Name << ": " << staysSet[0];
    }
    if (!Leaves(c)) continue;
    for (size_t r = seenAtLeave[i]; r < record.size(); ++r)
      EXPECT_FALSE(IsAbout(record[r], c.Number))
          << c.Name << ": asked for after it left: " << record[r].target;
  }
  EXPECT_EQ(LinesHolding(log, "Alert - auction lost").size(), lostAlerts) << log;
  EXPECT_TRUE(LinesHolding(log, std::string(kWonNumber) + " not placed").empty()) << log;

  // After a restart the won auction is there with its result.
  RunningProgram again;
  ASSERT_TRUE(again.Start(""));
  EXPECT_TRUE(Saved(again, kWonNumber, &won)) << "the won auction is gone after a restart";
  EXPECT_EQ(won.State, kStateWon);
  EXPECT_EQ(again.Close(), 0);
}
