/*
 * Appends auctions to result, optionally keeping one per seller by comparing seller names exactly.
 */
#include "auctions/DistinctSellers.h"

#include <cstring>

#include "auctions/AuctionItem.h"
#include "base/ObjectList.h"

int CollectDistinctSellers(const CObjectList& auctions, CObjectList& result, int onePerSeller) {
  for (CObject* object : auctions) {
    const CAuctionItem* auction = static_cast<const CAuctionItem*>(object);
    bool seen = false;
    if (onePerSeller) {
      // The scan covers all of result, so auctions it held before the call also count as taken
      // sellers, and the return includes them.
      for (CObject* taken : result) {
        if (strcmp(static_cast<const CAuctionItem*>(taken)->Seller, auction->Seller) == 0) {
          seen = true;
          break;
        }
      }
    }
    if (!seen) result.Add(object);
  }
  return result.GetSize();
}
