// Auction records come from the record pool: a freed record's memory is
// taken by the next record, and other sizes are left to the heap.
#include <gtest/gtest.h>

#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionItemPool.h"
#include "tests/support/TestDataRoot.h"

TEST(AuctionItemPool, FreedRecordsAreReusedAndCounted) {
  UseTestDataRoot();
  const size_t before = AuctionItemPool::BlocksInUse();
  std::vector<CAuctionItem*> records;
  for (int i = 0; i < 600; ++i) records.push_back(new CAuctionItem(0));
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), before + 600);
  for (CAuctionItem* record : records)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % alignof(CAuctionItem), 0u);

  CAuctionItem* freed = records[123];
  CObject* asObject = freed;
  delete asObject;  // through the base, as the owning lists delete
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), before + 599);
  records[123] = new CAuctionItem(1);
  EXPECT_EQ(records[123], freed);
  EXPECT_STREQ(records[123]->ItemNumber, "");

  for (CAuctionItem* record : records) delete record;
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), before);

  void* other = AuctionItemPool::Allocate(24);
  EXPECT_EQ(AuctionItemPool::BlocksInUse(), before);
  AuctionItemPool::Free(other, 24);
}
