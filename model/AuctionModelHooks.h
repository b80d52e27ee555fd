// What the auction record and its state rules need from the auction
// collection and the settings object, handed in as plain functions so that
// the record does not reach into either. The collection sets the list
// entries when it is built and the settings object the option entries when
// it loads; both run on the UI thread during start-up before any worker
// exists. Until set, each entry answers as a program without accounts,
// groups or conditions would: no own account names, no condition targets,
// nothing triggered, the default refresh period.
// Readers on any thread read the pointers without locking.
#pragma once

class CAuctionItem;
class CObjectList;

struct AuctionModelHooks {
  // ---- From the settings object ----
  // Whether the text is the user name of a configured eBay account
  // (case-sensitive).
  bool (*IsAccountUserName)(const char* userId) = nullptr;
  // The default eBay account's user name; empty without accounts.
  const char* (*GetDefaultUserName)() = nullptr;
  // "RefreshItemsOnStart": refresh every auction at start.
  int RefreshItemsOnStart = 1;
  // "AutoRefresh": the global automatic refresh period in seconds.
  int AutoRefreshSeconds = 900;

  // ---- From the auction collection ----
  // The collection's main list of auctions (read under lock #1); null means
  // no auctions.
  const CObjectList* (*GetAuctions)() = nullptr;
  // Seconds between refreshes of this auction (its group's or the global
  // period); null means AutoRefreshSeconds.
  int (*GetRefreshInterval)(const CAuctionItem* auction) = nullptr;
  // Whether another open auction's condition names this auction.
  bool (*IsConditionTarget)(const CAuctionItem* auction) = nullptr;
  // An auction of a bid group was won: check the group's win limit.
  void (*CheckGroupWinLimit)(int groupId, int source) = nullptr;
  // An auction was won or lost: run the conditional bids that depend on it.
  void (*TriggerConditionalBids)(CAuctionItem* auction, int source) = nullptr;
};

AuctionModelHooks& GetAuctionModelHooks();
