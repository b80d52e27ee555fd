// The road of a snipe end to end: the core started on a data folder whose
// auction file holds a snipe on an item of the fake site, the fake's clock
// three minutes and a fraction ahead of the computer's. The item ends 62 s
// after the program first looks at it: the pre-bid's window is then the
// pass's to keep, however long the start took on a loaded machine (an
// auction first seen inside its pre-bid window gets no pre-bid of its own:
// its bid prepares itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AppCore.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessageCodes.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDataRoot.h"
#include "tests/core/SnipeScenario.h"
#include "tests/core/SnipeSiteTest.h"

namespace {

constexpr int kLeadSeconds = 5;

class SnipeEndToEndTest : public SnipeSiteTest {};

}  // namespace

TEST_F(SnipeEndToEndTest, OneSnipeGoesInAtItsTime) {
  const char* number = "220000000001";
  site.WithState([&](FakeSiteState& s) {
    s.clockOffsetSeconds = 180;
    s.clockOffsetMilliseconds = 400;
    s.AddAccount("sniper", "hunter2");
    FakeItem& item = s.AddItem(number, "Brass sextant", 1000, 0);
    item.fields["endsAfterFirstLook"] = "62";
    item.seller = "oldsalt";
    item.fields["competing"] = "2000";
    return 0;
  });
  HeadlessCore core(site);
  HeadlessOptions options;
  core.Prepare(options, [&] { AddSnipe(number, 5000, kLeadSeconds); });
  ASSERT_TRUE(core.Start());

  // Done once the refresh behind the bid came in.
  const bool done = WaitForRecord(
      [](const std::vector<FakeRequest>& record) {
        auto confirm = std::find_if(record.begin(), record.end(),
                                    [](const FakeRequest& r) { return KindOf(r) == "confirm"; });
        return confirm != record.end() &&
               std::any_of(confirm, record.end(), [](const FakeRequest& r) { return KindOf(r) == "item"; });
      },
      120000);
  const long shutdownMs = core.Shutdown();
  EXPECT_TRUE(done);
  EXPECT_LT(shutdownMs, 10000);
  EXPECT_EQ(GetRequestThreadPool().GetTerminatedCount(), 0);

  const std::vector<FakeRequest> record = site.Requests();
  std::vector<std::string> kinds;
  for (const FakeRequest& r : record) kinds.push_back(KindOf(r));
  auto at = [&](const std::string& kind) {
    return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin();
  };
  const auto time = at("time"), signinGet = at("signin-get"), signinPost = at("signin-post"),
             item = at("item"), prebid = at("prebid"), confirm = at("confirm");
  const auto size = static_cast<long>(kinds.size());
  ASSERT_LT(confirm, size);
  ASSERT_LT(prebid, size);
  std::string trail;
  for (const FakeRequest& r : record)
    trail += r.method + " " + r.host + r.path + "?" + r.query.substr(0, 40) + "\n";
  EXPECT_LT(time, signinGet) << trail;
  EXPECT_LT(signinGet, signinPost);
  EXPECT_LT(signinPost, prebid);
  EXPECT_LT(item, prebid);
  EXPECT_LT(prebid, confirm);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "confirm"), 1);
  EXPECT_NE(std::find(kinds.begin() + confirm, kinds.end(), "item"), kinds.end());

  long long prebidMs = 0, confirmMs = 0;
  std::time_t endTime = 0;
  std::string key, uiid;
  site.WithState([&](FakeSiteState& s) {
    endTime = s.items[number].endTime;
    prebidMs = SiteArrivalMs(record[static_cast<size_t>(prebid)], s);
    confirmMs = SiteArrivalMs(record[static_cast<size_t>(confirm)], s);
    key = s.items[number].fields["bid.key"];
    uiid = s.items[number].fields["bid.uiid"];
    EXPECT_EQ(s.items[number].fields["acceptedBids"], "1");
    EXPECT_EQ(s.items[number].highBidder, "sniper");
    return 0;
  });
  ASSERT_NE(endTime, 0) << "the item was never looked at";
  const long long bidMs = (static_cast<long long>(endTime) - kLeadSeconds) * 1000;
  EXPECT_GE(prebidMs, bidMs - 46000);
  EXPECT_LE(prebidMs, bidMs - 40000);
  EXPECT_GE(confirmMs, bidMs - 1000);
  EXPECT_LE(confirmMs, bidMs + 6000);
  EXPECT_EQ(record[static_cast<size_t>(confirm)].FormValue("key"), key);
  EXPECT_EQ(record[static_cast<size_t>(confirm)].FormValue("uiid"), uiid);

  bool listToldOfBid = false;
  for (const HeadlessNotice& n : core.Notices())
    if (n.window == 2 && n.message == WM_UI_MESSAGE && n.type == kRequestBid && n.result == 500 &&
        n.item == number)
      listToldOfBid = true;
  EXPECT_TRUE(listToldOfBid);

  // The file keeps no result code: what it keeps of the bid is the high
  // bidder and the state the refresh behind the bid derived.
  CAuctionItem* saved = core.ReloadAndFind(number);
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->HighBidder, "sniper");
  EXPECT_EQ(saved->State & ~kStateDeletedBits, kStateHighBidder);
}
