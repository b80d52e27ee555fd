// A snipe among a thousand auctions: all refreshed at start-up, a hundred
// snipes within six minutes of their bid refreshed every 15 s, and the one
// snipe due still goes in inside its window: the refreshes never hold it up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppCore.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "tests/core/SnipeScenario.h"
#include "tests/core/SnipeSiteTest.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/TestDataRoot.h"

namespace {
class SnipeUnderLoad : public SnipeSiteTest {};
}  // namespace

TEST_F(SnipeUnderLoad, BidGoesInOnTimeAmongAThousandAuctions) {
  constexpr int kLead = 5;
  const std::string target = "660000000000";
  site.WithState([&](FakeSiteState& s) {
    s.clockOffsetSeconds = 180;
    s.clockOffsetMilliseconds = 400;
    s.AddAccount("sniper", "hunter2");
    // The snipe ends 62 s after the program first looks at it, however long
    // loading the thousand took.
    FakeItem& snipe = s.AddItem(target, "the snipe", 1000, 0);
    snipe.fields["endsAfterFirstLook"] = "62";
    snipe.seller = "oldsalt";
    for (int i = 1; i < 1000; ++i) {
      // Snipes 1..99 have their bid two to six minutes away; the others end
      // in days.
      const std::time_t end = i < 100 ? s.Now() + 150 + 2 * i : s.Now() + 86400 * 3 + i;
      s.AddItem(std::to_string(660000000000LL + i), "lot", 1000, end).seller = "oldsalt";
    }
    return 0;
  });
  HeadlessCore core(site);
  HeadlessOptions options;
  options.refreshItemsOnStart = 1;
  options.refreshBeforeBid = 15;
  core.Prepare(options, [&] {
    AddSnipe(target.c_str(), 5000, kLead);
    for (int i = 1; i < 1000; ++i) {
      const std::string number = std::to_string(660000000000LL + i);
      if (i < 100) {
        AddSnipe(number.c_str(), 5000, kLead);
      } else {
        CAuctionItem* auction = AddSnipe(number.c_str(), 0, 0);
        auction->SnipeKind = 0;
      }
    }
  });
  ASSERT_TRUE(core.Start());
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 150000 && CountKind(site.Requests(), target, "confirm") == 0)
    ::Sleep(250);
  ::Sleep(1000);
  core.Shutdown();
  EXPECT_EQ(GetRequestThreadPool().GetTerminatedCount(), 0);

  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, target, "confirm"), 1);
  long long confirmMs = 0;
  for (const FakeRequest& r : record)
    if (KindOf(r) == "confirm" && ItemOf(r) == target)
      confirmMs = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
  // The start-up refresh of the thousand kept the workers busy all along:
  // item pages were still being fetched in the seconds before the bid (how
  // many depends on the machine's load; that they were is what counts).
  int items = 0, itemsBeforeBid = 0;
  for (const FakeRequest& r : record) {
    if (KindOf(r) != "item") continue;
    ++items;
    const long long at = site.WithState([&](FakeSiteState& s) { return SiteArrivalMs(r, s); });
    if (at >= confirmMs - 5000 && at <= confirmMs) ++itemsBeforeBid;
  }
  EXPECT_GE(items, 50);
  EXPECT_GE(itemsBeforeBid, 1);
  const long long bidMs = (static_cast<long long>(EndTimeOf(target)) - kLead) * 1000;
  EXPECT_GE(confirmMs, bidMs - 1000);
  EXPECT_LE(confirmMs, bidMs + 6000);
  // A bid wakes the bid thread and the workers alike and the first free
  // thread takes it: on a busy machine a worker between two refreshes may
  // win. The bid thread is there so that the bid never waits behind
  // refreshes, which the window above checks.
  int bidWorker = -1;
  for (const HeadlessNotice& n : core.Notices())
    if (n.window == 2 && n.type == kRequestBid && n.code != 6 && n.item == target) bidWorker = n.worker;
  EXPECT_GE(bidWorker, 0);
  EXPECT_LE(bidWorker, options.workingThreads);  // the bid thread comes after the workers
}
