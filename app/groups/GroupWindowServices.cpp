/*
 * Keeps one process-wide record of the grid window and the multiple-bid dialog hook. SendToGrid
 * sends auction notices to the grid through that record. Both fields are registered with the hook
 * census, which lists where each is set.
 */
#include "app/groups/GroupWindowServices.h"

#include "base/HookCensus.h"
#include "auctions/AuctionNotifyCodes.h"

GroupWindowServices& GetGroupWindowServices() {
  static GroupWindowServices services;
  return services;
}

LRESULT SendToGrid(int code, CObjectList* auctions) {
  // The handle is read on each call, so a grid set or cleared later takes effect at once. Without
  // a grid no message is sent and 0 is returned.
  const HWND grid = GetGroupWindowServices().GridWindow;
  if (grid == nullptr) return 0;
  return ::SendMessageA(grid, WM_AUCTION_NOTIFY, static_cast<WPARAM>(code),
                        reinterpret_cast<LPARAM>(auctions));
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("GroupWindowServices", [](CHookCensus& census) {
  const GroupWindowServices& groups = GetGroupWindowServices();
  TW_HOOK_ROW(census, "GroupWindowServices", groups, GridWindow, LinkSource::kOwner,
              "the main window once it has made its grid, cleared when the grid goes");
  TW_HOOK_ROW(census, "GroupWindowServices", groups, RunMultipleBidDialog, LinkSource::kRoot, nullptr);
});
}  // namespace
