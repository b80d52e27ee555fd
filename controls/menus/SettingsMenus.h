// The menus that the settings object's lists fill: the auction menu's
// entries that depend on the selected auctions and the bid groups, and a
// favourites menu of one favourite type. Group and favourite names show as
// typed: an "&" in them is no access key. User-interface thread only.
#pragma once
#include <string>
#include <vector>

#include "framework/Win.h"

class CAppSettings;
class CAuctionSelection;

// Commands of the generated items.
constexpr UINT kBidGroupCommandBase = 36864;  // plus the group id
constexpr UINT kFavoriteCommandBase = 49152;  // plus the favourite id

// Fixed commands of the auction menu that follow the selection.
constexpr UINT kCmdAuctionWithBid = 1528;  // some selected auction has a bid
constexpr UINT kCmdAuctionOpenA = 1522;    // some selected auction is open
constexpr UINT kCmdAuctionOpenB = 2502;
constexpr UINT kCmdAuctionRefresh = 1527;  // some selected auction can be refreshed
constexpr UINT kCmdAuctionAlways = 1331;

struct BidGroupMenuEntry {
  int Id = 0;
  std::string Name;
};

// Sources the auction model provides: the counting of a selection (sets its
// counts and marks) and the bid groups in list order. Until set, the
// selection's marks are used as they stand and there are no groups.
void SetSelectionCounter(void (*counter)(CAuctionSelection& selection));
void SetBidGroupLister(std::vector<BidGroupMenuEntry> (*lister)());

// Counts the selection, enables the item at position 1, enables or greys
// the selection's commands, and unless the menu already holds one item per
// bid group after its first three items, replaces every item from the
// fourth on with one item per group. The first form takes the groups from
// the lister. Returns 1, 0 without a menu.
int BuildAuctionMenu(HMENU menu, CAuctionSelection& selection);
int BuildAuctionMenu(HMENU menu, CAuctionSelection& selection, const std::vector<BidGroupMenuEntry>& groups);

// Under lock #5: sorts the favourites and rebuilds the menu from its fourth
// item on with the favourites of one type: each top-level favourite an item,
// each folder a sub-menu of the favourites inside it. Returns 1, 0 when the
// lock was not had or there is no menu.
int BuildFavoritesMenu(HMENU menu, CAppSettings& settings, int type);
