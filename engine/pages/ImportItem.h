// CImportItem: one row that a list reader took from an eBay page (My eBay
// lists, search results, a seller's items, saved searches). The readers make
// rows with new and append them to an owning CObjectList; the import run
// merges them into the auction list. Not shared between threads while filled.
// Inherited fields: ItemNumber ("Saved Search" for a saved search), Text (the
// title or the saved search's name), GroupId, Kind (kImportKindSavedSearch).
#pragma once
#include "auctions/ItemEntry.h"
#include "base/ObjectList.h"

constexpr int kImportKindSavedSearch = 16384;
// Most rows one reader takes from one page.
constexpr int kMaxImportRows = 202;

class CImportItem : public CItemEntry {
public:
  std::string ExtraText;  // saved search address, or the shipping text of a search row
  int BidCount = -1;      // -1 none seen; the purchased quantity in won, sold and unsold rows
  int PayPal = 0;
  int BuyItNow = 0;
  int Selected = 1;  // checked for import
  char Price[32] = {};
  char SecondPrice[32] = {};  // the Buy It Now price
  int DuplicateMark = 1;      // cleared by the page loops once they looked at the row
};

// 1 when no row of the list (of CImportItem) has exactly that item number,
// else 0; an empty list gives 1.
int IsItemNumberNotInArray(const char* itemNumber, const CObjectList& rows);
