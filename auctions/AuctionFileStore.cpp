#include "auctions/AuctionFileStore.h"

#include "auctions/AuctionListMembers.h"
#include "auctions/BidGroupListMembers.h"
#include "base/EventLog.h"
#include "base/LockCapabilities.h"
#include "base/UiLockWait.h"
#include "base/UiThread.h"

namespace {
UINT_PTR g_renumberTimer = 0;
constexpr UINT kRenumberRetryMs = 250;

// Renumbers the loaded groups (the caller holds lock #1, which this lets
// go), then lets the collection drop group ids that name no group.
void RenumberGroupsHeld() RELEASE(g_dataLock) {
  GetBidGroupList().OnOptionsLoaded();
  UnlockData();
  GetAuctionList().OnOptionsLoaded();
}

void CALLBACK RenumberOnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!TryLockDataNow()) return;
  ::KillTimer(nullptr, g_renumberTimer);
  g_renumberTimer = 0;
  RenumberGroupsHeld();
  GetAuctionList().NotifyViewsReload();
}

void RenumberGroupsLater() {
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "%s",
           "The auction data are busy; the bid groups loaded are renumbered once free");
  if (g_renumberTimer == 0) g_renumberTimer = ::SetTimer(nullptr, 0, kRenumberRetryMs, &RenumberOnTimer);
}
}  // namespace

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
    // skipped, duplicate group ids would stay, so a busy lock is waited for:
    // on the UI thread a bounded wait that lets the windows paint, and past
    // it a timer that renumbers once the lock is free.
    if (IsRegisteredUiThread()) {
      if (!AcquireLockLettingWindowsRun(kLockData, kUiLockBoundMs)) {
        RenumberGroupsLater();
        return;
      }
      AssumeDataLockHeld();
      RenumberGroupsHeld();
      return;
    }
    if (LockDataOrLog("The auction data are busy; the bid groups loaded are renumbered once free")) {
      RenumberGroupsHeld();
      return;
    }
    GetAuctionList().OnOptionsLoaded();
  };
  store.TellWindow = [] { GetAuctionList().NotifyViewsReload(); };
  store.HoldRecords = [] { return std::shared_ptr<void>(std::make_shared<CAuctionHold>(GetAuctionList())); };
  return store;
}
