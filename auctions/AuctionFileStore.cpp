#include "auctions/AuctionFileStore.h"

#include "auctions/AuctionListMembers.h"
#include "auctions/BidGroupListMembers.h"
#include "base/LockCapabilities.h"

// Only binds the addresses: the auction file walks the lists under lock #1.
AuctionFileStore GetCollectionStore() NO_THREAD_SAFETY_ANALYSIS {
  AuctionFileStore store;
  CAuctionList& auctions = GetAuctionList();
  store.Auctions = &AuctionListMembers::Items(auctions);
  store.DeletedAuctions = &AuctionListMembers::Deleted(auctions);
  store.Groups = &BidGroupListMembers::Groups(GetBidGroupList());
  store.ClearAll = [] { return GetAuctionList().ClearAll(1).Code(); };
  // The groups first: auctions whose group is gone afterwards lose it.
  store.AfterLoad = [] {
    // Renumbering changes groups, which other threads read under lock #1;
    // skipped, duplicate group ids would stay, so a busy lock is waited for.
    if (LockDataOrLog("The auction data are busy; the bid groups loaded are renumbered once free")) {
      GetBidGroupList().OnOptionsLoaded();
      UnlockData();
    }
    GetAuctionList().OnOptionsLoaded();
  };
  store.TellWindow = [] { GetAuctionList().NotifyViewsReload(); };
  store.HoldRecords = [] { return std::shared_ptr<void>(std::make_shared<CAuctionHold>(GetAuctionList())); };
  return store;
}
