// The oldest list pages: rows found through a table of row markers and read
// field by field through the parser's row operations.
#include <cstring>

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/SearchPageParser.h"
#include "engine/pages/SearchRowText.h"

namespace {
struct RowMarker {
  const char* start;
  const char* end;  // empty: "</tr>"
};
// Tried in this order by FindNextRow after its two title layouts; the first marker that yields a
// row from the position wins, so more specific classes such as "ebB1 ebHl1 ebLower" come before
// "ebLower".
const RowMarker kOldRowMarkers[] = {
    {"class=\"ebHlOdd", ""},
    {"class=\"single", ""},
    {"class=\"ebB1 ebHl1 ebLower", ""},
    {"class=\"ebB1 ebHl1 ebUpper", ""},
    {"class=\"ebUpper", ""},
    {"class=\"ebLower", ""},
    {"class=\"ebDetails", "</ul>"},
};
// Title rows start up to 50 characters before their title class, never before the search position,
// so markup just ahead of the title cell stays in the row.
constexpr int kTitleLookBack = 50;
// After a marker row the position moves 40 characters past the marker's start, not past the row's
// end.
constexpr int kMarkerStep = 40;
// ReadOldList gives up at the third unreadable row in a row; a readable row resets the count.
constexpr int kMaxMisses = 3;
// Caps the rows ReadOldList tries on one page.
constexpr int kMaxOldRows = 1000;
}  // namespace

int CSearchPageParser::FindItemList(const std::string& page, std::string& list) {
  list = RowElement(page, "class=\"ebItemlist", "</table>");
  return list.empty() ? kHtmlNotFound : 0;
}

int CSearchPageParser::GetListText(const std::string& text, std::string& out) {
  out = text;
  return 0;
}

int CSearchPageParser::FindNextRow(const std::string& text, std::string& row, int* position) {
  row.clear();
  // A negative position reads as 0; a position at or past the end finds nothing.
  size_t from = *position < 0 ? 0 : static_cast<size_t>(*position);
  if (from >= text.size()) return kHtmlNotFound;
  size_t at = text.find("class=\"ebcCpr", from);
  if (at != std::string::npos) {
    size_t end = text.find("</tr>", at);
    if (end != std::string::npos) {
      row = text.substr(at, end - at);
      *position = static_cast<int>(end + 5);
      return 0;
    }
  }
  at = text.find("class=\"ebcTtl", from);
  size_t upper = text.find("class=\"ebUpper ebcTtl", from);
  // npos is the largest size_t, so this keeps whichever of the two title classes appears first, or
  // npos when neither does.
  if (upper < at) at = upper;
  if (at != std::string::npos) {
    size_t end = text.find("</tr>", at);
    if (end != std::string::npos) {
      size_t begin = at > from + kTitleLookBack ? at - kTitleLookBack : from;
      row = text.substr(begin, end - begin);
      *position = static_cast<int>(end + 5);
      return 0;
    }
  }
  for (const RowMarker& marker : kOldRowMarkers) {
    int end = 0, markerAt = 0;
    std::string element = RepeatedRowElement(text, marker.start, marker.end[0] ? marker.end : "</tr>",
                                             static_cast<int>(from), &end, &markerAt);
    if (element.empty()) continue;
    row = element;
    *position = markerAt + kMarkerStep;
    return 0;
  }
  return kHtmlNotFound;
}

// A row is dropped only when both the number and the title fail; bids, price and PayPal are
// optional and their failures ignored. The caller owns the returned item.
CImportItem* CSearchPageParser::ParseRow(const std::string& row, int) {
  auto* item = new CImportItem;
  int number = ParseRowItemNumber(row, *item);
  int title = ParseRowTitle(row, *item);
  if (number != 0 && title != 0) {
    delete item;
    return nullptr;
  }
  ParseRowBids(row, *item);
  ParseRowPrice(row, *item);
  ParseRowPayPal(row, *item);
  return item;
}

int CSearchPageParser::ParseRowItemNumber(const std::string& row, CImportItem& item) {
  char number[kRawNumberSize];
  // The number comes from a value=" attribute, else from a QitemZ key; a non-zero answer counts as
  // not found.
  if (DigitsAfterKey(row.c_str(), number, kRawNumberSize, "value=\"") != 0 &&
      DigitsAfterKey(row.c_str(), number, kRawNumberSize, "QitemZ") != 0)
    number[0] = '\0';
  // A number too long for the row names no auction of its own.
  if (!number[0] || std::strlen(number) >= sizeof item.ItemNumber) return kHtmlNotFound;
  CopyToBuffer(item.ItemNumber, sizeof item.ItemNumber, number);
  return 0;
}

int CSearchPageParser::ParseRowTitle(const std::string& row, CImportItem& item) {
  std::string cell = RowElement(row, "class=\"ebcTtl", "</td>");
  if (cell.empty()) cell = RowElement(row, "class=\"ebUpper ebcTtl", "</td>");
  if (cell.empty()) cell = RowElement(row, "class=\"ens fontnormal\">", "</h3>");
  if (cell.empty()) return kHtmlNotFound;
  std::string link = RowElement(cell, "<a href=", "</a>");
  if (link.empty()) return kHtmlNotFound;
  // Runs after ParseRowItemNumber, so the title link supplies the number only when the row itself
  // had none.
  if (!item.ItemNumber[0]) {
    char number[kRawNumberSize];
    if (DigitsAfterKey(link.c_str(), number, kRawNumberSize, "QitemZ") == 0 &&
        std::strlen(number) < sizeof item.ItemNumber)
      CopyToBuffer(item.ItemNumber, sizeof item.ItemNumber, number);
  }
  size_t open = link.find('>');
  size_t close = link.rfind("</a>");
  std::string title;
  // The title is the text between the link's first '>' and its last "</a>"; without it the
  // subtitle span is used.
  if (open != std::string::npos && close != std::string::npos && close > open)
    title = link.substr(open + 1, close - open - 1);
  if (title.empty()) title = RowElementText(cell, "class=\"ebcAttrSubtitle", "</span>");
  RemoveAll(title, "<b>");
  RemoveAll(title, "</b>");
  item.Text = title;
  return 0;
}

int CSearchPageParser::ParseRowBids(const std::string& row, CImportItem& item) {
  std::string cell = RowElement(row, "class=\"ebcBid", "</td>");
  if (cell.empty()) return kHtmlNotFound;
  if (cell.find("alt=\"Buy It Now") != std::string::npos) item.BuyItNow = 1;
  std::string text = FirstTextOf(cell);
  TrimPageText(text);
  // "-" means no bids; empty text leaves the count as it was.
  if (text == "-")
    item.BidCount = 0;
  else if (!text.empty())
    item.BidCount = ReadDigits(text);
  return 0;
}

int CSearchPageParser::ParseRowPrice(const std::string& row, CImportItem& item) {
  std::string cell = RowElement(row, "class=\"ebcPr", "</td>");
  if (cell.empty()) cell = RowElement(row, "class=\"ebPrc", "</li>");
  if (cell.empty()) return kHtmlNotFound;
  std::string price = FirstTextOf(cell);
  // Prices longer than 31 characters are rejected rather than cut.
  if (price.empty() || price.size() > 31) return kHtmlNotFound;
  SetRowText(item.Price, price);
  size_t after = cell.find(price);
  // The second price is the first span after the first price's text, so the first price isn't read
  // twice.
  int from = after == std::string::npos ? 0 : static_cast<int>(after + price.size());
  std::string second = RowElementText(cell, "<span>", "</span>", from);
  if (!second.empty()) SetRowText(item.SecondPrice, second);
  return 0;
}

int CSearchPageParser::ParseRowPayPal(const std::string& row, CImportItem& item) {
  if (row.find("alt=\"This seller accepts PayPal\"") == std::string::npos) return kHtmlNotFound;
  item.PayPal = 1;
  return 0;
}

int CSearchPageParser::ReadOldList(std::string& page, CObjectList& rows) {
  // The page is cleaned in place before the rows are walked.
  CleanPageText(page);
  GetListText(page, m_rowText);
  int position = 0;
  std::string row;
  if (FindNextRow(m_rowText, row, &position) != 0) return 0;
  int added = 0, misses = 0;
  for (int guard = 0; guard < kMaxOldRows; ++guard) {
    CImportItem* item = ParseRow(row, position);
    if (item) {
      // The number is copied out of the item before both are handed to TakeRow; only a positive
      // answer counts as added.
      char number[sizeof item->ItemNumber];
      std::memcpy(number, item->ItemNumber, sizeof number);
      added += TakeRow(rows, item, number) > 0 ? 1 : 0;
      misses = 0;
    } else {
      if (misses >= kMaxMisses - 1) break;
      ++misses;
    }
    if (FindNextRow(m_rowText, row, &position) != 0) break;
  }
  return added;
}
