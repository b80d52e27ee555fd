// Taking deleted auctions back into the collection (the grid's undelete).
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"

int CAuctionList::RestoreDeleted(uint32_t mode, const CObjectList& items) {
  (void)mode;
  if (items.IsEmpty() || !LockList()) return 0;
  int restored = 0;
  for (CObject* object : items) {
    auto* auction = static_cast<CAuctionItem*>(object);
    // Only what still waits in the deleted list: an auction removed for
    // good may be freed at any time and must not come back.
    const int index = DeletedItems.IndexOf(auction);
    if (index < 0) continue;
    DeletedItems.DetachAt(index);
    auction->State &= ~kStateDeletedBits;
    if (m_items.IndexOf(auction) < 0) m_items.Add(auction);
    ++restored;
  }
  UnlockList();
  if (restored > 0) NotifyCollectionChanged();
  return restored;
}
