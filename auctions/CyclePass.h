// CCyclePass: the record the housekeeping thread hands to every bid pass
// (CAuctionList::CheckAuctionsTick): the pass's times, the nearest bid, and
// the lists into which one walk over the collection sorts the auctions that
// need a request. One per housekeeping thread, owned by it and used only on
// that thread. The lists do not own their auctions.
#pragma once
#include "framework/Time.h"
#include "framework/Win.h"
#include "base/ObjectList.h"

class CCyclePass {
public:
  // NextBidSeconds when no bid is near.
  static constexpr int kNoBidSeconds = 21600000;
  // Ending-soon alert kinds, in the order AlertMinutes holds them.
  static constexpr int kAlertKinds[4] = {6, 8, 7, 12};

  CCyclePass() { BeginPass(); }

  // What the start of every pass does: empties the lists, NextBidSeconds to
  // kNoBidSeconds, Source and SnipeCount to 0.
  void BeginPass();
  // Reads the minutes of the ending-soon alert kinds from the alert engine
  // (once, when the thread starts).
  void LookUpAlertKinds();
  // The minutes of an ending-soon alert kind (0 for another kind).
  int AlertMinutesOf(int kind) const;

  int NextBidSeconds = kNoBidSeconds;
  int Source = 0;
  int PassCount = 0;
  int SnipeCount = 0;
  CTime EbayNow;   // eBay's time at the start of the pass
  CTime LocalNow;  // the computer's time at the start of the pass (the clock's now)
  HWND MainWindow = nullptr;
  HWND ListWindow = nullptr;
  CObjectList ConditionCheckList;
  CObjectList RefreshList;
  CObjectList EndedList;
  CObjectList PreBidList;
  CObjectList BidList;
  int AlertMinutes[4] = {10, 10, 10, 10};
};
