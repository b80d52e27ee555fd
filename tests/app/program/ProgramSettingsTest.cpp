// What the user set, kept by the real program across its own start and
// end: the grid's view mode and column sets; and a stored refresh period
// below a minute, which the running program uses as one minute. Each start
// runs tarnwick.exe on the test program's data folder with the transport
// routed to a fake site on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "settings/ProfileStore.h"
#include "tests/app/program/ProgramHarness.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/core/SnipeScenario.h"

namespace {

constexpr char kGridKey[] = "Software\\Tarnwick Free\\Tarnwick Free\\Views\\Grid";

// A value of the program's registry profile, or missing when absent.
int GridProfileInt(const char* name, int missing) {
  DWORD value = 0, size = sizeof(value);
  if (::RegGetValueA(HKEY_CURRENT_USER, kGridKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS)
    return missing;
  return static_cast<int>(value);
}

// One entry of a view mode's column list as the profile keeps it.
struct StoredColumn {
  int id, visible, width, bold;
};

// The "seller" mode (2), laid out as a user would leave it: item number and
// description swapped, the description 222 wide, the seller shown in bold,
// the picture column hidden first as the program keeps it.
std::vector<StoredColumn> UsersSellerLayout() {
  std::vector<StoredColumn> columns = {
      {0, 0, 70, 0},  {3, 1, 222, 0},  {2, 1, 24, 0},   {1, 1, 100, 0}, {5, 1, 77, 0},  {7, 1, 30, 0},
      {11, 1, 80, 0}, {15, 1, 120, 0}, {14, 1, 131, 1}, {21, 1, 60, 0}, {22, 1, 60, 0}, {23, 1, 60, 0},
  };
  std::map<int, bool> used;
  for (const StoredColumn& c : columns) used[c.id] = true;
  for (int id = 0; id < 28; ++id)
    if (!used[id]) columns.push_back({id, 0, 60 + id, 0});
  return columns;
}

std::string Key(const char* stem, int position) {
  char key[48];
  std::snprintf(key, sizeof(key), "02%s#%d", stem, position);
  return key;
}

class ProgramSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    RegisterAllFlowsWithBids(site);
    site.WithState([](FakeSiteState& s) {
      s.AddAccount("sniper", "hunter2");
      return 0;
    });
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kGridKey);
  }
  void TearDown() override {
    site.Stop();
    // Later starts get the default column sets again.
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kGridKey);
  }

  ProgramDataScope keepSettings;
  FakeAuctionSite site;
};

TEST_F(ProgramSettingsTest, ARestartKeepsTheViewModeColumnOrderAndWidths) {
  PrepareProgramData(site);
  const std::vector<StoredColumn> layout = UsersSellerLayout();
  ASSERT_EQ(layout.size(), 28u);
  SetProgramProfileInt("Views\\Grid", "ViewMode", 2);
  for (int i = 0; i < static_cast<int>(layout.size()); ++i) {
    SetProgramProfileInt("Views\\Grid", Key("GrdColumn", i).c_str(), layout[i].id);
    SetProgramProfileInt("Views\\Grid", Key("GrdColUse", i).c_str(), layout[i].visible);
    SetProgramProfileInt("Views\\Grid", Key("GrdColSize", i).c_str(), layout[i].width);
    SetProgramProfileInt("Views\\Grid", Key("GrdColBold", i).c_str(), layout[i].bold);
  }

  // Two starts and ends: what the first one saves is what the second reads.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    RunningProgram program;
    ASSERT_TRUE(program.Start(""));
    EXPECT_EQ(program.Close(), 0);

    EXPECT_EQ(GridProfileInt("ViewMode", -1), 2);
    for (int i = 0; i < static_cast<int>(layout.size()); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(GridProfileInt(Key("GrdColumn", i).c_str(), -1), layout[i].id);
      EXPECT_EQ(GridProfileInt(Key("GrdColUse", i).c_str(), -1), layout[i].visible);
      EXPECT_EQ(GridProfileInt(Key("GrdColSize", i).c_str(), -1), layout[i].width);
      EXPECT_EQ(GridProfileInt(Key("GrdColBold", i).c_str(), -1), layout[i].bold);
    }
  }
}

TEST_F(ProgramSettingsTest, AutoRefreshZeroAsksForEachAuctionAtMostOnceAMinute) {
  const std::vector<std::string> numbers = {"230000000101", "230000000102", "230000000103", "230000000104",
                                            "230000000105"};
  site.WithState([&](FakeSiteState& s) {
    for (const std::string& number : numbers) s.AddItem(number, "Barometer " + number, 1500, s.Now() + 7200);
    return 0;
  });
  {
    HeadlessCore core(site);
    HeadlessOptions options;
    options.refreshItemsOnStart = 0;
    core.Prepare(options, [&] {
      for (const std::string& number : numbers) AddSnipe(number.c_str(), 0, 0)->SnipeKind = 0;
    });
  }
  SetProgramProfileInt("Options\\General", "FirstRun", 1);
  DeleteProgramProfileValue("Views\\MainViewFree", "Size");
  // "every 0 minutes", with the per-auction refresh times.
  WriteProfileIntEx("Options\\General", "AutoRefresh", 0);
  WriteProfileIntEx("Options\\Advanced", "RandomizeRefreshTime", 1);

  RunningProgram program;
  ASSERT_TRUE(program.Start(""));
  site.ClearRequests();
  // A short look: without the minute every auction was asked for on every
  // pass, six times in 20 seconds.
  ::Sleep(20000);
  const std::vector<FakeRequest> seen = site.Requests();
  EXPECT_EQ(program.Close(), 0);
  for (const std::string& number : numbers) {
    int asked = 0;
    for (const FakeRequest& r : seen) asked += r.path.find(number) != std::string::npos ? 1 : 0;
    EXPECT_LE(asked, 1) << number;
  }
}

}  // namespace
