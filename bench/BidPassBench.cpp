// One bid pass over 10,000 auctions: mostly watched auctions, a tenth of
// them sniped with bid times spread over the next hours, so that the pass
// walks every auction and queues the few refreshes and pre-bids that fall
// due. The queued requests are taken out again after every pass.
#include <cstdio>
#include <string>

#include "bench/BenchHarness.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "auctions/CyclePass.h"
#include "site/EbayClock.h"
#include "base/SyncObjects.h"
#include "tests/support/AuctionListAccess.h"

int main() {
  const CTime start(2026, 4, 10, 12, 0, 0);
  CTime now = start;
  if (!StartBenchQueue(start, now)) return 1;

  CAuctionList list;
  list.InstallModelHooks();
  for (int i = 0; i < 10000; ++i) {
    auto* auction = new CAuctionItem(0);
    std::snprintf(auction->ItemNumber, sizeof(auction->ItemNumber), "3%011d", i);
    auction->State = kStateOpen;
    auction->ListingKind = kListingAuction;
    auction->EndTime = start + CTimeSpan(60 + (i * 7) % 36000);
    auction->NextRefreshTime = start + CTimeSpan(900);
    if (i % 10 == 0) {
      auction->State = kStatePending;
      auction->SnipeKind = kSnipeAtBidTime;
      auction->LeadSeconds = 8;
      auction->MaxBid = 5000;
    }
    ListedOf(list).Add(auction);
  }

  CCyclePass pass;
  int second = 0;
  RunBenchmark("BidPass 10000 auctions", 200, [&] {
    now = start + CTimeSpan(second++);
    list.CheckAuctionsTick(pass);
    CRequestQueue& queue = GetRequestQueue();
    while (CRequest* request = queue.GetNextRequest(0, 0, 0)) queue.RequestDone(0, request, 0, 0);
  });
  GetSyncObjects().CloseSyncObjects();
  return 0;
}
