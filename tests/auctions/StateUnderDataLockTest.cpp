// Deciding an auction's state needs the user's accounts (lock #5) and the
// auction (lock #1). Every path reads the accounts before lock #1: the
// bidding commands, the clearing of snipes, and a caller that already holds
// lock #1 and hands the accounts in. The lock order check sees each path,
// and the accounts still decide the state (the high bidder is one of them).
#include <functional>

#include "auctions/ItemState.h"
#include "base/LockOrder.h"
#include "settings/EbayAccount.h"
#include "tests/auctions/AuctionListFixture.h"
#include "tests/support/LockOrderFailure.h"
#include "tests/support/AppSettingsAccess.h"

namespace {
class StateUnderDataLockTest : public AuctionListFixture {
protected:
  void SetUp() override {
    AuctionListFixture::SetUp();
    auto* account = new CEbayAccount();
    account->SetUserName("second_account");
    AccountsOf(GetAppSettings()).Add(account);
  }
  void TearDown() override {
    AccountsOf(GetAppSettings()).DeleteAllObjects();
    AuctionListFixture::TearDown();
  }
};
}  // namespace

TEST_F(StateUnderDataLockTest, AccountsAreReadBeforeLockOne) {
  struct Case {
    const char* name;
    std::function<void(CAuctionList&, CAuctionItem*)> run;
  };
  const Case cases[] = {
      {"a snipe placed, the auction's lock taken by the call",
       [](CAuctionList& list, CAuctionItem* auction) {
         list.PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "", "", nullptr, 1, 0, 0);
       }},
      {"snipes cleared, the auction's lock taken by the call",
       [](CAuctionList& list, CAuctionItem* auction) {
         CObjectList one(auction, false);
         list.ClearSnipes(one, 1);
       }},
      {"a snipe placed by a caller that holds lock #1",
       [](CAuctionList& list, CAuctionItem* auction) {
         const OwnAccounts own = ReadOwnAccounts();
         ASSERT_EQ(AcquireLock(kLockData), 1);
         list.PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, 5000, 1, 10, "", "", nullptr, 1, 0, 0, &own);
         ReleaseLock(kLockData);
       }},
      {"snipes cleared by a caller that holds lock #1",
       [](CAuctionList& list, CAuctionItem* auction) {
         const OwnAccounts own = ReadOwnAccounts();
         ASSERT_EQ(AcquireLock(kLockData), 1);
         CObjectList one(auction, false);
         list.ClearSnipes(one, 0, &own);
         ReleaseLock(kLockData);
       }},
      {"a refresh's decision, the lock taken by the call",
       [](CAuctionList&, CAuctionItem* auction) { DeriveItemState(auction, 1, 1, 0, 0, 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char number[16];
    std::snprintf(number, sizeof(number), "35000000%04d", ++n);
    CAuctionItem* auction = AddAuction(number);
    // The user bid on eBay's page from one of his accounts.
    CopyItemText(auction->HighBidder, "second_account");
    auction->BidCount = 1;
    LockOrderRecorder recorder;
    c.run(*m_list, auction);
    for (const std::string& breach : recorder.Breaches()) ADD_FAILURE() << breach;
    EXPECT_EQ(HeldLockCount(kLockData), 0);
    EXPECT_EQ(HeldLockCount(kLockSettings), 0);
    EXPECT_EQ(PlainState(auction->State), kStateHighBidder);
    TakeQueued();
  }
}
