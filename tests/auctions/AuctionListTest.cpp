// The auction collection: known and deleted numbers, adding, deleting and
// the clean-ups, the view filters, refresh scheduling and the countdown,
// setting a snipe.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "auctions/AuctionItemPool.h"
#include "auctions/ItemEntry.h"
#include "settings/AppSettings.h"
#include "settings/BlockedSeller.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/HeldLock.h"

namespace {

// Gives the fixture one more helper, used by the countdown tests below to put an auction in a
// group whose own refresh round is already due.
class AuctionListTest : public AuctionListFixture {
protected:
  // A group with a refresh period of its own, whose round is due at once;
  // 0 (no group) when seconds is 0.
  int GroupWithRoundDue(int seconds) {
    // 0 goes straight to AddAuction's groupId, so the auction has no group and only the
    // collection's round applies.
    if (seconds == 0) return 0;
    CBidGroup* group = AddGroup(0);
    group->RefreshSeconds = seconds;
    // Backdating the creation by seconds + 100 puts the group past one full period. For example,
    // 600 gives a creation 700 s ago, the same setup that shows "waiting" in CountdownTexts.
    group->CreatedTime = CurrentTime() - CTimeSpan(seconds + 100);
    return group->GroupId;
  }
};

// Once an auction is deleted, its number is in deleted items. The third argument of IsNewItem
// decides whether that counts.
TEST_F(AuctionListTest, NumberInDeletedItemsIsNotNewAndCountsTheHit) {
  CAuctionItem* auction = AddAuction("210000000001");
  CObjectList items(auction, false);
  EXPECT_EQ(m_list->DeleteAuctions(0, nullptr, items, 0, 0, 0, 0).Queued(), 1);
  int hits = 0;
  // With 0, the deleted number is still reported new and hits is not touched. Only the call with 1
  // below treats it as known and adds to hits.
  EXPECT_EQ(m_list->IsNewItem("210000000001", nullptr, 0, &hits), 1);
  EXPECT_EQ(m_list->IsNewItem("210000000001", nullptr, 1, &hits), 0);
  EXPECT_EQ(hits, 1);
  // An unknown number is new in either mode and leaves hits at 1.
  EXPECT_EQ(m_list->IsNewItem("210000000009", nullptr, 1, &hits), 1);
  EXPECT_EQ(hits, 1);
}

// Entries are checked against the listed auctions. The known number is only marked, and the new
// one becomes a listed auction with one request queued.
TEST_F(AuctionListTest, AddingEntriesSkipsKnownNumbersAndQueuesTheNewOnes) {
  AddAuction("220000000001");
  CObjectList entries(true);
  for (const char* number : {"220000000001", "220000000002"}) {
    auto* entry = new CItemEntry();
    CopyItemText(entry->ItemNumber, number);
    entry->GroupId = 0;
    entries.Add(entry);
  }
  CObjectList added;
  EXPECT_TRUE(m_list->AddAuctionEntries(128, nullptr, entries, added, nullptr, 1).Done());
  ASSERT_EQ(added.GetSize(), 1);
  // AlreadyLoaded is set on the entry whose number was already listed. It gets no Auction, and
  // nothing is queued for it.
  EXPECT_EQ(static_cast<CItemEntry*>(entries.GetAt(0))->AlreadyLoaded, 1);
  // The new entry's Auction is the same record that is handed back in added.
  EXPECT_EQ(static_cast<CItemEntry*>(entries.GetAt(1))->Auction, added.GetAt(0));
  EXPECT_EQ(m_list->GetCount(), 2);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  // 703 and 21 are the type and message the queue holds for an entry added this way.
  EXPECT_EQ(taken[0].type, 703);
  EXPECT_EQ(taken[0].message, 21);
  EXPECT_EQ(taken[0].item, "220000000002");
}

// Only a bare item number is accepted. A repeat, a link holding a number, a five-digit number and
// null each add nothing and queue nothing.
TEST_F(AuctionListTest, AddingByTextTakesOnlyItemNumbers) {
  AddAuction("220000000001");
  EXPECT_EQ(m_list->AddAuctionByText("220000000009").Added(), 1);
  EXPECT_EQ(m_list->AddAuctionByText("220000000009").Added(), 0);  // already known
  EXPECT_EQ(m_list->AddAuctionByText("http://www.ebay.com/itm/220000000008").Added(), 0);
  EXPECT_EQ(m_list->AddAuctionByText("12345").Added(), 0);
  EXPECT_EQ(m_list->AddAuctionByText(nullptr).Added(), 0);
  // 2 is the fixture-made auction plus the one added by the first call.
  EXPECT_EQ(m_list->GetCount(), 2);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].item, "220000000009");
}

// Sellers are merged by exact name. The row with an empty seller is skipped, so five rows give two
// sellers.
TEST_F(AuctionListTest, CollectSellersKeepsTheBestKnownFiguresPerName) {
  struct Row {
    const char* number;
    const char* seller;
    int feedback, positive, topRated;
  } rows[] = {
      {"220000000001", "anna", 10, 98, 0}, {"220000000002", "anna", 250, 99, 1},
      {"220000000003", "Anna", 5, 90, 0},  // another name: names are exact
      {"220000000004", "", 900, 100, 1},   // no seller: skipped
      {"220000000005", "anna", 40, 97, 0},
  };
  for (const Row& r : rows) {
    CAuctionItem* a = AddAuction(r.number);
    CopyItemText(a->Seller, r.seller);
    a->SellerFeedback = r.feedback;
    a->SellerPositive = r.positive;
    a->TopRatedSeller = r.topRated;
  }
  CObjectList sellers(false);
  // Mode 0 gathers the sellers of the listed auctions. The test expects anna, first in rows, at
  // index 0 and Anna at index 1.
  ASSERT_EQ(m_list->CollectSellers(sellers, 0), 2);
  auto* anna = static_cast<CBlockedSeller*>(sellers.GetAt(0));
  auto* other = static_cast<CBlockedSeller*>(sellers.GetAt(1));
  EXPECT_EQ(anna->Name, "anna");
  // 250, 99 and 1 are the largest of anna's three rows for each figure; all three come from the
  // second row.
  EXPECT_EQ(anna->Value1, 250);
  EXPECT_EQ(anna->Value2, 99);
  EXPECT_EQ(anna->Value3, 1);
  EXPECT_EQ(other->Name, "Anna");
  EXPECT_EQ(other->Value1, 5);
}

// Mode 1 returns the blocked sellers from the settings rather than the auctions' sellers.
TEST_F(AuctionListTest, CollectSellersModeOneCopiesTheBlockedSellers) {
  CObjectList& blocked = GetAppSettings().BlockedSellers;
  blocked.Add(new CBlockedSeller("spammer"));
  CObjectList sellers(false);
  EXPECT_EQ(m_list->CollectSellers(sellers, 1), 1);
  EXPECT_EQ(static_cast<CBlockedSeller*>(sellers.GetAt(0))->Name, "spammer");
  EXPECT_NE(sellers.GetAt(0), blocked.GetAt(0));  // a copy the caller owns
  // Empties the shared settings list so the entry does not reach later tests.
  blocked.RemoveAll();
}

// Deleting runs in two steps: first from listed to deleted, then from deleted to removed. Each
// step queues one request.
TEST_F(AuctionListTest, DeletingMovesToDeletedItemsOrRemovesForGood) {
  CAuctionItem* first = AddAuction("230000000001");
  CAuctionItem* second = AddAuction("230000000002");
  CObjectList one(first, false);
  EXPECT_EQ(m_list->DeleteAuctions(0, nullptr, one, 0, 0, 0, 0).Queued(), 1);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 717);
  // The first step queues type 717 at priority 20.
  EXPECT_EQ(taken[0].priority, 20);
  EXPECT_EQ(ListedOf(*m_list).IndexOf(first), -1);
  EXPECT_EQ(DeletedOf(*m_list).IndexOf(first), 0);
  EXPECT_NE(first->State & kStateDeleted, 0);
  // The sixth argument 1 takes an already deleted auction out for good. kStateDeleted is cleared
  // and kStateRemoved is set.
  EXPECT_TRUE(m_list->DeleteAuctions(0, nullptr, one, 0, 0, 1, 0).Done());
  EXPECT_EQ(DeletedOf(*m_list).IndexOf(first), -1);
  EXPECT_EQ(RemovedOf(*m_list).IndexOf(first), 0);
  EXPECT_EQ(first->State & (kStateDeleted | kStateRemoved), kStateRemoved);
  EXPECT_EQ(TakeQueued().size(), 1u);
  // GetCount counts listed auctions only, so the removed first no longer counts and second moves
  // to index 0.
  EXPECT_EQ(m_list->GetCount(), 1);
  EXPECT_EQ(AuctionAt(*m_list, 0), second);
}

TEST_F(AuctionListTest, PurgeTakesWhatWasDeletedMoreThanFiveMinutesAgoOutForGood) {
  GetAppSettings().DeletedItemsDays = 30;
  CAuctionItem* recent = AddAuction("240000000001");
  CAuctionItem* old = AddAuction("240000000002");
  CObjectList items;
  items.Add(recent);
  items.Add(old);
  EXPECT_TRUE(m_list->DeleteAuctions(0, nullptr, items, 0, 0, 0, 0).Done());
  // Drains the two requests the deletion queued, so the purge is judged alone.
  TakeQueued();
  const CTime now = CurrentTime();
  // An end 40 days back is past DeletedItemsDays of 30 for both auctions. The deletion age then
  // decides: 400 s is over five minutes and 240 s is not.
  recent->EndTime = old->EndTime = now - CTimeSpan(40, 0, 0, 0);
  recent->DeletedTime = now - CTimeSpan(240);
  old->DeletedTime = now - CTimeSpan(400);
  // The serial is read here to prove that the purge announced the leaving of the old record.
  const uint64_t before = m_list->GetLeaveSerial();
  EXPECT_EQ(m_list->PurgeDeletedItems(), 1);
  ASSERT_EQ(DeletedOf(*m_list).GetSize(), 1);
  EXPECT_EQ(DeletedOf(*m_list).GetAt(0), recent);
  // Not freed at once: it left the one way out, announced.
  EXPECT_EQ(RemovedOf(*m_list).IndexOf(old), 0);
  // Only the removed bit is left inside kStateDeletedBits, as after a for-good delete.
  EXPECT_EQ(old->State & kStateDeletedBits, kStateRemoved);
  EXPECT_GT(m_list->GetLeaveSerial(), before);
}

namespace {
// A window that takes the collection's leaving notices and never handles
// them (a UI thread that has not got to them yet).
HWND MakeNoticeWindow() {
  // A message-only window of the STATIC class. This thread never pumps its queue, so posted
  // notices stay unhandled.
  return ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}
// reach returns a release callback. An empty one means nothing holds the record, so the first
// sweep must already free it.
struct SweepCase {
  const char* name;
  // Sets up what may still reach the record that left; returns what lets it go.
  std::function<std::function<void()>(CAuctionList&, CAuctionItem*)> reach;
};
}  // namespace

// A record removed for good is freed only once the UI thread handled the
// notice of its leaving, no request names it and no hold older than its
// leaving lives; how long ago it left does not matter.
TEST_F(AuctionListTest, SweepFreesOnlyWhatNothingCanReach) {
  CRequestQueue& queue = GetRequestQueue();
  const SweepCase cases[] = {
      {"nothing reaches it", [](CAuctionList&, CAuctionItem*) { return std::function<void()>(); }},
      {"the notice is not handled yet",
       [](CAuctionList& list, CAuctionItem*) {
         // For this case reach runs after RemoveForGood, so the serial read here already covers
         // this leaving. Acknowledging it acts for the UI thread.
         const uint64_t serial = list.GetLeaveSerial();
         return std::function<void()>([&list, serial] { list.AcknowledgeLeave(serial); });
       }},
      {"a pending request names it",
       [&](CAuctionList&, CAuctionItem* a) {
         // A type 702 request naming the auction stays pending until TakeQueued takes it and ends
         // it.
         EXPECT_NE(queue.AddRequest(0, 702, a, nullptr, 60, -1, nullptr, 5, 0, 0, 1), nullptr);
         return std::function<void()>([&] { TakeQueued(); });
       }},
      {"a running request names it",
       [&](CAuctionList&, CAuctionItem* a) {
         EXPECT_NE(queue.AddRequest(0, 702, a, nullptr, 60, -1, nullptr, 5, 0, 0, 1), nullptr);
         // Taking the request as a worker would makes it running rather than pending. Only
         // RequestDone in the callback ends it.
         CRequest* running = queue.GetNextRequest(0, 0, 0);
         EXPECT_NE(running, nullptr);
         return std::function<void()>([&queue, running] { queue.RequestDone(0, running, 0, 0); });
       }},
      {"a hold older than its leaving",
       [](CAuctionList& list, CAuctionItem*) {
         // std::function needs a copyable callable, so the move-only hold is wrapped in a
         // shared_ptr. reset() then destroys the hold when the callback runs. The hold exists
         // before the leaving.
         auto hold = std::make_shared<std::unique_ptr<CAuctionHold>>(std::make_unique<CAuctionHold>(list));
         return std::function<void()>([hold] { hold->reset(); });
       }},
  };
  HWND notices = MakeNoticeWindow();
  ASSERT_NE(notices, nullptr);
  int n = 0;
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case its own twelve-digit number: 241000000000, 241000000001 and so on.
    const std::string number = "24100000000" + std::to_string(n++);
    CAuctionItem* auction = AddAuction(number.c_str());
    // The notice case must set its reach after the leaving, since its serial exists only then. The
    // hold and request cases must set theirs before it.
    const bool unhandled = std::string(c.name) == "the notice is not handled yet";
    // The hold and the request come before the leaving; the notice with it.
    std::function<void()> letGo;
    if (!unhandled) letGo = c.reach(*m_list, auction);
    // Only the notice case gets a window. The others have no notice pending, so only their own
    // reach can keep the record.
    m_list->NoticeWindow = unhandled ? notices : nullptr;
    // A freed record goes back to AuctionItemPool, so the block count drops by exactly one after
    // the final sweep.
    const size_t blocks = AuctionItemPool::BlocksInUse();
    EXPECT_EQ(m_list->RemoveForGood(CObjectList(auction, false), 0), 1);
    if (unhandled) letGo = c.reach(*m_list, auction);
    // A record that left long ago is no freer for it.
    auction->DeletedTime = CurrentTime() - CTimeSpan(10, 0, 0, 0);
    if (letGo) {
      EXPECT_EQ(m_list->SweepRemovedItems(), 0);
      EXPECT_EQ(RemovedOf(*m_list).IndexOf(auction), 0);
      // Comparing the number, including its terminating null, checks that the record's memory is
      // intact while something can still reach it.
      EXPECT_EQ(std::memcmp(auction->ItemNumber, number.c_str(), number.size() + 1), 0);
      letGo();
    }
    // Once released, the same sweep frees the one record and empties the removed list.
    EXPECT_EQ(m_list->SweepRemovedItems(), 1);
    EXPECT_TRUE(RemovedOf(*m_list).IsEmpty());
    EXPECT_EQ(AuctionItemPool::BlocksInUse(), blocks - 1);
  }
  // A hold made after a leaving keeps nothing of it.
  CAuctionItem* auction = AddAuction("241000000099");
  m_list->NoticeWindow = nullptr;
  m_list->RemoveForGood(CObjectList(auction, false), 0);
  // This hold is younger than the leaving, so the sweep frees the record despite it.
  CAuctionHold later(*m_list);
  EXPECT_EQ(m_list->SweepRemovedItems(), 1);
  ::DestroyWindow(notices);
}

// Six auctions, one per state. The second has a snipe (lead 10) and both web flags; the third
// carries kItemOwnHighBidder.
TEST_F(AuctionListTest, FiltersByCode) {
  AddAuction("250000000001", kStateOpen);
  AddAuction("250000000002", kStatePending, 10)->ItemFlags |= kItemWebSnipePending | kItemWebSyncNeeded;
  AddAuction("250000000003", kStateHighBidder)->ItemFlags |= kItemOwnHighBidder;
  AddAuction("250000000004", kStateWon);
  AddAuction("250000000005", kStateLost);
  AddAuction("250000000006", kStateSellingOpen);
  struct FilterCase {
    int code;
    int count;
  };
  // Open counts 4 (open, pending, high bidder, selling open) and closed counts 2 (won, lost). A
  // plain state such as kStateLost also works as a code.
  const FilterCase cases[] = {{kFilterEvery, 6},          {kFilterOpen, 4},    {kFilterClosed, 2},
                              {kFilterOpenHighBidder, 1}, {kFilterNoSnipe, 3}, {kFilterSelling, 1},
                              {kFilterPendingSnipes, 1},  {kStateLost, 1},     {kFilterDeleted, 0}};
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.code);
    CObjectList out;
    EXPECT_EQ(m_list->CollectByState(out, c.code, 0, 0), c.count);
  }
  CObjectList out;
  int web = 0, sync = 0;
  // The web and sync counters each find the one auction with kItemWebSnipePending and
  // kItemWebSyncNeeded.
  EXPECT_EQ(m_list->CollectAuctions(out, kFilterEvery, 0, 0, nullptr, &web, &sync), 2);
  EXPECT_EQ(web, 1);
  EXPECT_EQ(sync, 1);
}

TEST_F(AuctionListTest, RefreshIntervalAndJitter) {
  CAuctionItem* auction = AddAuction("260000000001");
  const CTime now = CurrentTime();
  // Passing now makes the next refresh measurable from the same instant. With RandomizeRefreshTime
  // 0 it is exactly the period of 900.
  m_list->GetRandomJitter(auction, &now);
  EXPECT_EQ((auction->NextRefreshTime - now).GetTotalSeconds(), 900);
  GetAppSettings().RefreshFixedLess = 1;
  auction->ListingKind = kListingFixedPrice;
  m_list->GetRandomJitter(auction, &now);
  // With RefreshFixedLess set, a fixed-price listing waits twice the period: 1800 s.
  EXPECT_EQ((auction->NextRefreshTime - now).GetTotalSeconds(), 1800);
  CBidGroup* never = AddGroup(0);
  never->RefreshSeconds = -1;
  auction->GroupId = never->GroupId;
  // A group's RefreshSeconds of -1 gives an interval of 99999999, far beyond any round.
  EXPECT_EQ(m_list->GetRefreshInterval(auction), 99999999);
}

TEST_F(AuctionListTest, CountdownTexts) {
  char text[32];
  m_list->RefreshCounter = 899;
  // At counter 899 this call starts the round. The next tick then shows 900 - 1 = 899 s left,
  // "14:59".
  m_list->FormatCountdown(0, text, sizeof(text));  // the round
  m_list->FormatCountdown(0, text, sizeof(text));
  EXPECT_STREQ(text, "14:59");
  CBidGroup* never = AddGroup(0);
  never->RefreshSeconds = -1;
  EXPECT_STREQ(m_list->FormatCountdown(never->GroupId, text, sizeof(text)), "--:--");
  CBidGroup* overdue = AddGroup(0);
  overdue->RefreshSeconds = 600;
  overdue->CreatedTime = CurrentTime() - CTimeSpan(700);
  // Period 600 and creation 700 s ago make the group overdue. Creation 100 s ago leaves 500 s,
  // "8:20".
  EXPECT_STREQ(m_list->FormatCountdown(overdue->GroupId, text, sizeof(text)), "waiting");
  overdue->CreatedTime = CurrentTime() - CTimeSpan(100);
  EXPECT_STREQ(m_list->FormatCountdown(overdue->GroupId, text, sizeof(text)), "8:20");
}

// The same round that leads to "14:59" queues one 702 refresh, for the open auction only; the won
// one is skipped.
TEST_F(AuctionListTest, CountdownRoundRefreshesOpenAuctionsOnly) {
  AddAuction("270000000001", kStateOpen);
  AddAuction("270000000002", kStateWon);
  char text[32];
  m_list->RefreshCounter = 899;
  m_list->FormatCountdown(0, text, sizeof(text));
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 702);
  EXPECT_EQ(taken[0].item, "270000000001");
}

// The countdown runs on the window's timer, which never waits for another
// thread's hold of lock #1: a round that finds the auctions held queues
// nothing and is queued at a later tick once they are free (the next tick
// for the collection's round, the next check of the groups for a group's).
TEST_F(AuctionListTest, ACountdownRoundThatFindsTheAuctionsHeldIsQueuedAtALaterTick) {
  // The collection's round is due at the tick after counter 899. A group's round waits for the
  // groups' check that counter 29 makes due, which comes again 30 ticks later.
  struct Case {
    const char* name;
    int groupSeconds;   // the auction's group's own period; 0: no group
    int counterBefore;  // RefreshCounter before the tick that is due
    int ticksToRetry;   // after the hold, the tick that queues the round
  };
  const Case cases[] = {
      {"the collection's round", 0, 899, 1},
      {"a group's round", 600, 29, 30},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty collection so the rounds queue only its auction.
    EXPECT_TRUE(ClearCollection(*m_list));
    const std::string number = "27000000010" + std::to_string(n++);
    const int groupId = GroupWithRoundDue(c.groupSeconds);
    AddAuction(number.c_str(), kStateOpen, 0, groupId);
    m_list->RefreshCounter = c.counterBefore;
    TakeQueued();
    char text[32];
    {
      // While kLockData is held, the tick must not block. It queues nothing, and the round stays
      // owed.
      HeldLock held(kLockData);
      ASSERT_TRUE(held.Held());
      m_list->FormatCountdown(0, text, sizeof(text));
      EXPECT_TRUE(TakeQueued().empty());
      if (c.groupSeconds == 0) {
        // The collection's countdown reads "0:00" while its round is owed.
        EXPECT_STREQ(text, "0:00");
      }
    }
    std::vector<TakenRequest> taken;
    // Only the last of ticksToRetry ticks may queue; every earlier tick must queue nothing.
    for (int tick = 0; tick < c.ticksToRetry; ++tick) {
      m_list->FormatCountdown(0, text, sizeof(text));
      const std::vector<TakenRequest> more = TakeQueued();
      taken.insert(taken.end(), more.begin(), more.end());
      if (tick + 1 < c.ticksToRetry) {
        EXPECT_TRUE(more.empty()) << "tick " << tick + 1;
      }
    }
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].item, number);
  }
}

// Lock #1, taken by another thread in the gap after the first hold of a
// queueing.
std::unique_ptr<HeldLock> g_heldInGap;
// Takes lock #1 at the first call only. Later calls in the same tick change nothing, and the int
// argument is ignored.
void TakeTheAuctionsInTheGap(int) {
  if (!g_heldInGap) g_heldInGap = std::make_unique<HeldLock>(kLockData);
}

// Nor does the queueing of a round that was collected wait: a hold that
// finds lock #2 or lock #1 busy queues nothing more and the tick goes on;
// the auctions not queued are queued at the next tick once the locks are
// free, each once.
TEST_F(AuctionListTest, ACountdownRoundWhoseQueueingFindsALockBusyQueuesTheRestAtTheNextTick) {
  struct Case {
    const char* name;
    int auctions;
    int groupSeconds;  // the auctions' group's own period; 0: no group
    int counterBefore;
    bool queueHeld;          // lock #2 held for the tick, else lock #1 taken after the first hold
    size_t queuedByTheTick;  // of the round, before the locks were free
  };
  // In the long round, 50 is what the first hold queues of 120 before the hook takes lock #1. The
  // other 70 must come at the next tick.
  const Case cases[] = {
      {"the collection's round, the queue held", 3, 0, 899, true, 0},
      {"a group's round, the queue held", 3, 600, 29, true, 0},
      {"a long round, the auctions taken after its first hold", 120, 0, 899, false, 50},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(ClearCollection(*m_list));
    const int groupId = GroupWithRoundDue(c.groupSeconds);
    std::vector<std::string> numbers;
    for (int k = 0; k < c.auctions; ++k) {
      // Every number has the same twelve digits, so sorting them as strings keeps the numeric
      // order. The sorted queue can then be compared with numbers as built.
      numbers.push_back(std::to_string(271100000000LL + 1000 * n + k));
      AddAuction(numbers.back().c_str(), kStateOpen, 0, groupId);
    }
    ++n;
    m_list->RefreshCounter = c.counterBefore;
    TakeQueued();
    char text[32];
    {
      std::unique_ptr<HeldLock> queueHeld;
      if (c.queueHeld) queueHeld = std::make_unique<HeldLock>(kLockRequestQueue);
      // The hook is set only for the gap case and cleared right after the tick, so later ticks run
      // without it.
      GetAuctionListServices().BetweenQueueHolds = c.queueHeld ? nullptr : TakeTheAuctionsInTheGap;
      m_list->FormatCountdown(0, text, sizeof(text));
      GetAuctionListServices().BetweenQueueHolds = nullptr;
    }
    // Freeing lock #1 here lets the next tick queue the rest.
    g_heldInGap.reset();
    std::vector<std::string> queued;
    for (const TakenRequest& request : TakeQueued()) queued.push_back(request.item);
    EXPECT_EQ(queued.size(), c.queuedByTheTick);
    // This tick queues what the blocked one left. The three ticks after it check that no auction
    // is queued a second time.
    m_list->FormatCountdown(0, text, sizeof(text));
    for (const TakenRequest& request : TakeQueued()) queued.push_back(request.item);
    for (int tick = 0; tick < 3; ++tick) {
      m_list->FormatCountdown(0, text, sizeof(text));
      EXPECT_TRUE(TakeQueued().empty()) << "a later tick queued again";
    }
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, numbers);
  }
}

// The end 10 s after kBidTime, with the lead 10 passed to PlacePendingBid, puts the bid time at
// 12:00:00. Being 30 s before it is inside PreBidLead 45.
TEST_F(AuctionListTest, SnipeCloseToItsBidTimeGetsItsPreBidAtOnce) {
  CAuctionItem* auction = AddAuction("280000000001");
  auction->EndTime = kBidTime + CTimeSpan(10);
  SetSecond(-30);
  m_list->PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "buyer", "secret", nullptr, 1, 0, 0);
  EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(auction->MaxBid, 5000);
  EXPECT_EQ(auction->State, kStatePending);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 727);
}

TEST_F(AuctionListTest, SnipeFarFromItsBidTimeQueuesNothingYet) {
  CAuctionItem* auction = AddAuction("280000000002");
  auction->EndTime = kBidTime + CTimeSpan(10);
  // 600 s before the bid time is outside PreBidLead 45, so the snipe is only stored.
  SetSecond(-600);
  m_list->PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "buyer", "", nullptr, 1, 0, 0);
  EXPECT_TRUE(TakeQueued().empty());
}

TEST_F(AuctionListTest, BidNowIsQueuedAtOnceWithItsRefreshBehind) {
  CAuctionItem* auction = AddAuction("280000000003");
  // A bid now is queued at once as 713, with a 725 request as its follow-up.
  m_list->PlacePendingBid(auction, kSnipeBidNow, 1, 0, 5000, 1, 0, "buyer", "", nullptr, 1, 0, 0);
  std::vector<TakenRequest> taken = TakeQueued();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].type, 713);
  EXPECT_EQ(taken[0].nextType, 725);
}

TEST_F(AuctionListTest, BidAtOnceQueuesTheRequestOfTheKindAsked) {
  struct KindCase {
    const char* name;
    int listingKind;
    bool immediatePayment;
    int kind;
    int type;
    int snipeKind;  // as stored
  };
  // Buy It Now on a fixed-price listing with immediate payment still queues 722, but it stores
  // kSnipeNone rather than the kind asked.
  const KindCase cases[] = {
      {"Buy It Now, immediate payment", kListingFixedPrice, true, kSnipeBuyItNow, 722, kSnipeNone},
      {"Buy It Now, fixed price", kListingFixedPrice, false, kSnipeBuyItNow, 722, kSnipeBuyItNow},
      {"Buy It Now, auction", kListingAuction, false, kSnipeBuyItNow, 722, kSnipeBuyItNow},
      {"bid at once, auction", kListingAuction, false, kSnipeBidNow, 713, kSnipeBidNow},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest wraps the body in one SetUp and one TearDown. Calling TearDown then SetUp per case
    // gives each case a fresh list and queue, and keeps the calls paired.
    TearDown();
    SetUp();
    CAuctionItem* auction = AddAuction("280000000004");
    auction->ListingKind = c.listingKind;
    auction->SetImmediatePayment(c.immediatePayment ? 1 : 0);
    m_list->PlacePendingBid(auction, c.kind, 1, 0, 5000, 1, 0, "buyer", "", nullptr, 1, 0, 0);
    EXPECT_EQ(auction->SnipeKind, c.snipeKind);
    std::vector<TakenRequest> taken = TakeQueued();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].type, c.type);
    EXPECT_EQ(taken[0].nextType, 725);
  }
}

TEST_F(AuctionListTest, GroupsThatAreGoneAreDropped) {
  CBidGroup* group = AddGroup(0);
  CAuctionItem* kept = AddAuction("290000000001", kStateOpen, 0, group->GroupId);
  CAuctionItem* orphan = AddAuction("290000000002", kStateOpen, 0, group->GroupId + 7);
  // One auction names a group that does not exist. Its id is set to 0 and the count of changes is
  // 1.
  EXPECT_EQ(m_list->ValidateGroupIds(nullptr), 1);
  EXPECT_EQ(kept->GroupId, group->GroupId);
  EXPECT_EQ(orphan->GroupId, 0);
}

}  // namespace

// Every period below 60, including 0 and negatives, is accepted and counts as 60; 60 itself is
// unchanged.
TEST_F(AuctionListTest, ARefreshPeriodBelowAMinuteCountsAsAMinute) {
  CAuctionItem* auction = AddAuction("280000000001", kStateOpen);
  CAppSettings& settings = GetAppSettings();
  for (int period : {0, -442, 1, 59, 60}) {
    SCOPED_TRACE(period);
    ASSERT_TRUE(settings.SetAutoRefresh(period));
    EXPECT_EQ(m_list->GetRefreshInterval(auction), 60);

    // Per-auction times, jittered: the next refresh is a minute or more away.
    settings.RandomizeRefreshTime = 1;
    const CTime now = CurrentTime();
    // Forty draws, each required to fall a minute or more ahead of now.
    for (int i = 0; i < 40; ++i) {
      m_list->GetRandomJitter(auction, &now);
      EXPECT_GE((auction->NextRefreshTime - now).GetTotalSeconds(), 60);
    }

    // Rounds counted by the countdown: one a minute, and no text below 0.
    settings.RandomizeRefreshTime = 0;
    m_list->RefreshCounter = 0;
    TakeQueued();
    char text[32];
    size_t refreshes = 0;
    // Starting from counter 0, 150 ticks cover two full 60-tick rounds but not a third. That makes
    // 2 refreshes, with no negative text.
    for (int second = 0; second < 150; ++second) {
      m_list->FormatCountdown(0, text, sizeof(text));
      EXPECT_EQ(std::string(text).find('-'), std::string::npos) << text;
      refreshes += TakeQueued().size();
    }
    EXPECT_EQ(refreshes, 2u);
  }
}

TEST_F(AuctionListTest, AGroupPeriodBelowAMinuteCountsAsAMinute) {
  CAuctionItem* auction = AddAuction("280000000002", kStateOpen);
  CBidGroup* quick = AddGroup(0);
  quick->RefreshSeconds = 10;
  auction->GroupId = quick->GroupId;
  // The group's period of 10 also counts as 60.
  EXPECT_EQ(m_list->GetRefreshInterval(auction), 60);
  // Under a period of 10, 40 s ago would be overdue. Under the 60-second floor it is not, so the
  // check queues nothing.
  quick->CreatedTime = CurrentTime() - CTimeSpan(40);
  char text[32];
  m_list->RefreshCounter = 29;
  TakeQueued();
  m_list->FormatCountdown(0, text, sizeof(text));  // the groups' check
  EXPECT_TRUE(TakeQueued().empty());
  // Still 20 seconds to go, not overdue.
  EXPECT_STRNE(m_list->FormatCountdown(quick->GroupId, text, sizeof(text)), "waiting");
}
