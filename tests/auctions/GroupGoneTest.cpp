// A bid group that is gone when a thread acts on it is a normal case: the
// win-limit checks leave every snipe alone and say so in one log line.
#include <gtest/gtest.h>

#include "auctions/BidGroupList.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/LogLines.h"

namespace {

using GroupGoneTest = AuctionListFixture;

TEST_F(GroupGoneTest, EnforcingTheLimitOfAGoneGroupChangesNothingAndLogsOnce) {
  CBidGroup* group = AddGroup(1);
  const int id = group->GroupId;
  CAuctionItem* won = AddAuction("340000000001", kStateWon, 0, id);
  CAuctionItem* sniped = AddAuction("340000000002", kStatePending, 10, id);
  (void)won;
  ASSERT_TRUE(AcquireLock(kLockData));
  EXPECT_TRUE(GetBidGroupList().RemoveGroup(group));
  ReleaseLock(kLockData);
  const int before = LogLinesWith("is no longer there");

  EXPECT_EQ(m_list->EnforceGroupLimit(id, 0), 0);
  EXPECT_EQ(sniped->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(sniped->MaxBid, 5000);
  EXPECT_EQ(sniped->LastResult, 0);
  const std::string line = "Bid group " + std::to_string(id) + " is no longer there";
  EXPECT_EQ(LogLinesWith(line.c_str()), 1) << LogTextsWith("no longer there");
  EXPECT_EQ(LogLinesWith("is no longer there"), before + 1);
}

TEST_F(GroupGoneTest, TheBidTimeCheckOfAGoneGroupBidsAndLogsOnce) {
  CBidGroup* group = AddGroup(1);
  const int id = group->GroupId;
  AddAuction("350000000001", kStateWon, 0, id);
  CAuctionItem* sniped = AddAuction("350000000002", kStatePending, 10, id);
  ASSERT_TRUE(AcquireLock(kLockData));
  EXPECT_TRUE(GetBidGroupList().RemoveGroup(group));
  ReleaseLock(kLockData);

  // The log may hold the same line of an earlier test's group of this id:
  // this check adds exactly one.
  const std::string line = "Bid group " + std::to_string(id) + " is no longer there";
  const int before = LogLinesWith(line.c_str());
  ASSERT_GE(before, 0);
  CObjectList none;
  EXPECT_EQ(m_list->CheckGroupLimit(none, sniped, 0), 0);
  EXPECT_EQ(sniped->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(LogLinesWith(line.c_str()), before + 1) << LogTextsWith("no longer there");
}

}  // namespace
