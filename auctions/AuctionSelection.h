// CAuctionSelection: a list of auctions (not owned unless asked) with
// per-state counters and marks, filled by the selection's counting helper and
// read by the grid's menus and the detail dialogs. Built and read on the UI
// thread.
#pragma once
#include "base/ObjectList.h"

class CAuctionSelection : public CObjectList {
public:
  CAuctionSelection() : CObjectList(false) {}

  void ResetCounts() {
    Selected = Deleted = Open = Pending = Outbid = HighBidder = 0;
    Closed = Won = Lost = Refreshable = 0;
    SeveralOpen = AnyOpen = AnyWithBid = AnyRefreshable = 0;
  }

  int Selected = 0;
  int Deleted = 0;
  int Open = 0;
  int Pending = 0;
  int Outbid = 0;
  int HighBidder = 0;
  int Closed = 0;
  int Won = 0;
  int Lost = 0;
  int Refreshable = 0;

  // Counts the selected auctions by state, then sets the marks. Call under
  // lock #1 or on the UI thread while the auctions do not change.
  void CountStates();

  // Marks set from the counts.
  int SeveralOpen = 0;
  int AnyOpen = 0;
  int AnyWithBid = 0;
  int AnyRefreshable = 0;
};
