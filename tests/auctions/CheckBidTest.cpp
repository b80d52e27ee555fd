// The checks a bid dialog makes before it sets a bid, the bid-group limit
// checked at the bid, and cancelling snipes with their log texts.
#include "site/Currency.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {

// Each case rebuilds the fixture with TearDown and SetUp, so settings, services and auctions set
// for one case do not carry into the next.
class CheckBidTest : public AuctionListFixture {};

// Selects the branch of ReasonsTable's switch that shapes the auction, group, clock or prompt
// answer before CheckBid runs.
enum Setup : int {
  kPlain,
  kWebSnipeNoLogin,
  kWebSnipeWithLogin,
  kGroupWonOther,
  kGroupOnlySelfHighBidder,
  kGroupUnknownOther,
  kGroupUnknownOtherStrict,
  kBuyItNowBelowMaxNo,
  kBuyItNowBelowMaxYes,
  kBelowMinimum,
  kBelowMinimumAtPriceLimit,
  kBidTimePassed,
  kClockNotSynchronised,
  kBidNowEnded,
  kGroupEndConflict,
  kGroupOtherEndsLater,
};

// kind, maxBid, ask and webSnipe go straight into CheckBid; expected is its answer.
struct BidCase {
  const char* name;
  Setup setup;
  int kind;
  int maxBid;
  int ask;
  int webSnipe;
  int expected;
};

// Worked pair: "group limit already won" and "web snipe skips group limit" share a setup and
// differ only in webSnipe 1, which turns kBidCheckGroupLimit into kBidCheckOk. With ask 1 the
// dialog stub returns 1 and is counted once, yet the answer is still kBidCheckGroupLimit.
const BidCase kCases[] = {
    {"plain snipe", kPlain, kSnipeAtBidTime, 5000, 0, 0, kBidCheckOk},
    {"no snipe kind", kPlain, kSnipeNone, 0, 0, 0, kBidCheckOk},
    {"web snipe without login", kWebSnipeNoLogin, kSnipeAtBidTime, 5000, 0, 1, kBidCheckNoWebSnipeLogin},
    {"web snipe with login", kWebSnipeWithLogin, kSnipeAtBidTime, 5000, 0, 1, kBidCheckOk},
    {"group limit already won", kGroupWonOther, kSnipeAtBidTime, 5000, 0, 0, kBidCheckGroupLimit},
    {"group limit asked, OK opens group", kGroupWonOther, kSnipeAtBidTime, 5000, 1, 0, kBidCheckGroupLimit},
    {"web snipe skips group limit", kGroupWonOther, kSnipeAtBidTime, 5000, 0, 1, kBidCheckOk},
    {"own high bid not counted", kGroupOnlySelfHighBidder, kSnipeAtBidTime, 5000, 0, 0, kBidCheckOk},
    {"unknown bidder tolerated", kGroupUnknownOther, kSnipeAtBidTime, 5000, 0, 0, kBidCheckOk},
    {"unknown bidder refused", kGroupUnknownOtherStrict, kSnipeAtBidTime, 5000, 0, 0, kBidCheckUnknownBidder},
    {"above Buy It Now, No", kBuyItNowBelowMaxNo, kSnipeAtBidTime, 5000, 1, 0, kBidCheckAboveBuyItNow},
    {"above Buy It Now, Yes", kBuyItNowBelowMaxYes, kSnipeAtBidTime, 5000, 1, 0, kBidCheckOk},
    {"above Buy It Now, not asked", kBuyItNowBelowMaxNo, kSnipeAtBidTime, 5000, 0, 0, kBidCheckOk},
    {"below minimum", kBelowMinimum, kSnipeAtBidTime, 1020, 0, 0, kBidCheckBelowMinimum},
    {"bid at once below minimum", kBelowMinimum, kSnipeBidNow, 1020, 0, 0, kBidCheckBelowMinimum},
    // A yen price held at the largest amount: the minimum must not wrap.
    {"below minimum at the price limit", kBelowMinimumAtPriceLimit, kSnipeAtBidTime, 2000000000, 0, 0,
     kBidCheckBelowMinimum},
    {"bid time passed", kBidTimePassed, kSnipeAtBidTime, 5000, 0, 0, kBidCheckTooLate},
    {"clock not synchronised", kClockNotSynchronised, kSnipeAtBidTime, 5000, 0, 0, kBidCheckTooLate},
    {"bid at once after the end", kBidNowEnded, kSnipeBidNow, 5000, 0, 0, kBidCheckTooLate},
    {"Buy It Now after the end", kBidNowEnded, kSnipeBuyItNow, 5000, 0, 0, kBidCheckTooLate},
    {"group snipe right after another's end", kGroupEndConflict, kSnipeAtBidTime, 5000, 0, 0,
     kBidCheckGroupLimit},
    {"group snipe well before another's", kGroupOtherEndsLater, kSnipeAtBidTime, 5000, 0, 0, kBidCheckOk},
};

// Counts calls to the stubbed group dialog for the ask case of kGroupWonOther.
int g_groupDialogs = 0;

TEST_F(CheckBidTest, ReasonsTable) {
  for (const BidCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    g_groupDialogs = 0;
    AuctionListServices& services = GetAuctionListServices();
    // Returns 1 without showing a dialog.
    services.RunGroupPropertiesDialog = [](int, HWND) {
      ++g_groupDialogs;
      return 1;
    };
    // The default second for every case; kBidTimePassed and kBidNowEnded move it to 1 and 11
    // below.
    SetSecond(-600);
    CAuctionItem* auction = AddAuction("120000000001", kStateOpen);
    auction->EndTime = kBidTime + CTimeSpan(10);
    switch (c.setup) {
      case kPlain: break;
      case kWebSnipeNoLogin: break;
      case kWebSnipeWithLogin: services.HasWebSnipeCredentials = [] { return true; }; break;
      case kGroupWonOther:
      case kGroupOnlySelfHighBidder:
      case kGroupUnknownOther:
      case kGroupUnknownOtherStrict: {
        // Credentials are stubbed present for every group case, so the web-snipe case is not
        // refused for a missing login first.
        services.HasWebSnipeCredentials = [] { return true; };
        CBidGroup* group = AddGroup(1);
        auction->GroupId = group->GroupId;
        if (c.setup == kGroupOnlySelfHighBidder) {
          auction->State = kStateHighBidder;
          auction->ItemFlags |= kItemOwnHighBidder;
        } else if (c.setup == kGroupWonOther) {
          // A won auction alone fills the limit of 1.
          AddAuction("120000000002", kStateWon, 0, group->GroupId);
        } else {
          // Closed with its high bidder unknown; OnUnknownStatus -1 refuses it, while the default
          // tolerates it.
          AddAuction("120000000002", kStateClosed, 0, group->GroupId)->ItemFlags |= kItemHighBidderUnknown;
          if (c.setup == kGroupUnknownOtherStrict) GetAppSettings().OnUnknownStatus = -1;
        }
        break;
      }
      case kBuyItNowBelowMaxNo:
        auction->BuyItNowPrice = 4000;
        // The prompt's answer: IDNO refuses the bid above the 4000 Buy It Now price, IDYES accepts
        // it, and ask 0 gives kBidCheckOk without asking.
        s_answer = IDNO;
        break;
      case kBuyItNowBelowMaxYes:
        auction->BuyItNowPrice = 4000;
        s_answer = IDYES;
        break;
      case kBelowMinimum:
        auction->Currency = &GetCurrencyTable()[kUsDollarId];
        auction->BidCount = 3;  // minimum is the price plus an increment
        break;
      case kBelowMinimumAtPriceLimit:
        auction->Currency = &GetCurrencyTable()[11];
        auction->SetCurrentPriceFromDouble(30000000.0);
        auction->BidCount = 3;
        break;
      case kBidTimePassed: SetSecond(1); break;
      // With the eBay time unset, the bid is refused as too late.
      case kClockNotSynchronised: GetEbayClock().SyncEbayTime = TimeNotSet; break;
      case kBidNowEnded: SetSecond(11); break;
      case kGroupEndConflict:
      case kGroupOtherEndsLater: {
        CBidGroup* group = AddGroup(1);
        auction->GroupId = group->GroupId;
        CAuctionItem* other = AddAuction("120000000003", kStatePending, 20, group->GroupId);
        // Its end is 20 s past kBidTime; this auction's bid time falls 30 s later.
        if (c.setup == kGroupEndConflict)
          auction->EndTime = other->EndTime + CTimeSpan(40);
        else
          auction->EndTime = other->EndTime - CTimeSpan(600);
        break;
      }
    }
    EXPECT_EQ(m_list->CheckBid(auction, c.kind, c.maxBid, 10, c.ask, c.webSnipe, nullptr), c.expected);
    // Only the ask case of a filled group must have opened the group dialog, exactly once.
    if (c.ask && c.setup == kGroupWonOther) {
      EXPECT_EQ(g_groupDialogs, 1);
    }
  }
}

// Describes the group around one pending snipe and the answer CheckGroupLimit must give.
struct LimitCase {
  const char* name;
  int limit;
  int otherState;  // 0: no other auction
  int otherFlags;
  int secondOtherState;  // 0: none
  int alreadyInBidList;  // another auction of the group already due this pass
  int onUnknown;
  int expected;
};

// Traced: a won auction alone passes with limit 2, but with a leading second auction it gives
// kCancelOtherHighBid; an unknown bidder fills limit 1 unless OnUnknownStatus 1 counts it as lost.
const LimitCase kLimitCases[] = {
    {"free group", 1, 0, 0, 0, 0, 0, 0},
    {"other won", 1, kStateWon, kItemOwnHighBidder, 0, 0, 0, kCancelGroupLimit},
    {"one won of two", 2, kStateWon, kItemOwnHighBidder, 0, 0, 0, 0},
    {"won and leading fill two", 2, kStateWon, kItemOwnHighBidder, kStateHighBidder, 0, 0,
     kCancelOtherHighBid},
    {"other leading", 1, kStateHighBidder, kItemOwnHighBidder, 0, 0, 0, kCancelOtherHighBid},
    {"other's bid due this pass", 1, kStatePending, 0, 0, 1, 0, kCancelNotGuaranteed},
    {"unknown bidder", 1, kStateClosed, kItemHighBidderUnknown, 0, 0, 0, kCancelUnknownInGroup},
    {"unknown bidder of two", 2, kStateClosed, kItemHighBidderUnknown, 0, 0, 0, 0},
    {"unknown counted as lost", 1, kStateClosed, kItemHighBidderUnknown, 0, 0, 1, 0},
};

TEST_F(CheckBidTest, GroupLimitAtTheBid) {
  for (const LimitCase& c : kLimitCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    GetAppSettings().OnUnknownStatus = c.onUnknown;
    CBidGroup* group = AddGroup(c.limit);
    CAuctionItem* auction = AddAuction("130000000001", kStatePending, 10, group->GroupId);
    CObjectList bidList;
    // A pending other gets 10 like the checked snipe; other states get 0.
    if (c.otherState != 0)
      AddAuction("130000000002", c.otherState, c.otherState == kStatePending ? 10 : 0, group->GroupId)
          ->ItemFlags |= c.otherFlags;
    if (c.secondOtherState != 0)
      AddAuction("130000000003", c.secondOtherState, 0, group->GroupId)->ItemFlags |= kItemOwnHighBidder;
    // Only then is the other auction in the list handed in, making its bid count as due this pass.
    if (c.alreadyInBidList) bidList.Add(m_list->FindAuction("130000000002"));
    EXPECT_EQ(m_list->CheckGroupLimit(bidList, auction, 0), c.expected);
    // Any non-zero answer cancels the snipe and is stored as its LastResult.
    EXPECT_EQ(auction->SnipeKind, c.expected == 0 ? kSnipeAtBidTime : kSnipeNone);
    if (c.expected != 0) {
      EXPECT_EQ(auction->LastResult, c.expected);
    }
  }
}

// The list handed in is empty, so only the bid queued by QueueBids can fill the limit of 1.
TEST_F(CheckBidTest, BidQueuedForAnotherGroupAuctionCountsTowardTheLimit) {
  CBidGroup* group = AddGroup(1);
  CAuctionItem* auction = AddAuction("130000000011", kStatePending, 10, group->GroupId);
  CAuctionItem* other = AddAuction("130000000012", kStatePending, 10, group->GroupId);
  CObjectList queued(other, false);
  ASSERT_EQ(m_list->QueueBids(0, nullptr, queued, 0, 1), 1);
  CObjectList none;
  EXPECT_EQ(m_list->CheckGroupLimit(none, auction, 0), kCancelNotGuaranteed);
}

// When lock #1 cannot be had the group cannot be counted: no bid goes in on
// this pass (here a won auction already fills the limit) and the snipe is
// left for a later pass to check.
TEST_F(CheckBidTest, GroupThatCannotBeCountedGetsNoBid) {
  CBidGroup* group = AddGroup(1);
  CAuctionItem* auction = AddAuction("130000000021", kStatePending, 10, group->GroupId);
  AddAuction("130000000022", kStateWon, 0, group->GroupId);
  CObjectList none;
  GetSyncObjects().CloseSyncObjects();  // every lock wait now fails
  const int result = m_list->CheckGroupLimit(none, auction, 0);
  // The sync objects are recreated under a name unique to the process before the checks; ASSERT
  // stops the test if that fails.
  std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  EXPECT_EQ(result, CAuctionList::kGroupLimitUnknown);
  EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
}

// Answers "" when the log lock cannot be had or the log is empty; otherwise it gives the text of
// the newest entry.
const char* LastLogText() {
  CEventLog& log = GetEventLog();
  if (!AcquireLock(kLockEventLog)) return "";
  const char* text = log.IsEmpty() ? "" : static_cast<CLogEntry*>(log.GetAt(log.GetSize() - 1))->Text;
  ReleaseLock(kLockEventLog);
  return text;
}

// One cancel per reason, with the condition auction handed in; reasons 258 and 284 name it in the
// text, the group reasons name the group, and reason 0 gives the generic text.
TEST_F(CheckBidTest, CancelTextsByReason) {
  struct TextCase {
    int reason;
    const char* text;
  };
  const TextCase cases[] = {
      {255, "Cancelling pending bid: another high-bid in group (Lenses)"},
      {256, "Cancelling pending bid: Bid group winning limit already reached.(Lenses)"},
      {258, "Conditional bid cancelled - condition not met  (condition when 140000000002 auction is won)"},
      {281,
       "Warning: cancelled pedning bid in group (Lenses) because of another high bid - winning not "
       "guaranteed."},
      {283,
       "Cancelling pending bid: Unknown high bidder on 140000000002, conditional bid logic issues (Lenses). "
       "Please set the status of 140000000002 manually."},
      {284,
       "Conditional bid cancelled - unknown high bidder on auction 140000000002. Please set the status of "
       "140000000002 manually."},
      {0, "Cancel peding bid"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.reason);
    TearDown();
    SetUp();
    CBidGroup* group = AddGroup(1);
    CAuctionItem* auction = AddAuction("140000000001", kStatePending, 10, group->GroupId);
    CAuctionItem* condition = AddAuction("140000000002");
    auction->ConditionType = 1;
    CopyItemText(auction->ConditionItem, "140000000002");
    CObjectList one(auction, false);
    // The answer is the number of snipes cancelled, here the single one.
    EXPECT_EQ(m_list->CancelPendingBids(0, one, 1, c.reason, 1, 0, condition), 1);
    EXPECT_STREQ(LastLogText(), c.text);
    EXPECT_EQ(auction->SnipeKind, kSnipeNone);
    EXPECT_EQ(auction->LeadSeconds, 0);
    EXPECT_EQ(auction->MaxBid, 0);
    // An open auction is set back to kStateOpen, and the reason is kept as LastResult.
    EXPECT_EQ(auction->State, kStateOpen);
    EXPECT_EQ(auction->LastResult, c.reason);
  }
}

// A won or lost auction keeps its state, and the won one's snipe kind is left as it was.
TEST_F(CheckBidTest, CancelNeverReopensAClosedAuction) {
  CAuctionItem* won = AddAuction("150000000001", kStateWon, 10);
  CAuctionItem* lost = AddAuction("150000000002", kStateLost, 10);
  CObjectList items;
  items.Add(won);
  items.Add(lost);
  m_list->CancelPendingBids(0, items, 1, 256, 1, 0, nullptr);
  EXPECT_EQ(won->State, kStateWon);
  EXPECT_EQ(lost->State, kStateLost);
  EXPECT_EQ(won->SnipeKind, kSnipeAtBidTime);
}

// The walked target is won: the ConditionType 1 snipe stays and the ConditionType 2 snipe is
// cancelled with 259.
TEST_F(CheckBidTest, WonConditionAuctionCancelsTheLostConditionAndKeepsTheWonOne) {
  CAuctionItem* target = AddAuction("160000000001", kStateWon);
  CAuctionItem* ifWon = AddAuction("160000000002", kStatePending, 10);
  ifWon->ConditionType = 1;
  CopyItemText(ifWon->ConditionItem, "160000000001");
  CAuctionItem* ifLost = AddAuction("160000000003", kStatePending, 10);
  ifLost->ConditionType = 2;
  CopyItemText(ifLost->ConditionItem, "160000000001");
  CObjectList walked(target, false);
  m_list->TriggerConditionalBids(walked, 1, 0);
  EXPECT_EQ(ifWon->SnipeKind, kSnipeAtBidTime);
  EXPECT_EQ(ifLost->SnipeKind, kSnipeNone);
  EXPECT_EQ(ifLost->LastResult, 259);
}

TEST_F(CheckBidTest, UnknownConditionBidderFollowsTheOption) {
  struct UnknownCase {
    int type;
    int onUnknown;
    bool kept;
  };
  // Traced: type 1 is kept with option 0 and cancelled with 1; type 2 is the reverse; type 3 is
  // kept with 0; option -1 cancels types 1 and 3.
  const UnknownCase cases[] = {{1, 0, true}, {1, 1, false},  {2, 1, true},  {2, 0, false},
                               {3, 0, true}, {1, -1, false}, {3, -1, false}};
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.onUnknown));
    TearDown();
    SetUp();
    GetAppSettings().OnUnknownStatus = c.onUnknown;
    CAuctionItem* target = AddAuction("170000000001", kStateClosed);
    target->ItemFlags |= kItemHighBidderUnknown;
    CAuctionItem* auction = AddAuction("170000000002", kStatePending, 10);
    auction->ConditionType = c.type;
    CopyItemText(auction->ConditionItem, "170000000001");
    // EvaluateCondition answers 0 when the snipe is kept and 1 when it is cancelled, and a cancel
    // stores 284.
    EXPECT_EQ(m_list->EvaluateCondition(auction, target, 0), c.kept ? 0 : 1);
    if (!c.kept) {
      EXPECT_EQ(auction->LastResult, 284);
    }
  }
}

}  // namespace
