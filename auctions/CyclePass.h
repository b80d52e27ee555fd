// CCyclePass: the record the housekeeping thread hands to every bid pass
// (CAuctionList::CheckAuctionsTick): the pass's times, the nearest bid, and
// the lists into which one walk over the collection sorts the auctions that
// need a request. One per housekeeping thread, owned by it and used only on
// that thread. The lists do not own their auctions.
#pragma once
#include <vector>

#include "framework/Time.h"
#include "framework/Win.h"
#include "auctions/SnipeView.h"
#include "base/ObjectList.h"

class CAuctionItem;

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
  // (at every pass: the options change them while the program runs).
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
  // Auctions whose end page could not be read even when asked again on the
  // schedule: the pass settles them with what is known (no request).
  CObjectList UnreadEndedList;
  CObjectList PreBidList;
  CObjectList BidList;
  // The walk's copy of the collection and of the fields it reads of each
  // auction. Kept from pass to pass so that a pass over thousands of
  // auctions reuses their memory instead of asking the heap anew each
  // second.
  std::vector<CAuctionItem*> WalkedAuctions;
  std::vector<SnipeView> WalkedViews;

  // What the walk writes into an auction: its end-handled flags (value), its
  // last refresh time (now), its next refresh time (jittered, or its
  // group's interval from now) or its condition-checked mark. Written
  // together after the walk under one lock #1.
  enum StampKind : int {
    kStampEndHandled,
    kStampRefreshedNow,
    kStampJitteredRefresh,
    kStampIntervalRefresh,
    kStampConditionChecked,
    kStampEndReasked,  // value: the asks made again after an unread end
  };
  struct Stamp {
    CAuctionItem* auction;
    int kind;
    int value;
  };
  std::vector<Stamp> Stamps;
  int AlertMinutes[4] = {10, 10, 10, 10};
};
