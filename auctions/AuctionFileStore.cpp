#include "auctions/AuctionFileStore.h"

#include "auctions/AuctionListMembers.h"
#include "auctions/BidGroupListMembers.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"

namespace {
// Lock #1 for the renumbering after a load. A wait that gives up is logged
// and the lock asked for again: skipped, duplicate group ids would stay.
// False only when the program is ending.
bool TakeDataLockToRenumber() TRY_ACQUIRE(true, g_dataLock) NO_THREAD_SAFETY_ANALYSIS {
  while (!AcquireLock(kLockData)) {
    if (WaitForProgramExit(0)) return false;
    LogEvent(kLogErrors, 0, nullptr, -1, 0, 0,
             "The auction data are busy; the bid groups loaded are renumbered once free");
  }
  return true;
}
}  // namespace

// Only binds the addresses: the auction file walks the lists under lock #1.
AuctionFileStore GetCollectionStore() NO_THREAD_SAFETY_ANALYSIS {
  AuctionFileStore store;
  CAuctionList& auctions = GetAuctionList();
  store.Auctions = &AuctionListMembers::Items(auctions);
  store.DeletedAuctions = &AuctionListMembers::Deleted(auctions);
  store.Groups = &BidGroupListMembers::Groups(GetBidGroupList());
  store.ClearAll = [] { GetAuctionList().ClearAll(1); };
  // The groups first: auctions whose group is gone afterwards lose it.
  store.AfterLoad = [] {
    // Renumbering changes groups, which other threads read under lock #1.
    if (TakeDataLockToRenumber()) {
      GetBidGroupList().OnOptionsLoaded();
      UnlockData();
    }
    GetAuctionList().OnOptionsLoaded();
  };
  store.TellWindow = [] { GetAuctionList().NotifyViewsReload(); };
  store.HoldRecords = [] { return std::shared_ptr<void>(std::make_shared<CAuctionHold>(GetAuctionList())); };
  return store;
}
