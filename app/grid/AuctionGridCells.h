// What the auction grid shows of one auction: every column's cell (text,
// second line, colours, images, marks), every column's tooltip, the sort
// keys and the search match. Plain functions over an auction record, so the
// grid, the export and the tests share them. User-interface thread; the
// auction's fields are read without the data lock, as the grid draws.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Win.h"

class CAuctionItem;
class CGridColumnSet;
class CGridItemInfo;
class CObjectList;

// Cell extra flag: the auction's pending alert belongs to this column.
constexpr int kCellAlertHighlight = 0x800;

// Fills info for the auction's column (mask 0x801 and the rest); 0 when the
// auction is null or the column unknown (info untouched).
int GetAuctionCellText(CAuctionItem* auction, int columnId, const CGridColumnSet& columns,
                       CGridItemInfo* info);
// The tooltip text of the column into info->text; hitFlags 2: the pointer
// is on the cell's image. 0 when the auction is null.
int GetAuctionCellTip(CAuctionItem* auction, int columnId, UINT hitFlags, CGridItemInfo* info);
// The text under a row in picture view: the notes, else the subtitle, else
// "Acution Notes or Subtitle"; its length.
int GetAuctionSecondLine(CAuctionItem* auction, char* text, int size);

// -1, 0 or 1 by the column's sort key (the end time for columns without one).
int CompareAuctions(CAuctionItem* a, CAuctionItem* b, int columnId);
// The exchange sort: for each i and each j after it, items i and j trade
// places when their comparison (negated when descending) is 0 or more.
// between, when given, is called after each i: the sort of many rows takes
// long (its comparisons grow with the square of the rows).
void ExchangeSortAuctions(CObjectList& list, int columnId, int ascending,
                          const std::function<void()>& between = nullptr);

// The search words of a text: split at blanks, upper-cased.
std::vector<std::string> SplitSearchWords(const char* text);
// Whether every word is in the title, item number, seller, notes, high
// bidder, location or ships-to text (compared upper-cased).
bool AuctionMatchesWords(const CAuctionItem* auction, const std::vector<std::string>& words);
