// A snipe whose bid falls while the window's thread is busy for half a
// minute (a long call, a modal loop that does not pump): the bid still goes
// in at its time, and the window hears of it once it is free again.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "auctions/AuctionList.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessageCodes.h"
#include "core/AppCore.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "tests/core/SnipeScenario.h"
#include "tests/core/SnipeSiteTest.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/TestDataRoot.h"

namespace {

constexpr int kLeadSeconds = 5;
constexpr DWORD kHoldMs = 30000;

class BusyWindowSnipeTest : public SnipeSiteTest {};

}  // namespace

TEST_F(BusyWindowSnipeTest, BidGoesInOnTimeWhileTheWindowIsHeld) {
  const char* number = "220000000051";
  site.WithState([&](FakeSiteState& s) {
    s.AddAccount("sniper", "hunter2");
    // Ends 70 s after the program first looks at it, however long its start took.
    FakeItem& item = s.AddItem(number, "Ship's chronometer", 1000, 0);
    item.fields["endsAfterFirstLook"] = "70";
    item.fields["competing"] = "2000";
    return 0;
  });
  HeadlessCore core(site);
  HeadlessOptions options;
  core.Prepare(options, [&] { AddSnipe(number, 5000, kLeadSeconds); });
  ASSERT_TRUE(core.Start());

  auto siteNowMs = [&] {
    return site.WithState([](FakeSiteState& s) { return static_cast<long long>(s.Now()) * 1000; });
  };
  // The pre-bid has gone in (about 40 s before the bid); the hold starts
  // 15 s before the bid time and ends 15 s after it.
  const DWORD start = ::GetTickCount();
  while (CountKind(site.Requests(), number, "prebid") == 0 && ::GetTickCount() - start < 60000) ::Sleep(200);
  ASSERT_GT(CountKind(site.Requests(), number, "prebid"), 0);
  const long long bidMs = (static_cast<long long>(EndTimeOf(number)) - kLeadSeconds) * 1000;
  while (siteNowMs() < bidMs - 15000) ::Sleep(100);
  core.HoldUiThread(kHoldMs);
  const DWORD heldAt = ::GetTickCount();

  while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - heldAt < kHoldMs + 10000)
    ::Sleep(100);
  const DWORD confirmedAfter = ::GetTickCount() - heldAt;
  // Let the hold end and the notices come in.
  while (::GetTickCount() - heldAt < kHoldMs + 3000) ::Sleep(200);
  const long shutdownMs = core.Shutdown();
  EXPECT_LT(shutdownMs, 10000);

  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(CountKind(record, number, "confirm"), 1);
  auto confirm =
      std::find_if(record.begin(), record.end(), [](const FakeRequest& r) { return KindOf(r) == "confirm"; });
  long long confirmMs = 0;
  site.WithState([&](FakeSiteState& s) {
    confirmMs = SiteArrivalMs(*confirm, s);
    EXPECT_EQ(s.items[number].fields["acceptedBids"], "1");
    return 0;
  });
  // On time, and while the window was still held.
  EXPECT_GE(confirmMs, bidMs - 1000);
  EXPECT_LE(confirmMs, bidMs + 6000);
  EXPECT_LT(confirmedAfter, kHoldMs);

  // The list window got the posted notices of the bid once it was free.
  bool started = false, finished = false;
  for (const HeadlessNotice& n : core.Notices()) {
    if (n.window != 2 || n.message != WM_UI_MESSAGE || n.type != kRequestBid || n.item != number) continue;
    if (n.code == kUiRequestStarted) started = true;
    if (n.code == kUiBidFinished && n.result == 500) finished = true;
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(finished);
}
