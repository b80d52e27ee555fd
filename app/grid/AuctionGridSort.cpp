// The grid's sort keys, its exchange sort and the search match.
#include <cstring>
#include <vector>

#include "app/grid/AuctionGridCells.h"
#include "app/grid/GridColumns.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroup.h"
#include "auctions/BidGroupList.h"
#include "base/ObjectList.h"

namespace {

// Collapses a difference or a strcmp result to -1, 0 or 1, so every comparison below has the same
// range.
int Sign(long long v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int CompareText(const char* a, const char* b) {
  return Sign(std::strcmp(a, b));
}

int CompareTime(const CTime& a, const CTime& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// A group id with no group found sorts as an empty name, which strcmp puts before any non-empty
// name.
const char* GroupName(const CAuctionItem* auction) {
  const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(auction->GroupId);
  return group != nullptr ? group->Name.c_str() : "";
}

// Integer sort key of a numeric column, widened to long long before CompareAuctions subtracts two
// keys. Ids without a case give 0, so all such auctions compare equal.
long long IntKey(CAuctionItem* auction, int columnId) {
  switch (columnId) {
    case kColFlag: return auction->FlagId;
    case kColMaxBid: return auction->MaxBid;
    case kColHighBid: return auction->CurrentPrice;
    case kColShipping: return auction->ShippingCost;
    case kColBids: return auction->BidCount;
    case kColQuantity: return auction->Quantity;
    case kColBuyItNow: return auction->BuyItNowPrice;
    case kColPayPal: return auction->IsPayPalAccepted() ? 1 : 0;
    case kColItemCost: return auction->ItemCost;
    case kColEbayFees: return auction->EbayFees;
    case kColProfit: return auction->GetProfit();
    case kColSold: return auction->SoldCount;
    case kColStartPrice: return auction->StartPrice;
    // Shipping of 0 or below adds nothing; e.g. price 1000 with shipping -1 gives 1000, and with
    // shipping 250 gives 1250.
    case kColTotal:
      return static_cast<long long>(auction->CurrentPrice) +
             (auction->ShippingCost > 0 ? auction->ShippingCost : 0);
    default: return 0;
  }
}

// The copy is uppercased in place by CharUpperBuffA; empty text skips the call.
std::string Upper(const char* text) {
  std::string s(text);
  if (!s.empty()) ::CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace

// Returns -1, 0 or 1. Text columns compare byte-wise and case-sensitively through strcmp. Any id
// not listed, including the time-left and end-date columns, compares by end time.
int CompareAuctions(CAuctionItem* a, CAuctionItem* b, int columnId) {
  switch (columnId) {
    case kColItemNumber: return CompareText(a->ItemNumber, b->ItemNumber);
    case kColTitle: return CompareText(a->Title, b->Title);
    case kColSeller: return CompareText(a->Seller, b->Seller);
    case kColHighBidder: return CompareText(a->HighBidder, b->HighBidder);
    case kColNotes: return CompareText(a->Notes, b->Notes);
    case kColLocation: return CompareText(a->Location, b->Location);
    case kColShipsTo: return CompareText(a->ShipsTo, b->ShipsTo);
    case kColBidGroup: return CompareText(GroupName(a), GroupName(b));
    case kColFlag:
    case kColMaxBid:
    case kColHighBid:
    case kColShipping:
    case kColBids:
    case kColQuantity:
    case kColBuyItNow:
    case kColPayPal:
    case kColItemCost:
    case kColEbayFees:
    case kColProfit:
    case kColSold:
    case kColStartPrice:
    case kColTotal: return Sign(IntKey(a, columnId) - IntKey(b, columnId));
    case kColTimeToBid: return CompareTime(a->GetBidTime(), b->GetBidTime());
    case kColAddedTime: return CompareTime(a->AddedTime, b->AddedTime);
    default: return CompareTime(a->EndTime, b->EndTime);
  }
}

// Sorts a copy of the pointers with an exchange sort. Outer pass i compares items[i] with every
// later item and swaps them whenever the result, negated for descending, is not negative, so equal
// items are swapped as well. The between callback runs once per outer pass, n times in all. The
// list is then emptied through DetachAt from the back and refilled with the same pointers in
// sorted order.
void ExchangeSortAuctions(CObjectList& list, int columnId, int ascending,
                          const std::function<void()>& between) {
  std::vector<CObject*> items(list.begin(), list.end());
  const size_t n = items.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      int r = CompareAuctions(static_cast<CAuctionItem*>(items[i]), static_cast<CAuctionItem*>(items[j]),
                              columnId);
      if (!ascending) r = -r;
      if (r >= 0) std::swap(items[i], items[j]);
    }
    if (between) between();
  }
  while (!list.IsEmpty()) list.DetachAt(list.GetSize() - 1);
  for (CObject* object : items) list.Add(object);
}

// Splits on space, tab, CR and LF, and uppercases each word. Runs of separators give no empty
// words, and null text gives no words. For example, " ab\tcd " yields "AB" and "CD".
std::vector<std::string> SplitSearchWords(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == '\0' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
      if (!word.empty()) words.push_back(Upper(word.c_str()));
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

// An auction matches when every word occurs as a substring of at least one of the seven uppercased
// fields; different words may match different fields. An empty word list matches every auction.
bool AuctionMatchesWords(const CAuctionItem* auction, const std::vector<std::string>& words) {
  const std::string fields[] = {Upper(auction->Title),  Upper(auction->ItemNumber), Upper(auction->Seller),
                                Upper(auction->Notes),  Upper(auction->HighBidder), Upper(auction->Location),
                                Upper(auction->ShipsTo)};
  for (const std::string& word : words) {
    bool found = false;
    for (const std::string& field : fields)
      if (field.find(word) != std::string::npos) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}
