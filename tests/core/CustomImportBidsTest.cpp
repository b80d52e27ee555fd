// The custom import's "set bids": a line with a price adds the auction with
// a snipe at that price for the default account and the default snipe time,
// as the item dialog sets one; a line without a price adds it without a bid.
#include <gtest/gtest.h>

#include <string>

#include "core/SettingsTransfer.h"
#include "core/SettingsTransferDlg.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using CustomImportBidsTest = CoreFixture;

}  // namespace

TEST_F(CustomImportBidsTest, ALineWithAPriceSetsASnipeForTheDefaultAccount) {
  AddAccount("first", "pw-first");
  AddAccount("preferred", "pw-preferred", 1);
  GetAppSettings().SpineTime = 12;
  // Already in the list: the import leaves it as it is.
  CAuctionItem* known = AddAuction("445566778899");

  TempFolder temp;
  const std::string file = temp.File("bids.txt");
  ASSERT_TRUE(WriteWholeFile(file, "223344556677;110.55;\r\n334455667788;\r\n445566778899;25.00;\r\n"));
  CObjectList entries(true);
  ASSERT_EQ(ReadCustomImportFile(file.c_str(), 0, entries), kTransferOk);
  EXPECT_EQ(AddCustomImportEntries(entries), 2);

  struct Expected {
    const char* number;
    int snipeKind;
    int maxBid;
    int lead;
    const char* user;
    const char* password;
    int state;
  };
  const Expected expected[] = {
      {"223344556677", kSnipeAtBidTime, 11055, 12, "preferred", "pw-preferred", kStatePending},
      {"334455667788", kSnipeNone, 0, 0, "preferred", "pw-preferred", kStateOpen},
      {"445566778899", kSnipeNone, 0, 0, "", "", kStateOpen},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.number);
    CAuctionItem* auction = GetAuctionList().FindAuction(e.number, nullptr);
    ASSERT_NE(auction, nullptr);
    EXPECT_EQ(auction->SnipeKind, e.snipeKind);
    EXPECT_EQ(auction->MaxBid, e.maxBid);
    EXPECT_EQ(auction->LeadSeconds, e.lead);
    EXPECT_STREQ(auction->BidUserId, e.user);
    EXPECT_STREQ(auction->BidPassword, e.password);
    EXPECT_EQ(PlainState(auction->State), e.state);
  }
  EXPECT_EQ(known, GetAuctionList().FindAuction("445566778899", nullptr));
}
