// Bid groups: ids, renumbering after a load, auction counts, the summary
// texts byte for byte and the group combo box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/Win.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionModelHooks.h"
#include "auctions/BidGroupCombo.h"
#include "auctions/BidGroupList.h"
#include "auctions/GroupSummary.h"
#include "base/LockCapabilities.h"
#include "base/SyncObjects.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/TestDataRoot.h"

namespace {

// The visit hook installed in SetUp reads the current test's auction list through this pointer;
// TearDown resets the hooks, so the pointer is not followed after the fixture ends.
CObjectList* g_auctions = nullptr;

class BidGroupTest : public ::testing::Test {
protected:
  // Group code that needs the auctions walks them through VisitAuctions; here that hook walks the
  // fixture's list, which owns and frees the auctions.
  void SetUp() override {
    UseTestDataRoot();
    std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    auctions.SetOwnsObjects(true);
    g_auctions = &auctions;
    GetAuctionModelHooks().VisitAuctions = [](const std::function<void(CAuctionItem*)>& visit) {
      for (CObject* object : *g_auctions) visit(static_cast<CAuctionItem*>(object));
      return true;
    };
  }
  // Clears the global group list and resets the hooks to their defaults so no group or hook from
  // one test is seen by the next.
  void TearDown() override {
    GetBidGroupList().RemoveAll();
    GetAuctionModelHooks() = AuctionModelHooks();
    GetSyncObjects().CloseSyncObjects();
  }
  CAuctionItem* AddAuction(int group, int state, int snipe = 0, int itemFlags = 0) {
    CAuctionItem* a = new CAuctionItem();
    a->GroupId = group;
    a->State = state;
    a->SnipeKind = snipe;
    a->ItemFlags = itemFlags;
    auctions.Add(a);
    return a;
  }
  CBidGroup* AddGroup(int id, const char* name, int winLimit = 0) {
    CBidGroup* group = new CBidGroup(id, name, -1);
    group->WinLimit = winLimit;
    GetBidGroupList().Add(group);
    return group;
  }
  CObjectList auctions;
};

TEST_F(BidGroupTest, ResetValues) {
  CBidGroup group;
  EXPECT_EQ(group.GroupId, 0);
  EXPECT_EQ(group.RefreshSeconds, -1);
  EXPECT_EQ(group.Reserved, -1);
  EXPECT_EQ(group.ColumnColor, -1);
  EXPECT_EQ(group.AlertSettings.Inherit, 1);
}

// A new group takes one more than the highest id: 1 on an empty list, then 8 after group 7 is
// added; FindGroup gives nullptr for an id it lacks.
TEST_F(BidGroupTest, AddGroupTakesTheNextId) {
  CBidGroupList& list = GetBidGroupList();
  EXPECT_EQ(list.AddGroup()->GroupId, 1);
  AddGroup(7, "seven");
  EXPECT_EQ(list.AddGroup()->GroupId, 8);
  EXPECT_EQ(list.FindGroup(7)->Name, "seven");
  EXPECT_EQ(list.FindGroup(5), nullptr);
}

// The first holder of an id keeps it and each later duplicate gets the next id above the current
// highest, so {3, 3, 5} becomes {3, 6, 5}; OnOptionsLoaded returns 1 even when nothing changes or
// the list is empty.
TEST_F(BidGroupTest, RenumberGivesDuplicatesFreshIds) {
  const struct {
    std::vector<int> before, after;
  } cases[] = {
      {{3, 3, 5}, {3, 6, 5}},
      {{1, 1, 1}, {1, 2, 3}},
      {{2, 4, 2, 4}, {2, 4, 5, 6}},
      {{1, 2, 3}, {1, 2, 3}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    CBidGroupList list;
    for (int id : c.before) list.Add(new CBidGroup(id, "g", -1));
    EXPECT_EQ(list.OnOptionsLoaded(), 1);
    std::vector<int> ids;
    for (int i = 0; i < list.GetSize(); ++i) ids.push_back(list.GetGroup(i)->GroupId);
    EXPECT_EQ(ids, c.after);
  }
}

TEST_F(BidGroupTest, DisplayNameWithCount) {
  CBidGroup group(1, "Cameras", -1);
  std::string name;
  EXPECT_EQ(group.GetDisplayName(name), "Cameras");
  group.AuctionCount = 4;
  // The count is appended only when nonzero.
  EXPECT_EQ(group.GetDisplayName(name), "Cameras (4)");
}

TEST_F(BidGroupTest, UpdateAuctionCountsCountsAndSortsByName) {
  AddGroup(1, "zoom");
  AddGroup(2, "Alpha");
  AddGroup(3, "beta");
  AddAuction(1, kStateOpen);
  AddAuction(1, kStateWon);
  AddAuction(3, kStateOpen);
  // Group 0 counts as ungrouped, so the grouped total is 4 and the ungrouped 1.
  AddAuction(9, kStateOpen);  // a deleted group: grouped, counted nowhere
  AddAuction(0, kStateOpen);
  CBidGroupList& list = GetBidGroupList();
  EXPECT_EQ(list.UpdateAuctionCounts(), 1);
  EXPECT_EQ(list.GetGroupedCount(), 4);
  EXPECT_EQ(list.GetUngroupedCount(), 1);
  EXPECT_EQ(list.GetGroup(0)->Name, "Alpha");
  EXPECT_EQ(list.GetGroup(1)->Name, "beta");
  EXPECT_EQ(list.GetGroup(2)->Name, "zoom");
  EXPECT_EQ(list.FindGroup(1)->AuctionCount, 2);
  EXPECT_EQ(list.FindGroup(2)->AuctionCount, 0);
  EXPECT_EQ(list.FindGroup(3)->AuctionCount, 1);
}

// In heading mode (fourth argument 1) lines whose count is zero are omitted; the auctions found
// are appended to the passed list and their counts go into the summary.
TEST_F(BidGroupTest, HeadingSummaryLeavesZeroLinesOut) {
  AddGroup(2, "Lenses", 1);
  AddAuction(2, kStateOpen);
  AddAuction(2, kStateOutbid);
  AddAuction(2, kStateWon);
  char text[1024] = "";
  GroupSummary summary;
  CObjectList list(false);
  EXPECT_NE(CountGroupStates(2, text, sizeof(text), 1, &list, &summary), nullptr);
  EXPECT_STREQ(text,
               "\n____________________________"
               "\nGroup: Lenses (1)"
               "\n3   Auctions in group"
               "\n2   Open items"
               "\n    1   Outbid"
               "\n1   Closed items"
               "\n    1   Won auctions");
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(summary.Auctions, 3);
  EXPECT_EQ(summary.Open, 2);
  EXPECT_EQ(summary.Won, 1);
}

// Tabular mode keeps every line, leaving a blank count column for zeros, and appends after the
// text already in the buffer; group 5's auction is not counted, and the web-pending flag is
// counted in WebPending.
TEST_F(BidGroupTest, TabularSummaryKeepsEveryLine) {
  AddGroup(4, "Watches");
  AddAuction(4, kStatePending, 1, kItemWebSnipePending);
  AddAuction(4, kStateHighBidder);
  AddAuction(4, kStateLost);
  AddAuction(5, kStateLost);
  char text[1024] = "prefix\n";
  GroupSummary summary;
  CountGroupStates(4, text, sizeof(text), 0, nullptr, &summary);
  EXPECT_STREQ(text,
               "prefix\n"
               "3  \t Auctions in group\n"
               "2  \t Open items\n"
               "   \t      Outbid\n"
               "1  \t      High Bidder\n"
               "1  \t      Pending bids\n"
               "1  \t Closed items\n"
               "   \t      Won auctions\n"
               "1  \t      Lost auctions\n");
  EXPECT_EQ(summary.WebPending, 1);
  EXPECT_STREQ(summary.Name, "Watches");
}

// An unknown group returns nullptr but still writes the zero template, and the heading has an
// empty name with (0).
TEST_F(BidGroupTest, MissingGroupGivesAnEmptySummary) {
  char text[256] = "";
  EXPECT_EQ(CountGroupStates(42, text, sizeof(text), 0, nullptr, nullptr), nullptr);
  EXPECT_STREQ(
      text,
      "0  \t Auctions in group\n   \t Open items\n   \t      Outbid\n   \t      High Bidder\n"
      "   \t      Pending bids\n   \t Closed items\n   \t      Won auctions\n   \t      Lost auctions\n");
  char heading[256] = "";
  CountGroupStates(42, heading, sizeof(heading), 1, nullptr, nullptr);
  EXPECT_STREQ(heading, "\n____________________________\nGroup:  (0)");
}

// Twenty bytes hold nineteen characters, so the heading stops after a newline and eighteen
// underscores.
TEST_F(BidGroupTest, SummaryIsBoundedByTheBuffer) {
  AddGroup(1, "A");
  AddAuction(1, kStateOpen);
  char text[20] = "";
  CountGroupStates(1, text, sizeof(text), 1, nullptr, nullptr);
  EXPECT_STREQ(text, "\n__________________");
}

// With the third argument 1 an empty entry with data 0 comes first, each group's entry carries its
// id, and the entry for id 8 is selected at index 2; with id 0 and no empty entry nothing is
// selected.
TEST_F(BidGroupTest, ComboListsTheGroupsWithTheirIds) {
  AddGroup(3, "First");
  AddGroup(8, "Second");
  HWND combo = ::CreateWindowExA(0, "COMBOBOX", "", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  FillBidGroupCombo(combo, 8, 1);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(combo, CB_GETITEMDATA, 1, 0), 3);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  FillBidGroupCombo(combo, 0, 0);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  ::DestroyWindow(combo);
}

// The UI thread's lock-free read of the groups: made on another thread it is
// reported (and still answered); made on the UI thread (the test's main
// thread), or by another thread through lock #1, it is not.
TEST_F(BidGroupTest, OnlyTheUiThreadReadsTheGroupsWithoutTheLock) {
  AddGroup(6, "six");
  const struct {
    const char* name;
    bool onUiThread;
    bool underLock;
    bool reported;
  } cases[] = {
      {"the UI thread's read", true, false, false},
      {"another thread's read without the lock", false, false, true},
      {"another thread's read under lock #1", false, true, false},
  };
  // Each case gets its own recorder, so breaches from one case are not counted in another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockOrderRecorder recorder;
    std::string found;
    auto read = [&found, &c] {
      if (c.underLock) {
        CDataLockHold lock;
        const CBidGroup* group = lock.Held() ? GetBidGroupList().FindGroup(6) : nullptr;
        found = group != nullptr ? group->Name : "";
        return;
      }
      const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(6);
      found = group != nullptr ? group->Name : "";
    };
    // Joining the thread before the checks makes found and the recorder's breaches complete when
    // they are read.
    if (c.onUiThread)
      read();
    else
      std::thread(read).join();
    EXPECT_EQ(found, "six") << "the read is answered";
    const auto breaches = recorder.Breaches();
    ASSERT_EQ(breaches.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_NE(breaches[0].find("the bid groups"), std::string::npos) << breaches[0];
    }
  }
}

}  // namespace
