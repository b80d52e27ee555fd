// A snipe whose cancel cannot take lock #1 still stands, so nothing may claim
// that it was cancelled: not the cancel's answer, not the group and
// condition checks at the bid, not the notices to the windows.
#include <algorithm>

#include "framework/MessageWindow.h"
#include "auctions/CyclePass.h"
#include "base/EventLog.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "tests/auctions/AuctionListFixture.h"

namespace {

// The collection's own lock #1 is had allowedLocks more times, then refused
// (records' own accessors are not affected: they take the lock directly).
class LockRefusingList : public CAuctionList {
public:
  int Lock(int n) override {
    if (n == kLockData && allowedLocks >= 0 && allowedLocks-- == 0) {
      allowedLocks = 0;
      return 0;
    }
    return CAuctionList::Lock(n);
  }
  int allowedLocks = -1;  // -1: never refused
};

class CancelWithoutLockTest : public AuctionListFixture {
protected:
  void SetUp() override {
    AuctionListFixture::SetUp();
    auto list = std::make_unique<LockRefusingList>();
    m_refusing = list.get();
    m_list = std::move(list);
    m_list->InstallModelHooks();
    m_window = std::make_unique<CMessageWindow>();
    ASSERT_TRUE(m_window->Create());
    m_list->NoticeWindow = m_window->m_hWnd;
  }
  void TearDown() override {
    TakeUiCodes();
    m_window.reset();
    AuctionListFixture::TearDown();
  }

  // The codes of the WM_UI_MESSAGEs posted to the test's windows.
  std::vector<int> TakeUiCodes() {
    std::vector<int> codes;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_UI_MESSAGE, WM_UI_MESSAGE, PM_REMOVE)) {
      codes.push_back(static_cast<int>(msg.wParam));
      ReleaseUiMessage(reinterpret_cast<CUiMessage*>(msg.lParam));
    }
    return codes;
  }

  static int LogSize() {
    if (!AcquireLock(kLockEventLog)) return -1;
    const int size = GetEventLog().GetSize();
    ReleaseLock(kLockEventLog);
    return size;
  }

  LockRefusingList* m_refusing = nullptr;
  std::unique_ptr<CMessageWindow> m_window;
};

enum Check : int {
  kCancelDirect,
  kGroupQueueFull,
  kGroupWonFills,
  kConditionAtBid,
  kConditionEvaluated,
  kConditionTriggered,
  kGroupEnforced,
};

struct RefusedCase {
  const char* name;
  Check check;
  int allowedLocks;  // lock #1 holds of the collection had before the refusal
  int expected;      // the check's answer
};

// The group checks read the group's limit under a lock #1 of their own
// first.
const RefusedCase kRefusedCases[] = {
    {"cancel itself", kCancelDirect, 0, 0},
    {"group limit, bids already queued", kGroupQueueFull, 1, CAuctionList::kGroupLimitUnknown},
    {"group limit, a won auction fills it", kGroupWonFills, 2, CAuctionList::kGroupLimitUnknown},
    {"condition at the bid", kConditionAtBid, 1, CAuctionList::kConditionCancelFailed},
    {"condition evaluated", kConditionEvaluated, 0, CAuctionList::kConditionCancelFailed},
    {"condition triggered by an outcome", kConditionTriggered, 1, 0},
    {"group limit enforced after a win", kGroupEnforced, 2, 1},
};

TEST_F(CancelWithoutLockTest, RefusedCancelLeavesTheSnipeAndClaimsNothing) {
  for (const RefusedCase& c : kRefusedCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    CBidGroup* group = AddGroup(1);
    const bool grouped = c.check == kGroupQueueFull || c.check == kGroupWonFills || c.check == kGroupEnforced;
    CAuctionItem* auction = AddAuction("310000000001", kStatePending, 10, grouped ? group->GroupId : 0);
    CAuctionItem* other = AddAuction("310000000002", kStateOpen, 0, grouped ? group->GroupId : 0);
    if (c.check == kGroupQueueFull) {
      other->SnipeKind = kSnipeAtBidTime;
      other->LeadSeconds = 10;
      CObjectList queued(other, false);
      ASSERT_EQ(m_list->QueueBids(0, nullptr, queued, 0, 1), 1);
    }
    if (c.check == kGroupWonFills || c.check == kGroupEnforced) other->State = kStateWon;
    if (c.check == kConditionAtBid || c.check == kConditionEvaluated || c.check == kConditionTriggered) {
      auction->ConditionType = 2;  // bid only if the other was lost
      CopyItemText(auction->ConditionItem, other->ItemNumber);
      other->State = kStateWon;
    }
    TakeUiCodes();
    const int logged = LogSize();

    m_refusing->allowedLocks = c.allowedLocks;
    CObjectList one(auction, false);
    CObjectList none;
    int result = 0;
    switch (c.check) {
      case kCancelDirect:
        result = m_list->CancelPendingBids(0, one, 1, kCancelGroupLimit, 1, 0, nullptr);
        break;
      case kGroupQueueFull:
      case kGroupWonFills: result = m_list->CheckGroupLimit(none, auction, 0); break;
      case kConditionAtBid: result = m_list->CheckConditionAtBid(none, auction, 0); break;
      case kConditionEvaluated: result = m_list->EvaluateCondition(auction, other, 0); break;
      case kConditionTriggered: {
        CObjectList walked(other, false);
        m_list->TriggerConditionalBids(walked, 1, 0);
        break;
      }
      case kGroupEnforced: result = m_list->EnforceGroupLimit(group->GroupId, 0); break;
    }
    m_refusing->allowedLocks = -1;

    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
    EXPECT_EQ(auction->MaxBid, 5000);
    EXPECT_EQ(auction->LastResult, 0);
    EXPECT_EQ(LogSize(), logged);
    EXPECT_TRUE(TakeUiCodes().empty());
  }
}

// At the bid the pass neither bids nor reports a cancel it could not make;
// a later pass in the bid window, with the lock free, cancels it.
TEST_F(CancelWithoutLockTest, BidPassRetriesAConditionCancelItCouldNotMake) {
  CAuctionItem* auction = AddAuction("320000000001", kStatePending, 10);
  CAuctionItem* other = AddAuction("320000000002", kStateWon);
  auction->ConditionType = 2;
  CopyItemText(auction->ConditionItem, other->ItemNumber);
  CCyclePass pass;
  pass.ListWindow = m_window->m_hWnd;

  SetSecond(0);
  m_refusing->allowedLocks = 2;  // the walk and the condition's look-up
  m_list->CheckAuctionsTick(pass);
  m_refusing->allowedLocks = -1;
  EXPECT_TRUE(TakeQueued().empty());
  EXPECT_TRUE(TakeUiCodes().empty());
  EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);

  SetSecond(1);
  m_list->CheckAuctionsTick(pass);
  EXPECT_TRUE(TakeQueued().empty());
  std::vector<int> codes = TakeUiCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<int>(kUiConditionCancelled)), codes.end());
  EXPECT_EQ(auction->SnipeKind, kSnipeNone);
}

TEST_F(CancelWithoutLockTest, PlacingABidWithoutTheAuctionsLockAnswersFailure) {
  CAuctionItem* auction = AddAuction("330000000001");
  auction->EndTime = kBidTime + CTimeSpan(10);
  SetSecond(-30);
  GetSyncObjects().CloseSyncObjects();  // every lock wait now fails
  const int result =
      m_list->PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "buyer", "", nullptr, 1, 0, 0);
  std::string scope = ".x" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  EXPECT_EQ(result, CAuctionList::kPlaceBidLockFailed);
  EXPECT_EQ(auction->SnipeKind, kSnipeNone);
  EXPECT_EQ(auction->MaxBid, 0);
  EXPECT_TRUE(TakeQueued().empty());

  EXPECT_EQ(
      m_list->PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "buyer", "", nullptr, 1, 0, 0), 0);
  EXPECT_EQ(auction->SnipeKind, kSnipeAtBidTime);
}

}  // namespace
