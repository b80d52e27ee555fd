// What the bid group pane and dialogs need from windows other parts of the
// program own: the auction grid (its WM_AUCTION_NOTIFY codes 60 and 66), the
// multiple-bid dialog and the drop-down button that hosts the group pane.
// The main window sets them at start-up; tests replace them. Until set:
// no grid, no multiple-bid dialog, no button to change. UI thread.
#pragma once
#include "base/ObjectList.h"
#include "framework/Win.h"

// The grid's code that fills a list with the selected auctions.
constexpr int kNotifyHandOutSelection = 66;

struct GroupWindowServices {
  HWND GridWindow = nullptr;
  // Runs the multiple-bid dialog on the auctions; IDOK when bids were set.
  INT_PTR (*RunMultipleBidDialog)(HWND parent, const CObjectList& auctions) = nullptr;
  // Sets the left part (width pixels) of the drop-down button that hosts the
  // group pane to raise command with the tip.
  void (*SetButtonSplitPart)(HWND button, int width, UINT command, const char* tip) = nullptr;
};

GroupWindowServices& GetGroupWindowServices();
// WM_AUCTION_NOTIFY to the grid window (0 without one).
LRESULT SendToGrid(int code, CObjectList* auctions);
