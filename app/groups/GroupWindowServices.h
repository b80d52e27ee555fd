// What the bid group pane and dialogs need from windows other parts of the
// program own: the auction grid (its WM_AUCTION_NOTIFY codes 60 and 66) and
// the multiple-bid dialog. The main window sets them at start-up; tests
// replace them. Until set: no grid, no multiple-bid dialog. UI thread.
#pragma once
#include "base/ObjectList.h"
#include "framework/Win.h"

// The grid's code that fills a list with the selected auctions.
constexpr int kNotifyHandOutSelection = 66;

struct GroupWindowServices {
  HWND GridWindow = nullptr;
  // Runs the multiple-bid dialog on the auctions; IDOK when bids were set.
  INT_PTR (*RunMultipleBidDialog)(HWND parent, const CObjectList& auctions) = nullptr;
};

GroupWindowServices& GetGroupWindowServices();
// WM_AUCTION_NOTIFY to the grid window (0 without one).
LRESULT SendToGrid(int code, CObjectList* auctions);
