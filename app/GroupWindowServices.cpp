/*
 * Holds the one GroupWindowServices record as a function-local static and forwards grid
 * notifications to the window it names.
 */
#include "app/GroupWindowServices.h"

#include "auctions/AuctionNotifyCodes.h"

GroupWindowServices& GetGroupWindowServices() {
  static GroupWindowServices services;
  return services;
}

LRESULT SendToGrid(int code, CObjectList* auctions) {
  const HWND grid = GetGroupWindowServices().GridWindow;
  // With no grid window the notification is dropped and 0 is returned.
  if (grid == nullptr) return 0;
  return ::SendMessageA(grid, WM_AUCTION_NOTIFY, static_cast<WPARAM>(code),
                        reinterpret_cast<LPARAM>(auctions));
}
