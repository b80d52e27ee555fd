// What the auction record, its state rules and the bid groups need from the
// auction collection, handed in as plain functions so that they do not reach
// into it. The collection sets them when it is built, on the UI thread during
// start-up before any worker exists. Until set, each entry answers as a
// program without a collection would: no auctions, no condition targets,
// nothing triggered, the global refresh period.
// Readers on any thread read the pointers without locking.
#pragma once
#include <functional>

class CAuctionItem;

// A refresh period as it is used: one below a minute (0 or negative, as an
// options file or an old group may hold) counts as one minute, so that no
// auction is asked for more than once a minute and no countdown runs below 0.
constexpr int kMinRefreshSeconds = 60;
constexpr int UsedRefreshPeriod(int seconds) {
  return seconds < kMinRefreshSeconds ? kMinRefreshSeconds : seconds;
}

struct AuctionModelHooks {
  // ---- From the auction collection ----
  // Calls visit for each auction of the collection under one hold of lock
  // #1 (visit only reads the records and never waits); false without the
  // lock. Null means no auctions.
  bool (*VisitAuctions)(const std::function<void(CAuctionItem*)>& visit) = nullptr;
  // Seconds between refreshes of this auction (its group's or the global
  // period); null means the option "AutoRefresh".
  int (*GetRefreshInterval)(const CAuctionItem* auction) = nullptr;
  // Whether another open auction's condition names this auction.
  bool (*IsConditionTarget)(const CAuctionItem* auction) = nullptr;
  // An auction of a bid group was won: check the group's win limit.
  void (*CheckGroupWinLimit)(int groupId, int source) = nullptr;
  // An auction was won or lost: run the conditional bids that depend on it.
  void (*TriggerConditionalBids)(CAuctionItem* auction, int source) = nullptr;
};

AuctionModelHooks& GetAuctionModelHooks();
