/*
 * Reads My eBay list pages (watching, bidding, won, sold or unsold, saved searches) into
 * CImportItem rows. Each Read...Rows tries one page layout and falls back to another: watching and
 * bidding probe for item blocks and else walk the older tables, while won and sold read their
 * table and else walk item blocks. Row walkers keep their place in an int position that the caller
 * passes back on every call, and return a new row that the caller owns, or null. CollectRows drops
 * repeated item numbers and caps the walk at kMaxImportRows.
 */
#include "engine/pages/MyEbayReaders.h"

#include <cstdio>
#include <cstring>

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "base/ItemNumber.h"

const char* const kEbayStaticPictureHost = "pics.ebaystatic.com";
const char* const kClassicViewItemLink = "a href=\"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&amp;";

namespace {
// A block walk resumes 50 bytes past the block it took, so the same block is not found again, and
// gives up after three failed searches in one call.
constexpr int kBlockStep = 50;
constexpr int kMaxMisses = 3;

using Walker = CImportItem* (*)(std::string& page, int* position);

// Appends rows from the walker, dropping repeated item numbers.
void CollectRows(std::string& page, CObjectList& rows, Walker next) {
  int position = 0;
  // At most kMaxImportRows walker calls are made, so dropped repeats count toward the cap as well.
  for (int taken = 0; taken < kMaxImportRows; ++taken) {
    CImportItem* row = next(page, &position);
    if (!row) break;
    if (IsItemNumberNotInArray(row->ItemNumber, rows))
      rows.Add(row);
    else
      delete row;
  }
}

// Fits NextItemBlockRow, which takes a const page, to the Walker type, whose table walkers change
// the page in place.
CImportItem* BlockWalker(std::string& page, int* position) {
  return NextItemBlockRow(page, position);
}

// The first text of the element holding marker, searched from `from`.
std::string CellText(const std::string& page, const char* marker, const char* endTag, int from,
                     std::string* cell = nullptr, size_t limit = std::string::npos) {
  std::string element;
  int end = 0;
  // The search stops at limit, so no cell is taken from beyond it; an element that is not found
  // gives "".
  if (ExtractElementBefore(page, element, marker, endTag, &end, from, 1, limit) != 0) return "";
  if (cell) *cell = element;
  return FirstTextOf(element);
}

// The text of a cell's "<div>", else its first text.
std::string DivText(const std::string& cell) {
  char text[256];
  if (ExtractBetween(cell, text, "<div>", "</div>", sizeof text, nullptr, 0) == 0) return text;
  return FirstTextOf(cell);
}

// Title and item number from the "<a href" link of a title cell; false when
// there is no link.
bool ReadTitleLink(const std::string& titleCell, CImportItem& row) {
  std::string link;
  int end = 0;
  if (ExtractElement(titleCell, link, "<a href", "</a>", &end, 0, 1) != 0) return false;
  // The link's first text becomes the title and the digits after "item=" the item number; the
  // answer is true even when no number was read, and AppendTableRow then refuses the row.
  row.Text = FirstTextOf(link);
  DigitsAfterKey(link.c_str(), row.ItemNumber, sizeof row.ItemNumber, "item=");
  return true;
}

int AppendTableRow(CImportItem* row, CObjectList& rows) {
  // The row is taken or deleted here: one with no item number, one past kMaxImportRows or one
  // already in rows is deleted and counts 0.
  if (row->ItemNumber[0] && rows.GetSize() < kMaxImportRows &&
      IsItemNumberNotInArray(row->ItemNumber, rows)) {
    rows.Add(row);
    return 1;
  }
  delete row;
  return 0;
}

std::string CleanedCopy(const std::string& page) {
  std::string text = page;
  CleanPageText(text);
  return RemoveLineBreaks(text);
}
}  // namespace

CImportItem* NextItemBlockRow(const std::string& page, int* position) {
  for (int misses = 0; misses < kMaxMisses;) {
    std::string block;
    int end = 0, start = 0;
    if (ExtractRowElement(page, block, "id=\"itIn\">", "</div>", &end, *position, &start) != 0) {
      ++misses;
      continue;
    }
    *position = start + kBlockStep;
    std::string link;
    if (ExtractElement(block, link, "href=", "</a>", &end, 0, 1) != 0) {
      ++misses;
      continue;
    }
    auto* row = new CImportItem;
    row->Text = FirstTextOf(link);
    // When the link yields no item number, the number in the block's id="ttl_" attribute is taken
    // if it reads as one.
    if (NormalizeEbayUrl(link.c_str(), row->ItemNumber, sizeof row->ItemNumber) != 0) {
      char number[33];
      if (ExtractBetween(block, number, "id=\"ttl_", "\"", sizeof number, nullptr, 0) == 0 &&
          IsItemNumber(number))
        CopyToBuffer(row->ItemNumber, sizeof row->ItemNumber, number);
    }
    // A row without a number is deleted without counting a miss, and the search goes on from the
    // moved position.
    if (row->ItemNumber[0]) return row;
    delete row;
  }
  return nullptr;
}

CImportItem* NextWatchingTableRow(std::string& page, int* position) {
  // Cleaned once, on the first row: cleaning again for every row would cost
  // the whole page each time.
  if (*position == 0) {
    CleanPageText(page);
    RemoveLineBreaks(page);
  }
  CPageScan scan(page);
  for (;;) {
    char number[32];
    int anchorEnd = 0;
    int found = static_cast<int>(scan.Find("<a name=\"", static_cast<size_t>(*position)));
    if (found < 0) return nullptr;
    *position = found + 1;
    if (ExtractBetween(scan, number, "<a name=\"", "Anchor", sizeof number, &anchorEnd, found) != 0 ||
        !IsItemNumber(number))
      continue;
    char anchor[64];
    std::snprintf(anchor, sizeof anchor, "<a name=\"%sAnchor", number);
    // The cells are read from this item's own full anchor text when it is found, else from the
    // anchor's start.
    int from = static_cast<int>(page.find(anchor, static_cast<size_t>(found)));
    if (from < 0) from = found;
    *position = anchorEnd;

    auto* row = new CImportItem;
    CopyToBuffer(row->ItemNumber, sizeof row->ItemNumber, number);
    // A row's cells lie before the next row's anchor: one without its end
    // tags must not be read to the end of the page for every row.
    const size_t next = scan.Find("<a name=\"", static_cast<size_t>(anchorEnd));
    row->Text = CellText(page, "class=\"c_Title", "</td>", from, nullptr, next);
    std::string details;
    int end = 0;
    if (ExtractElementBefore(page, details, "class=\"c_ItemID\"", "</tr>", &end, from, 1, next) == 0) {
      std::string priceCell;
      CopyToBuffer(row->Price, sizeof row->Price,
                   CellText(details, "class=\"c_CurrentPrice", "</td>", 0, &priceCell));
      // A price cell that holds a picture from the eBay static picture host marks the row as Buy
      // It Now.
      if (Contains(priceCell, kEbayStaticPictureHost)) row->BuyItNow = 1;
      std::string bids = CellText(details, "class=\"c_Bids", "</td>", 0);
      // The bid count is set only when the cell has text; otherwise the row keeps the value it was
      // created with.
      if (!bids.empty()) row->BidCount = ReadDigits(bids);
    }
    return row;
  }
}

CImportItem* NextBiddingTableRow(std::string& page, int* position) {
  if (*position == 0) RemoveLineBreaks(page);
  size_t found = page.find(kClassicViewItemLink, static_cast<size_t>(*position));
  if (found == std::string::npos) return nullptr;
  // The row runs to its "</tr>", but no further than the next row's link:
  // a row without its end tag must not take the rest of the page with it.
  const size_t begin = found + std::strlen(kClassicViewItemLink);
  const size_t next = page.find(kClassicViewItemLink, found + 1);
  size_t stop = FindBefore(page, "</tr>", begin, next);
  if (stop == std::string::npos) stop = next;
  if (stop == std::string::npos) return nullptr;
  const std::string piece = page.substr(begin, stop - begin);
  *position = static_cast<int>(found) + 10;
  auto* row = new CImportItem;
  DigitsAfterKey(piece.c_str(), row->ItemNumber, sizeof row->ItemNumber, "item=");
  int cellPos = 0;
  // Of the first four cells, the third holds the price and the fourth the title.
  for (int index = 1; index <= 4; ++index) {
    std::string cell;
    if (ExtractElement(piece, cell, "<td", "</td>", &cellPos, cellPos, 1) != 0) break;
    if (index == 3) CopyToBuffer(row->Price, sizeof row->Price, FirstTextOf(cell));
    if (index == 4) row->Text = FirstTextOf(cell);
  }
  return row;
}

CImportItem* NextSavedSearchRow(const std::string& page, int* position) {
  for (int misses = 0; misses < kMaxMisses;) {
    std::string block, link;
    int end = 0, start = 0;
    if (ExtractRowElement(page, block, "class=\"set_link\">", "</div>", &end, *position, &start) != 0) {
      ++misses;
      continue;
    }
    *position = start + kBlockStep;
    if (ExtractElement(block, link, "href=", "</a>", &end, 0, 1) != 0) {
      ++misses;
      continue;
    }
    auto* row = new CImportItem;
    row->Kind = kImportKindSavedSearch;
    row->BidCount = -1;
    // Saved-search rows carry the text "Saved Search" as item number and -1 bids, with the link's
    // address in ExtraText; a link without href="..."> counts as a miss.
    CopyToBuffer(row->ItemNumber, sizeof row->ItemNumber, "Saved Search");
    row->Text = FirstTextOf(link);
    if (ExtractBetweenFrom(link, row->ExtraText, "href=\"", "\">", &end, 0, 0, 0) == 0) return row;
    delete row;
    ++misses;
  }
  return nullptr;
}

int ReadWonTable(const std::string& source, CObjectList& rows) {
  std::string page = CleanedCopy(source);
  std::string table;
  int end = 0;
  if (ExtractElement(page, table, "id=\"Won\"", "</table>", &end, 0, 1) != 0) return 0;
  int appended = 0, position = 0;
  std::string row;
  // Rows start at "bgcolor=", and position moves past each one; a row without a title cell ends
  // the walk, and the purchased quantity goes to BidCount.
  while (ExtractElement(table, row, "bgcolor=", "</tr>", &position, position, 1) == 0) {
    std::string titleCell, cell;
    if (ExtractElement(row, titleCell, "class=\"c_Title\"", "</td>", &end, 0, 1) != 0) break;
    auto* item = new CImportItem;
    if (ExtractElement(row, cell, "class=\"c_PurchasedQty", "</td>", &end, 0, 1) == 0)
      item->BidCount = ReadDigits(DivText(cell));
    if (ExtractElement(row, cell, "class=\"c_SalePrice", "</td>", &end, 0, 1) == 0)
      CopyToBuffer(item->Price, sizeof item->Price, DivText(cell));
    ReadTitleLink(titleCell, *item);
    appended += AppendTableRow(item, rows);
  }
  return appended;
}

int ReadSoldTable(int soldMode, const std::string& source, CObjectList& rows) {
  std::string page = CleanedCopy(source);
  std::string table;
  int end = 0;
  if (ExtractElement(page, table, soldMode ? "id=\"Sold\"" : "id=\"Unsold\"", "</table>", &end, 0, 1) != 0)
    return 0;
  int appended = 0, position = 0;
  // A cell missing from the rest of the table is known missing after the
  // first search: the walk does not search the rest again for every row.
  CPageScan scan(table);
  for (;;) {
    std::string cell, titleCell;
    auto* item = new CImportItem;
    // Each cell is searched from the end of the last title cell; a title cell that is not found
    // ends the walk.
    if (ExtractElement(scan, cell, "class=\"c_PurchasedQty\"", "</td>", &end, position, 1) == 0)
      item->BidCount = ReadDigits(FirstTextOf(cell));
    if (ExtractElement(scan, cell, "class=\"c_SalePrice\"", "</td>", &end, position, 1) == 0)
      CopyToBuffer(item->Price, sizeof item->Price, FirstTextOf(cell));
    if (ExtractElement(scan, titleCell, "class=\"c_Title\"", "</td>", &end, position, 1) != 0) {
      delete item;
      break;
    }
    position = end;
    ReadTitleLink(titleCell, *item);
    appended += AppendTableRow(item, rows);
  }
  return appended;
}

int ReadWatchingRows(const std::string& source, CObjectList& rows, int) {
  std::string page = source;
  int position = 0;
  // The first block row only probes the page's layout and is deleted; CollectRows starts again at
  // position 0, so that block is still taken. The page is copied because the table walkers change
  // it.
  CImportItem* first = NextItemBlockRow(page, &position);
  delete first;
  CollectRows(page, rows, first ? BlockWalker : NextWatchingTableRow);
  return rows.GetSize();
}

int ReadBiddingRows(const std::string& source, CObjectList& rows, int) {
  std::string page = source;
  int position = 0;
  // As with watching, the probe chooses between item blocks and the bidding table.
  CImportItem* first = NextItemBlockRow(page, &position);
  delete first;
  CollectRows(page, rows, first ? BlockWalker : NextBiddingTableRow);
  return rows.GetSize();
}

int ReadWonRows(const std::string& source, CObjectList& rows, int) {
  // The item-block walk runs only when the table gave no row.
  if (ReadWonTable(source, rows) > 0) return rows.GetSize();
  std::string page = source;
  CollectRows(page, rows, BlockWalker);
  return rows.GetSize();
}

int ReadSoldRows(const std::string& source, CObjectList& rows, int soldMode) {
  if (ReadSoldTable(soldMode, source, rows) > 0) return rows.GetSize();
  std::string page = source;
  CollectRows(page, rows, BlockWalker);
  return rows.GetSize();
}

int ReadSavedSearchRows(const std::string& page, CObjectList& rows, int) {
  int position = 0;
  CImportItem* row = NextSavedSearchRow(page, &position);
  // A first walk that ended in three misses is followed by one more, from where it stopped.
  if (!row) row = NextSavedSearchRow(page, &position);
  for (int taken = 0; row && taken < kMaxImportRows; ++taken) {
    bool known = false;
    for (CObject* object : rows) {
      auto* other = dynamic_cast<CImportItem*>(object);
      // All saved-search rows share one item-number text, so repeats are told apart by title,
      // ignoring case.
      if (other && EqualsNoCase(other->Text, row->Text)) known = true;
    }
    if (known)
      delete row;
    else
      rows.Add(row);
    row = taken + 1 < kMaxImportRows ? NextSavedSearchRow(page, &position) : nullptr;
  }
  delete row;
  return rows.GetSize();
}
