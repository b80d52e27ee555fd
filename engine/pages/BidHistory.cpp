/*
 * Reads bid, purchase and offer histories from two page layouts into a CBidHistory of
 * heap-allocated entries, then reduces them to an item's bid count and high bidder.
 * ParseBidHistoryPage first turns the status message into bid result bits. It then tries the
 * section-titled tables (ParseBidHistoryTables), which fall back to a single table whose header
 * names a date and an amount column. When that gives 266, it tries the layout whose rows are
 * marked onheadNav (ParseBidHistory). Both readers end in ApplyBidHistory. Entries without a
 * bidder name are deleted at once; the others belong to history.Entries and are freed by
 * ParseBidHistoryPage.
 */
#include "engine/pages/BidHistory.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/pages/HtmlText.h"
#include "engine/pages/ItemStatus.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/SignInPages.h"
#include "site/MoneyText.h"
#include "settings/TextCodecs.h"

namespace {
// In the first layout this link prefix locates the feedback score when the score div is absent.
const char* const kFeedbackPageLink = "http://feedback.ebay.com/ws/eBayISAPI.dll?ViewFeedback";
constexpr int kMaxColumns = 10;

// The meaning of each section-table column taken from its header; kNone marks headers that are not
// recognised.
enum Column { kNone, kBidder, kAmount, kStatus, kDate, kQuantity, kQuantityWanted, kExplanation };

std::vector<std::string> Elements(const std::string& text, const char* marker, const char* endTag) {
  std::vector<std::string> out;
  int position = 0;
  std::string element;
  // At most 1000 elements are read. The loop also stops when a match does not move past the
  // position, so a match that does not advance cannot repeat forever.
  while (out.size() < 1000) {
    int end = 0;
    if (ExtractElement(text, element, marker, endTag, &end, position, 1) != 0 || end <= position) break;
    out.push_back(element);
    position = end;
  }
  return out;
}

std::string Trimmed(std::string text) {
  TrimPageText(text);
  return text;
}

// The bidder's name and feedback score from the markup of a bidder cell.
void ReadBidder(const std::string& cell, CBidHistoryEntry& entry, bool firstLayout) {
  char name[256];
  // The name follows the bold label ending in "ember Id:" when present, and otherwise is the
  // cell's first text.
  if (ExtractBetween(cell, name, "ember Id: </b>", "</a>", sizeof name, nullptr, 0) == 0)
    entry.Bidder = name;
  else
    entry.Bidder = FirstTextOf(cell);
  size_t lead = entry.Bidder.find_first_not_of(' ');
  entry.Bidder = lead == std::string::npos ? "" : entry.Bidder.substr(lead);
  // Names are URL-decoded unless they are the private-listing text.
  if (!Contains(entry.Bidder, "private listing")) UrlDecode(entry.Bidder);
  std::string link;
  int end = 0;
  // The first layout needs the marker with its closing bracket and can fall back to the feedback
  // link; the score is kept only when it is all digits.
  bool found =
      ExtractElement(cell, link, firstLayout ? "id=\"feedBackScoreDiv3\">" : "id=\"feedBackScoreDiv3", "</a>",
                     &end, 0, 1) == 0;
  if (!found && firstLayout) found = ExtractElement(cell, link, kFeedbackPageLink, "</a>", &end, 0, 1) == 0;
  if (found) {
    std::string score = Trimmed(FirstTextOf(link));
    if (IsAllDigits(score)) entry.Feedback = std::atoi(score.c_str());
  }
}

void ReadAmount(const std::string& cell, CBidHistoryEntry& entry) {
  std::string text = FirstTextOf(cell);
  // A cell without a text part is parsed as raw markup.
  if (text.empty()) text = cell;
  // The text is copied into a null-terminated char buffer, which CleanTextBuffer cleans in place
  // before ParseAmount reads it.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  CleanTextBuffer(buffer.data());
  CurrencyRow* row = ParseAmount(&entry.Amount, buffer.data());
  // An amount without a recognised currency gets currency id 0.
  entry.CurrencyId = row ? row->CurrencyId : 0;
}

int Number(const std::string& cell) {
  // A missing or unreadable number (negative) counts as 0.
  return std::max(0, ReadDigits(FirstTextOf(cell)));
}

std::vector<std::string> HeaderCells(const std::string& row) {
  std::vector<std::string> cells = Elements(row, "<th", "</th>");
  // Header cells may be td instead of th.
  if (cells.empty()) cells = Elements(row, "<td", "</td>");
  return cells;
}

// Rows of one section table of the second layout.
void ReadSectionTable(const std::string& table, int kind, CBidHistory& history) {
  std::string header;
  int headerEnd = 0;
  // The header row is the first row with a bgcolor; a table without one gives no entries.
  if (ExtractElement(table, header, "bgcolor=", "</tr>", &headerEnd, 0, 1) != 0) return;
  std::vector<int> columns;
  for (const std::string& cell : HeaderCells(header)) {
    if (columns.size() >= kMaxColumns) break;
    std::string name = ToLower(Trimmed(FirstTextOf(cell)));
    // Header names are matched lower-cased and exactly, so "User ID" maps to kBidder. Date and
    // explanation columns have no case in the switch below, so they are not read, just like kNone.
    columns.push_back(name == "user id"           ? kBidder
                      : name == "price"           ? kAmount
                      : name == "status"          ? kStatus
                      : name == "date"            ? kDate
                      : name == "quantity"        ? kQuantity
                      : name == "quantity wanted" ? kQuantityWanted
                      : name == "explanation"     ? kExplanation
                                                  : kNone);
  }
  int position = headerEnd;
  std::string row;
  for (int guard = 0; guard < 1000; ++guard) {
    int end = 0;
    // Data rows start with "<tr bgcolor"; at most 1000 are read, stopping when the position does
    // not advance.
    if (ExtractElement(table, row, "<tr bgcolor", "</tr>", &end, position, 1) != 0 || end <= position) break;
    position = end;
    auto* entry = new CBidHistoryEntry;
    entry->Kind = kind;
    std::vector<std::string> cells = Elements(row, "<td", "</td>");
    // Cells beyond the mapped columns are ignored, and a row short on cells keeps its default
    // fields.
    for (size_t i = 0; i < cells.size() && i < columns.size(); ++i) {
      switch (columns[i]) {
        case kBidder: ReadBidder(cells[i], *entry, false); break;
        case kAmount: ReadAmount(cells[i], *entry); break;
        case kStatus: entry->Accepted = Contains(ToLower(cells[i]), "accepted") ? 1 : 0; break;
        case kQuantity: entry->Quantity = Number(cells[i]); break;
        case kQuantityWanted: entry->QuantityWanted = Number(cells[i]); break;
        default: break;
      }
    }
    if (entry->Bidder.empty())
      delete entry;
    else
      history.Entries.Add(entry);
  }
}

// The bid table of the second layout: kind 0.
bool ReadBidTable(const std::string& page, CBidHistory& history) {
  // Only the first table whose "<tr bgcolor" header names "Date of" and an amount or offer column
  // is read. The result is true after it even if it gave no rows.
  for (const std::string& table : Elements(page, "<table", "</table>")) {
    std::string header;
    int headerEnd = 0;
    if (ExtractElement(table, header, "<tr bgcolor", "</tr>", &headerEnd, 0, 1) != 0) continue;
    if (!Contains(header, "Date of") ||
        !PageHoldsAny(header, {"Bid amount", "Bid Amount", "Price", "Offer Price", "Offer Status"}))
      continue;
    // The column order is fixed: bidder, amount, then quantity wanted, then quantity. A "Quantity
    // wanted" header also contains "Quantity", so it sets both flags and both columns are read.
    bool wanted = Contains(header, "Quantity wanted");
    bool quantity = Contains(header, "Qty") || Contains(header, "Quantity");
    int position = headerEnd;
    std::string row;
    for (int guard = 0; guard < 1000; ++guard) {
      int end = 0;
      if (ExtractElement(table, row, "<tr bgcolor", "</tr>", &end, position, 1) != 0 || end <= position)
        break;
      position = end;
      std::vector<std::string> cells = Elements(row, "<td", "</td>");
      // A repeated header row, whose first cell says "User ID", is skipped.
      if (cells.empty() || Contains(cells[0], "User ID")) continue;
      auto* entry = new CBidHistoryEntry;
      entry->Kind = kHistoryBidTable;
      ReadBidder(cells[0], *entry, false);
      size_t next = 1;
      if (next < cells.size()) {
        // Acceptance is read from the amount cell itself.
        if (Contains(cells[next], "Accepted")) entry->Accepted = 1;
        ReadAmount(cells[next++], *entry);
      }
      if (wanted && next < cells.size()) entry->QuantityWanted = Number(cells[next++]);
      if (quantity && next < cells.size()) entry->Quantity = Number(cells[next++]);
      if (entry->Bidder.empty())
        delete entry;
      else
        history.Entries.Add(entry);
    }
    return true;
  }
  return false;
}

int ParseBidCountBox(const std::string& page) {
  size_t bids = page.find("Bids:");
  if (bids == std::string::npos) return -1;
  std::string element;
  int end = 0, markerPos = 0;
  // The count is the first titleValueFont span searched from 20 characters after "Bids:"; its
  // marker must lie within 200 characters of "Bids:", otherwise the result is -1, as it is for
  // non-digit text.
  if (ExtractElement(page, element, "class=\"titleValueFont", "</span>", &end, static_cast<int>(bids + 20), 1,
                     &markerPos) != 0 ||
      static_cast<size_t>(markerPos) > bids + 200)
    return -1;
  std::string text = Trimmed(FirstTextOf(element));
  return IsAllDigits(text) ? std::atoi(text.c_str()) : -1;
}
}  // namespace

int ParseBidHistoryTables(const std::string& page, CBidHistory& history, CParsedItem& item,
                          int privateFails) {
  // 261 covers sign-in pages and pages that name none of the histories.
  if (IsSignInFormPage(page) || !PageHoldsAny(page, {"Buyers History", "Bid History", "Purchase History",
                                                     "Offer history", "Offer Retraction history"}))
    return 261;
  int position = 0;
  std::string title;
  // At most 100 section titles are read, each search starting after the previous one.
  for (int guard = 0; guard < 100; ++guard) {
    int end = 0, markerPos = 0;
    if (FindMatchingElement(page, title, "class=\"titleHeadFont", "</td>", &end, position, 1, &markerPos) !=
            0 ||
        end <= position)
      break;
    position = end;
    std::string text = Trimmed(FirstTextOf(title));
    // Only exact purchase, offer and offer-retraction titles (after trimming) are read; any other
    // title is skipped.
    int kind = text == "Purchase history"           ? kHistoryPurchase
               : text == "Offer history"            ? kHistoryOffer
               : text == "Offer Retraction history" ? kHistoryOfferRetraction
                                                    : -1;
    if (kind < 0) continue;
    // The rows are in the second "<table" after the title; the first one is passed over.
    size_t first = page.find("<table", static_cast<size_t>(end));
    size_t second = first == std::string::npos ? first : page.find("<table", first + 1);
    std::string table;
    int tableEnd = 0;
    if (second != std::string::npos &&
        ExtractElement(page, table, "<table", "</table>", &tableEnd, static_cast<int>(second), 1) == 0)
      ReadSectionTable(table, kind, history);
  }
  // Section tables come first; the single bid table is tried only when they gave no entries, and
  // 266 means neither gave any.
  if (history.Entries.IsEmpty() && !ReadBidTable(page, history)) return 266;
  return ApplyBidHistory(history, item, privateFails);
}

int ParseBidHistory(const std::string& page, CBidHistory& history, CParsedItem& item, int privateFails) {
  // The page kind sets the Kind of every entry; "Buyers History" is tested before "Bid History",
  // so a page with both is read as purchases.
  int kind = Contains(page, "Buyers History")     ? kHistoryPurchase
             : Contains(page, "Bid History")      ? kHistoryBids
             : Contains(page, "Purchase History") ? kHistoryPurchase
                                                  : -1;
  if (IsSignInFormPage(page) || kind < 0) return 261;
  history.BidCount = ParseBidCountBox(page);
  std::string table;
  bool found = false;
  for (const std::string& candidate : Elements(page, "<table", "/table>"))
    if (Contains(candidate, "class=\"onheadNav")) {
      table = candidate;
      found = true;
      break;
    }
  // Without the row table, a bid count read from the count box still gives success.
  if (!found) return history.BidCount == -1 ? 266 : 0;
  for (const std::string& cell : Elements(table, "class=\"tabHeadDesignFont", "/td>")) {
    // Later header cells override earlier ones for the bidder column; "Qty Wanted" and "Qty
    // Winning" are tested before the bare "Qty" that both contain.
    if (PageHoldsAny(cell, {"Bidder", "Bid Time"})) history.BidderColumn = 1;
    if (PageHoldsAny(cell, {"User ID", "Date of Purchase"})) history.BidderColumn = 0;
    if (Contains(cell, "Qty Wanted"))
      history.QuantityWantedColumn = 1;
    else if (Contains(cell, "Qty Winning"))
      history.QuantityWinningColumn = 1;
    else if (Contains(cell, "Qty"))
      history.QuantityColumn = 1;
  }
  // A row runs from one "onheadNav" mark to the next.
  const std::string mark = "class=\"onheadNav";
  // The rows' openings are found walking forward, each stretch once.
  CPageScan scan(table);
  auto openBefore = [&](size_t at) {
    size_t open = scan.TagOpenBefore(at);
    // The result is npos when the scan does not land on a '<'.
    return table[open] == '<' ? open : std::string::npos;
  };
  // Each row spans from the tag that holds its mark to the tag that holds the next mark, or to the
  // table's end; when no tag opening is found, the mark positions themselves are used.
  for (size_t at = table.find(mark); at != std::string::npos;) {
    size_t next = table.find(mark, at + mark.size());
    size_t open = openBefore(at);
    if (open == std::string::npos) open = at;
    size_t stop = next == std::string::npos ? table.size() : openBefore(next);
    if (stop == std::string::npos || stop < open) stop = next == std::string::npos ? table.size() : next;
    std::string row = table.substr(open, stop - open);
    at = next;
    auto* entry = new CBidHistoryEntry;
    entry->Kind = kind;
    size_t firstCell = row.find("</td>");
    // The bidder is read from the first cell only, up to and including its five-character "</td>".
    ReadBidder(row.substr(0, firstCell == std::string::npos ? row.size() : firstCell + 5), *entry, true);
    std::vector<std::string> cells = Elements(row, "class=\"contentValueFont", "</td>");
    if (!cells.empty()) {
      char inner[256];
      std::string amount = cells[0];
      // When the cell has a span, the amount is the span's contents.
      if (ExtractBetween(cells[0], inner, "<span>", "</span>", sizeof inner, nullptr, 0) == 0) amount = inner;
      if (Contains(cells[0], "Accepted")) entry->Accepted = 1;
      std::vector<char> buffer(amount.begin(), amount.end());
      buffer.push_back('\0');
      CleanTextBuffer(buffer.data());
      // The cleaned text is wrapped in a dummy tag so that FirstTextOf returns its text part; when
      // that is empty, the whole cleaned buffer is parsed.
      std::string text = FirstTextOf(std::string("<x>") + buffer.data() + "<");
      CurrencyRow* currency = ParseAmount(&entry->Amount, text.empty() ? buffer.data() : text.c_str());
      entry->CurrencyId = currency ? currency->CurrencyId : 0;
    }
    if (cells.size() > 1) entry->QuantityWanted = Number(cells[1]);
    if (cells.size() > 2) entry->Quantity = Number(cells[2]);
    // A row that is not accepted and whose amount rounds to 0 has its quantity moved to the wanted
    // quantity, so quantity 3 becomes wanted 3, quantity 0.
    if (!entry->Accepted && std::lround(entry->Amount) == 0) {
      entry->QuantityWanted = entry->Quantity;
      entry->Quantity = 0;
    }
    // Without a wanted column, a zero quantity takes the wanted quantity, so the 3 above comes
    // back as quantity 3.
    if (!history.QuantityWantedColumn && entry->Quantity == 0) entry->Quantity = entry->QuantityWanted;
    if (entry->Bidder.empty())
      delete entry;
    else
      history.Entries.Add(entry);
  }
  return ApplyBidHistory(history, item, privateFails);
}

int ApplyBidHistory(CBidHistory& history, CParsedItem& item, int privateFails) {
  // Purchases, bids and accepted offers are counted; when none count, all entries do, so a history
  // of only two unaccepted offers gives 2.
  int count = 0, n = history.Entries.GetSize();
  for (int i = 0; i < n; ++i) {
    CBidHistoryEntry* e = history.At(i);
    if (e->Kind == kHistoryPurchase || e->Kind == kHistoryBids || (e->Kind == kHistoryOffer && e->Accepted))
      ++count;
  }
  if (count == 0) count = n;

  // With no entries both flags start false and nothing below changes the item.
  bool allPrivate = n > 0, allAnonymous = n > 0;
  for (int i = 0; i < n; ++i) {
    allPrivate = allPrivate && history.At(i)->Bidder == "private listing";
    allAnonymous = allAnonymous && Contains(history.At(i)->Bidder, "Bidder ");
  }
  // A history in which every bidder is exactly "private listing", or every name contains "Bidder
  // ", fails with 261 under privateFails; otherwise a user already marked high bidder gets the
  // unknown-high-bidder flag.
  if (allPrivate || allAnonymous) {
    if (privateFails) return 261;
    if (item.IsHighBidder) item.UnknownHighBidder = 1;
  } else if (n > 0) {
    const std::string& user = item.BiddingUser();
    CBidHistoryEntry* high = nullptr;
    int own = 0;
    // The high bidder starts as the first counting entry. Each of the user's counting entries with
    // a positive quantity replaces it, so the last such entry wins, and the first one fills a zero
    // item quantity.
    for (int i = 0; i < n; ++i) {
      CBidHistoryEntry* e = history.At(i);
      bool counts = e->Kind != kHistoryOffer || e->Accepted;
      if (!counts) continue;
      if (!high) high = e;
      if (!user.empty() && e->Bidder == user) {
        ++own;
        if (e->Quantity > 0) {
          high = e;
          if (item.Quantity == 0) item.Quantity = e->Quantity;
        }
      }
    }
    if (high) {
      // A name beginning with "private listing" is reported as "user id kept private".
      item.HighBidder =
          high->Bidder.compare(0, 15, "private listing") == 0 ? "user id kept private" : high->Bidder;
      item.HighBidderFeedback = high->Feedback;
    }
    // Any counting entry by the user marks them high bidder, even when another entry was chosen as
    // high.
    if (own) item.IsHighBidder = 1;
  }
  if (count != 0) {
    item.BidCount = count;
    item.BidCountChanged = 1;
  }
  return 0;
}

int ParseBidHistoryPage(const std::string& page, CParsedItem& item, int privateFails) {
  // A verification-code page returns 279 before anything else is read.
  if (Contains(page, "nter a verification code to continue")) return 279;
  std::string message;
  int end = 0;
  if (ExtractElement(page, message, "class=\"statusMessage", "</div>", &end, 0, 1) == 0) {
    message = ToLower(message);
    int status = 0;
    // A first status comes from three phrases; then the first phrase of kDecisive that matches, in
    // table order, replaces it. The outbid-and-sold phrase comes before the plain outbid phrases
    // it contains, so it takes precedence.
    if (Contains(message, "you're the high bidder and currently in the lead"))
      status = 33;
    else if (PageHoldsAny(message, {"you bought this item", "you just bought this item"}))
      status = 17;
    else if (Contains(message, "you're the first bidder. hope you win"))
      status = 33;
    static const struct {
      const char* text;
      int code;
    } kDecisive[] = {{"you're currently the highest bidder", 33},
                     {"you've been outbid. bid again before it's too late", 258},
                     {"sorry, you were outbid. this item sold for", 514},
                     {"sorry, you were outbid", 258},
                     {"you've been outbid", 258},
                     {"you're the winner!", 65}};
    for (const auto& d : kDecisive)
      if (Contains(message, d.text)) {
        status = d.code;
        break;
      }
    // The bits are written only when none were set before.
    if (status != 0 && item.BidResultBits == 0) item.BidResultBits = status;
  }
  CBidHistory history;
  int code = ParseBidHistoryTables(page, history, item, privateFails);
  // On 266 the partial entries are freed and the onheadNav layout is read into the same history.
  if (code == 266) {
    DeleteArrayObjects(history.Entries);
    code = ParseBidHistory(page, history, item, privateFails);
  }
  // A page stating that no purchases or bids were made counts as success.
  if (code == 266 && PageHoldsAny(page, {"No purchases have been made", "No bids have been placed."}))
    code = 0;
  // The entries are freed on every path, so none outlive this call.
  DeleteArrayObjects(history.Entries);
  return code;
}
