#include "auctions/AuctionFileStore.h"

#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"

AuctionFileStore GetCollectionStore() {
  AuctionFileStore store;
  CAuctionList& auctions = GetAuctionList();
  store.Auctions = &auctions;
  store.DeletedAuctions = &auctions.DeletedItems;
  store.Groups = &GetBidGroupList();
  store.ClearAll = [] { GetAuctionList().ClearAll(1); };
  // The groups first: auctions whose group is gone afterwards lose it.
  store.AfterLoad = [] {
    GetBidGroupList().OnOptionsLoaded();
    GetAuctionList().OnOptionsLoaded();
  };
  store.TellWindow = [] { GetAuctionList().NotifyViewsReload(); };
  return store;
}
