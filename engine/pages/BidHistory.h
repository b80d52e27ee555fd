// The bid history page of an item: its rows (bids, purchases, offers) read
// from either of eBay's two table layouts, and what they say about the high
// bidder, the bid count and the own user's standing, written into the
// CParsedItem. The entries live only while the page is read. Worker threads.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"
#include "base/ObjectList.h"

enum BidHistoryKind {
  kHistoryBidTable = 0,
  kHistoryPurchase = 1,
  kHistoryOffer = 2,
  kHistoryOfferRetraction = 3,
  kHistoryBids = 4,
};

class CBidHistoryEntry : public CObject {
public:
  std::string Bidder;  // "private listing" for a hidden bidder
  int Kind = 0;
  int Feedback = -1;
  int Quantity = 0;
  int QuantityWanted = 0;
  double Amount = 0;
  int CurrencyId = 0;
  int Accepted = 0;
};

class CBidHistory {
public:
  CObjectList Entries{true};
  int BidderColumn = 0;
  int QuantityWantedColumn = 0;
  int QuantityWinningColumn = 0;
  int QuantityColumn = 0;
  int BidCount = -1;  // from the page's "Bids:" box
  int Flags = 0;

  CBidHistoryEntry* At(int index) const { return static_cast<CBidHistoryEntry*>(Entries.GetAt(index)); }
};

// 0, 261 (no history), 266 (no table), 279 (verification code asked).
// privateFails: a history whose bidders are all hidden gives 261.
int ParseBidHistoryPage(const std::string& page, CParsedItem& item, int privateFails);
int ParseBidHistoryTables(const std::string& page, CBidHistory& history, CParsedItem& item, int privateFails);
int ParseBidHistory(const std::string& page, CBidHistory& history, CParsedItem& item, int privateFails);
int ApplyBidHistory(CBidHistory& history, CParsedItem& item, int privateFails);
