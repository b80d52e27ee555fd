/*
 * Builds the AuctionFileStore view: two process-wide object lists for live and deleted auctions,
 * the bid group list, a callback that empties all three, and one that tells the group list loading
 * is done.
 */
#include "model/AuctionFileStore.h"

#include "model/BidGroupList.h"
#include "model/ObjectList.h"

namespace {
// Until the auction collection keeps them, the file's lists live here.
CObjectList& MainList() {
  static CObjectList list(true);
  return list;
}
CObjectList& DeletedList() {
  static CObjectList list(true);
  return list;
}
}  // namespace

AuctionFileStore GetCollectionStore() {
  AuctionFileStore store;
  store.Auctions = &MainList();
  store.DeletedAuctions = &DeletedList();
  store.Groups = &GetBidGroupList();
  // All three lists are emptied together, so none keeps objects from a previous file.
  store.ClearAll = [] {
    MainList().DeleteAllObjects();
    DeletedList().DeleteAllObjects();
    GetBidGroupList().DeleteAllObjects();
  };
  store.AfterLoad = [] { GetBidGroupList().OnOptionsLoaded(); };
  return store;
}
