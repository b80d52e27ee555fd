/*
 * Reads the web snipe server's replies, whose text consists of tagged fields. Every reply has a
 * <twres> envelope holding a numeric <id> code and a <text>. The item list adds a count and a
 * table whose rows are read cell by cell into new CAuctionItem objects. The send reply carries one
 * <rowNNN> block per snipe sent, matched by position, and each block may hold that snipe's error
 * code and error text.
 */
#include "engine/pages/WebSnipeReplies.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "auctions/AuctionItem.h"
#include "base/ItemNumber.h"
#include "base/ObjectList.h"
#include "engine/pages/HtmlText.h"
#include "settings/TextCodecs.h"
#include "site/DateReaders.h"

namespace {

constexpr const char* kParserError = "Parser Error";
constexpr size_t kItemNumberChars = 31;
constexpr size_t kUserChars = 127;
constexpr size_t kErrorTextChars = 127;

// The text between open and close inside text, from `from`; false when
// either is missing.
bool Between(const std::string& text, const char* open, const char* close, std::string& out,
             size_t from = 0) {
  out.clear();
  size_t start = text.find(open, from);
  if (start == std::string::npos) return false;
  start += std::char_traits<char>::length(open);
  size_t end = text.find(close, start);
  if (end == std::string::npos) return false;
  out = text.substr(start, end - start);
  return true;
}

// A whole non-negative decimal number that fits an int.
bool ReadCount(const std::string& text, int* value) {
  // At most ten digits. The long long holds any ten-digit value, and "2147483648" is still refused
  // by the INT_MAX check.
  if (text.empty() || text.size() > 10) return false;
  long long n = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    n = n * 10 + (c - '0');
  }
  if (n > INT_MAX) return false;
  *value = static_cast<int>(n);
  return true;
}

// A signed decimal number (the server's codes).
bool ReadCode(const std::string& text, int* value) {
  // "-5" gives -5, while "-" and "--5" fail because ReadCount refuses both an empty string and a
  // '-'.
  if (!text.empty() && text[0] == '-') {
    if (!ReadCount(text.substr(1), value)) return false;
    *value = -*value;
    return true;
  }
  return ReadCount(text, value);
}

// The cell of a row named by its attribute ("n='i'"): the text after the
// tag's '>' up to "</td>".
bool Cell(const std::string& row, const char* name, std::string& out) {
  out.clear();
  // The quotes keep "n='i'" from matching inside "n='id'". The first '>' after the marker closes
  // the cell's opening tag.
  std::string marker = std::string("n='") + name + "'";
  size_t at = row.find(marker);
  if (at == std::string::npos) return false;
  size_t open = row.find('>', at);
  if (open == std::string::npos) return false;
  size_t end = row.find("</td>", open);
  if (end == std::string::npos) return false;
  out = row.substr(open + 1, end - open - 1);
  return true;
}

// Reads a number cell; a missing cell is 0, a present one must be a
// non-negative number.
bool NumberCell(const std::string& row, const char* name, int* value) {
  std::string text;
  *value = 0;
  // A present cell that is empty or not all digits fails, and ReadRow then drops the whole row.
  if (!Cell(row, name, text)) return true;
  return ReadCount(text, value);
}

CAuctionItem* ReadRow(const std::string& row) {
  std::string item;
  // Returning null makes the caller skip the row without any error.
  if (!Cell(row, "i", item) || item.size() > kItemNumberChars || !IsItemNumber(item.c_str())) return nullptr;
  int quantity = 0, maxBid = 0, lead = 0;
  if (!NumberCell(row, "q", &quantity) || !NumberCell(row, "p", &maxBid) || !NumberCell(row, "t", &lead))
    return nullptr;
  auto* auction = new CAuctionItem(0);
  CopyItemText(auction->ItemNumber, sizeof(auction->ItemNumber), item.c_str());
  auction->BidQuantity = quantity;
  auction->MaxBid = maxBid;
  auction->LeadSeconds = lead;
  std::string text;
  if (Cell(row, "u", text)) {
    DecodePageText(text, kUserChars + 1);
    CopyItemText(auction->BidUserId, sizeof(auction->BidUserId), text.c_str());
  }
  if (Cell(row, "id", text)) auction->SetNotes(text.c_str());
  if (Cell(row, "tw", text)) ParseCompactDateTime(text.c_str(), &auction->AddedTime);
  auction->SnipeKind = 1;
  return auction;
}

}  // namespace

int ParseWebSnipeItems(const std::string& page, std::string& text, CObjectList& auctions) {
  std::string reply, value;
  int result = 0, count = 0;
  if (!Between(page, "<twres>", "</twres>", reply) || !Between(reply, "<id>", "</id>", value) ||
      !ReadCode(value, &result) || !Between(reply, "<text>", "</text>", text)) {
    text = kParserError;
    return kHtmlNotFound;
  }
  // A missing count leaves 0 and an unreadable one is reset to 0, so rows are read only when the
  // code is 0 and the count is positive.
  if (Between(reply, "<cnt>", "</cnt>", value) && !ReadCount(value, &count)) count = 0;
  if (result != 0 || count == 0) return result;

  std::string table;
  // A reply without the table still succeeds, with no rows added.
  if (!Between(page, "<table n='res'", "</table>", table)) return 0;
  size_t from = 0;
  std::string row;
  for (;;) {
    size_t at = table.find("<tr n='row", from);
    if (at == std::string::npos) break;
    size_t end = table.find("</tr>", at);
    if (end == std::string::npos) break;
    row = table.substr(at, end - at);
    // The walk continues past the five characters of "</tr>". A row with no "</tr>" ends the walk.
    from = end + 5;
    if (CAuctionItem* auction = ReadRow(row)) auctions.Add(auction);
  }
  return 0;
}

int ParseWebSnipeSendReply(const std::string& page, std::string& text, std::vector<WebSnipeRow>& snipes) {
  // This text stays in place unless the reply has a <text> field.
  text = kParserError;
  std::string reply, value;
  if (!Between(page, "<twres>", "</twres>", reply)) return kHtmlNotFound;
  int result = kHtmlNotFound;
  if (!Between(reply, "<id>", "</id>", value) || !ReadCode(value, &result)) result = kHtmlNotFound;
  if (Between(reply, "<text>", "</text>", value)) text = value;
  char open[16];
  for (size_t i = 0; i < snipes.size(); ++i) {
    WebSnipeRow& snipe = snipes[i];
    snipe.Error = 0;
    // The first snipe looks for "<row000>" and the thirteenth for "<row012>", searched in the
    // whole page rather than just the envelope.
    std::snprintf(open, sizeof(open), "<row%03d>", static_cast<int>(i));
    std::string row;
    // A block without "<a>" and "</a>" is skipped with Error 0 and ErrorText unchanged.
    if (!Between(page, open, "</row>", row) || row.find("<a>") == std::string::npos ||
        row.find("</a>") == std::string::npos)
      continue;
    // An error code that cannot be read is recorded as kHtmlNotFound. The error text is cut to 127
    // characters.
    if (Between(row, "<aerr>", "</aerr>", value) && !ReadCode(value, &snipe.Error))
      snipe.Error = kHtmlNotFound;
    if (Between(row, "<atxt>", "</atxt>", value)) snipe.ErrorText = value.substr(0, kErrorTextChars);
  }
  return result;
}
