// The row layouts of the search-result pages (all but the oldest list,
// which lives in OldListRows.cpp) and the choice between them.
#include "engine/pages/SearchPageParser.h"

#include <cstring>
#include <functional>

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/SearchRowText.h"
#include "settings/ImportTask.h"

namespace {
using RowReader = std::function<void(const std::string& row, CImportItem& item, char* number)>;

// A row loop can never take more rows than this from one page.
constexpr int kMaxRowsPerLayout = 1000;

// Walks the row elements from *position; the number of rows added. A row
// without an item number ends the walk. step > 0: the search goes on that
// many characters after each row's marker instead of after its end.
int WalkRows(const std::string& page, const char* marker, const char* endTag, CObjectList& rows,
             const RowReader& read, int* position, int step = 0) {
  // Counts only rows TakeRow accepted, which may be fewer than the elements found.
  int added = 0;
  // Caps the walk at kMaxRowsPerLayout elements, even while each element still moves the position
  // forward.
  for (int guard = 0; guard < kMaxRowsPerLayout; ++guard) {
    int end = 0, at = 0;
    // Rows that overlap (a step) end where the next one begins.
    std::string row = step > 0 ? RepeatedRowElement(page, marker, endTag, *position, &end, &at)
                               : RowElement(page, marker, endTag, *position, &end, &at);
    // No further element with this marker from *position: the walk ends.
    if (row.empty()) break;
    int next = step > 0 ? at + step : end;
    // Ensures the next search always starts past this row's marker, so the same element cannot be
    // found twice. E.g. marker at 1000, end 1000 and position 1000 give next 1001.
    if (next <= *position) next = at + 1;
    *position = next;
    auto* item = new CImportItem;
    char number[kRawNumberSize] = {};
    read(row, *item, number);
    // A negative answer ends the walk at once. Otherwise its count, possibly 0, is added.
    int taken = TakeRow(rows, item, number);
    if (taken < 0) break;
    added += taken;
  }
  return added;
}

// The first of the markers the page holds, in the order given.
const char* FirstMarkerOnPage(const std::string& page, std::initializer_list<const char*> markers) {
  // Order matters where one marker is a prefix of another: listing "class=\"li rsit" before
  // "class=\"li r" keeps a page with rsit rows from being walked with the shorter marker.
  for (const char* marker : markers)
    if (page.find(marker) != std::string::npos) return marker;
  return nullptr;
}

void ReadPayPalCell(CSearchPageParser& parser, const std::string& row, const char* marker,
                    CImportItem& item) {
  // Searches the row from its start; without the cell, the PayPal check is not made.
  std::string cell = RowElement(row, marker, "</td>");
  if (!cell.empty()) parser.ParseRowPayPal(cell, item);
}

// The title link's text inside a title element, else the element's text.
std::string TitleOf(const std::string& titleElement) {
  std::string title = RowElementText(titleElement, "class=\"vip", "</a>");
  return title.empty() ? FirstTextOf(titleElement) : title;
}

// ---- Layouts ----

int ReadItemTable(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "<table id=\"item_", "</table>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        // The item number is the digits after "id=\"item_" in the table's own id.
        DigitsAfterKey(row.c_str(), number, kRawNumberSize, "id=\"item_");
        item.Text = RowElementText(row, "<div class=\"title standard\">", "</div>");
        std::string prices = RowElement(row, "<div class=\"prices\">", "</div>");
        if (prices.find("alt=\"Buy It Now\"") != std::string::npos) item.BuyItNow = 1;
        size_t bin = row.find("<span class=\"bin");
        // Only the 60 characters from the span's start are passed on, so the text found is the
        // first inside that span and not one further along the row.
        if (bin != std::string::npos) SetRowText(item.Price, FirstTextOf(row.substr(bin, 60)));
        if (row.find("alt=\"This seller accepts PayPal\"") != std::string::npos) item.PayPal = 1;
        size_t shipping = row.find("<span class=\"shipping");
        if (shipping != std::string::npos) item.ExtraText = FirstTextOf(row.substr(shipping, 100));
      },
      &position);
}

int ReadLiNol(CSearchPageParser& parser, std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"li nol", "</table>", rows,
      [&parser](const std::string& row, CImportItem& item, char* number) {
        std::string title = RowElement(row, "class=\"ttl", "</div>");
        LinkItemNumber(title, number);
        item.Text = TitleOf(title);
        std::string bids = RowElement(row, "class=\"bids\"", "</td>");
        // Without a plain "bids" cell, the "bids bin" label says either Buy It Now or a bid count,
        // and the price goes to SecondPrice for a Buy It Now row, else to Price.
        if (bids.empty()) {
          std::string label = RowElementText(row, "class=\"bids bin", "</td>");
          if (label.find("Buy it now") != std::string::npos)
            item.BuyItNow = 1;
          else
            item.BidCount = BidCountOf(label, {"bids", "bid"});
          std::string price = RowElementText(row, "itemprop=\"price", "</td>");
          SetRowText(item.BuyItNow ? item.SecondPrice : item.Price, price);
        } else {
          // This branch reads lowercased text, so the bid count suffixes "bids"/"bid" match
          // whatever case the page used.
          bids = ToLower(bids);
          item.BidCount = BidCountOf(RowElementText(bids, "class=\"bin1", "</div>"), {"bids", "bid"});
          std::string cell = ToLower(RowElement(row, "itemprop=\"price", "</td>"));
          int end = 0;
          std::string price = RowElement(cell, "class=\"g-b", "</div>", 0, &end);
          SetRowText(item.Price, FirstTextOf(price));
          // end > 0 only when the "g-b" price was found; the second price is taken from the first
          // "<div>" after it.
          if (end > 0) SetRowText(item.SecondPrice, RowElementText(cell, "<div>", "</div>", end));
        }
        ReadPayPalCell(parser, row, "class=\"pay rt", item);
      },
      &position);
}

// Both price texts of the "prc" cell; when they are equal only one stays.
void ReadRsitPrices(const std::string& cell, CImportItem& item) {
  std::string price = RowElementText(cell, "class=\"g-b", "</div>");
  std::string second = RowElementText(cell, "itemprop=\"price\"", "</div>");
  // Two equal prices are kept once. E.g. both "$5.00": with BidCount 3 the second price is
  // dropped; with BidCount -1 the first is dropped, leaving "$5.00" as SecondPrice.
  if (!price.empty() && price == second) {
    if (item.BidCount != -1)
      second.clear();
    else
      price.clear();
  }
  SetRowText(item.Price, price);
  SetRowText(item.SecondPrice, second);
}

std::string PriceCell(const std::string& row) {
  std::string cell = RowElement(row, "class=\"prc", "</td>");
  // Falls back to the single-quoted class attribute when the double-quoted one is absent.
  return cell.empty() ? RowElement(row, "class='prc", "</td>") : cell;
}

int ReadLiRsit(CSearchPageParser& parser, std::string& page, CObjectList& rows) {
  // "li rsit" is tried first because "class=\"li r" is its prefix and would also match it.
  const char* marker = FirstMarkerOnPage(page, {"class=\"li rsit", "class=\"li r"});
  if (!marker) return 0;
  int position = 0;
  return WalkRows(
      page, marker, "</table>", rows,
      [&parser](const std::string& row, CImportItem& item, char* number) {
        std::string title = RowElement(row, "class=\"ittl", "</div>");
        LinkItemNumber(title, number);
        item.Text = TitleOf(title);
        std::string label = RowElementText(row, "class=\"bids bin", "</td>");
        if (label.find("Buy It Now") != std::string::npos)
          item.BuyItNow = 1;
        else if (!label.empty())
          item.BidCount = BidCountOf(label, {" Bids", " Bid"});
        std::string cell = PriceCell(row);
        std::string bids = RowElementText(cell, "class=\"bids\"", "</div>");
        // A count in the price cell overrides the one read from the "bids bin" label.
        if (!bids.empty()) item.BidCount = BidCountOf(ToLower(bids), {" bids", " bid"});
        ReadRsitPrices(cell, item);
        ReadPayPalCell(parser, row, "class=\"pay rt", item);
      },
      &position);
}

int ReadLiRows(CSearchPageParser& parser, std::string& page, CObjectList& rows) {
  // One marker serves the whole page, the first present in this order; the longer forms come
  // before those they start with, e.g. "li n\">" before "li n".
  const char* marker = FirstMarkerOnPage(
      page, {"class=\"li n\">", "class=\"li n", "class=\"li\" r", "class=\"li\"", "class=\"li r"});
  if (!marker) return 0;
  RowReader read = [&parser](const std::string& row, CImportItem& item, char* number) {
    std::string detail = RowElement(row, "class=\"dtl", "</td>");
    LinkItemNumber(detail, number);
    item.Text = TrimmedRight(FirstTextOf(detail));
    if (item.Text.empty()) item.Text = RowElementText(row, "class=\"ittl\"", "</div>");
    // A Buy It Now row puts its main price in SecondPrice instead of Price.
    bool buyItNowRow = false;
    std::string binCell = RowElement(row, "class=\"bids bin", "</td>");
    if (!binCell.empty()) {
      std::string label = FirstTextOf(binCell);
      if (label.find("Buy It Now") != std::string::npos) {
        item.BuyItNow = 1;
        buyItNowRow = true;
      } else {
        item.BidCount = BidCountOf(label, {" Bids", " Bid"});
      }
    } else {
      std::string bids = RowElement(row, "class=\"bids\"", "</td>");
      int end = 0;
      // The first "bin" div gives the bid count; a second "bin" div after it that says Buy It Now
      // marks the row as Buy It Now too.
      std::string first = RowElement(bids, "class=\"bin", "</div>", 0, &end);
      item.BidCount = BidCountOf(FirstTextOf(first), {" Bids", " Bid"});
      if (end > 0 && RowElement(bids, "class=\"bin", "</div>", end).find("Buy It Now") != std::string::npos)
        item.BuyItNow = 1;
    }
    std::string cell = PriceCell(row);
    // Three forms of the "g-b" price element are tried in turn; the first that has text wins.
    std::string price = RowElementText(cell, "class=\"g-b\">", "</div>");
    if (price.empty()) price = RowElementText(cell, "class=\"prc g-b\">", "</td>");
    if (price.empty()) price = RowElementText(cell, "class=\"g-b ", "</div>");
    SetRowText(buyItNowRow ? item.SecondPrice : item.Price, price);
    // A plain "<div>" in the price cell, when it has text, overrides the SecondPrice set above.
    std::string second = RowElementText(cell, "<div>", "</div>");
    if (!second.empty()) SetRowText(item.SecondPrice, second);
    std::string shipping = RowElementText(cell, "class=\"tfsp\">", "</span>");
    item.ExtraText = shipping.empty() ? RowElementText(cell, "class=\"tfsp\">", "</div>") : shipping;
    ReadPayPalCell(parser, row, "class=\"pay rt", item);
  };
  int position = 0;
  int added = WalkRows(page, marker, "</table>", rows, read, &position);
  // The last row carries its own class: for the "li r" marker it is the same class, otherwise "li
  // lv-last", searched from where the walk stopped.
  const char* last = std::strcmp(marker, "class=\"li r") == 0 ? "class=\"li r" : "class=\"li lv-last\" r";
  std::string lastRow = RowElement(page, last, "</table>", position);
  if (!lastRow.empty()) {
    auto* item = new CImportItem;
    char number[kRawNumberSize] = {};
    read(lastRow, *item, number);
    // The last row is counted only when TakeRow accepts it.
    if (TakeRow(rows, item, number) > 0) ++added;
  }
  return added;
}

int ReadNol(CSearchPageParser& parser, std::string& page, CObjectList& rows) {
  const char* marker = FirstMarkerOnPage(page, {"class=\"nol", "class=\"lview nol", "class=\"lview rh nol"});
  if (!marker) return 0;
  int position = 0;
  return WalkRows(
      page, marker, "</table>", rows,
      [&parser](const std::string& row, CImportItem& item, char* number) {
        std::string details = RowElement(row, "class=\"details", "</td>");
        LinkItemNumber(details, number);
        item.Text = FirstTextOf(details);
        std::string bids = RowElement(row, "class=\"bids", "</td>");
        // Only the " Bids" suffix is passed here.
        item.BidCount = BidCountOf(FirstTextOf(bids), {" Bids"});
        if (bids.find("Buy It Now") != std::string::npos) item.BuyItNow = 1;
        std::string prices = RowElement(row, "class=\"prices", "</td>");
        int end = 0;
        SetRowText(item.Price, FirstTextOf(RowElement(prices, "class=\"g-b\">", "</div>", 0, &end)));
        if (end > 0) SetRowText(item.SecondPrice, RowElementText(prices, "<div>", "</div>", end));
        std::string pay = RowElement(row, "class=\"pay\">", "</td>");
        if (!pay.empty()) parser.ParseRowPayPal(pay, item);
      },
      &position);
}

int ReadLyr(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"lyr\"", "</div>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        std::string link = RowElement(row, "itemprop=\"name", "</a>");
        LinkItemNumber(link, number);
        item.Text = TrimmedRight(FirstTextOf(link));
        ReadPriceBlock(row, item);
      },
      &position, 50);
}

int ReadRsittlref(std::string& page, CObjectList& rows) {
  // Pages without "ic rsittlref" cells are walked as "pcell" cells whose title ends at "</a>";
  // pages with them end the title at "</div>".
  bool cells = page.find("class=\"ic rsittlref\"") == std::string::npos;
  RowReader read = [cells](const std::string& row, CImportItem& item, char* number) {
    std::string title = RowElement(row, "class=\"ittl", cells ? "</a>" : "</div>");
    LinkItemNumber(title, number);
    item.Text = TrimmedRight(FirstTextOf(title));
    if (item.Text.empty()) item.Text = RowElementText(row, "class=\"vip", "</a>");
    ReadPriceBlock(row, item);
  };
  int position = 0;
  if (cells) return WalkRows(page, "class=\"pcell", "</td>", rows, read, &position);
  int added = 0;
  for (int guard = 0; guard < kMaxRowsPerLayout; ++guard) {
    size_t plain = page.find("class=\"ic rsittlref\"", static_cast<size_t>(position));
    size_t last = page.find("class=\"ic last rsittlref\"", static_cast<size_t>(position));
    if (plain == std::string::npos && last == std::string::npos) break;
    // The plain and "last" cells are interleaved, so the nearer one wins; when only "last" is
    // found, plain is npos and last < plain picks it.
    const char* marker = last < plain ? "class=\"ic last rsittlref\"" : "class=\"ic rsittlref\"";
    int end = 0, at = 0;
    std::string row = RowElement(page, marker, "</td>", position, &end, &at);
    if (row.empty()) break;
    // Moves past the element's end, or one past its marker when the end did not advance.
    position = end > position ? end : at + 1;
    auto* item = new CImportItem;
    char number[kRawNumberSize] = {};
    read(row, *item, number);
    int taken = TakeRow(rows, item, number);
    if (taken < 0) break;
    added += taken;
  }
  return added;
}

int ReadIttlOnly(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"ittl\"", "</div>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        // The "ittl" element itself is the link, so the number and text come from the whole row.
        LinkItemNumber(row, number);
        item.Text = FirstTextOf(row);
      },
      &position);
}

int ReadLvt(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"lvt\"", "</table>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        std::string title = RowElement(row, "class=\"lv-pb5\"", "</div>");
        LinkItemNumber(title, number);
        item.Text = FirstTextOf(title);
        SetRowText(item.Price, RowElementText(row, "class=\"lv-pb5\">", "</div>"));
      },
      &position);
}

int ReadClu(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"clu clu", "</div>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        std::string link = RowElement(row, "class=\"vip", "</a>");
        LinkItemNumber(link, number);
        item.Text = FirstTextOf(link);
        SetRowText(item.Price, RowElementText(row, "class=\"g-std", "</b>"));
      },
      &position);
}

// A "g-a00" price paragraph: the text up to "</br>" without "<br>", else
// its first text.
std::string A00Price(const std::string& paragraph) {
  size_t open = paragraph.find('>');
  size_t stop = open == std::string::npos ? std::string::npos : paragraph.find("</br>", open);
  if (stop != std::string::npos) {
    // Example: `<p class="g-a00">US $5.00<br></br>` gives "US $5.00", the text between the first
    // '>' and "</br>" with "<br>" removed.
    std::string text = paragraph.substr(open + 1, stop - open - 1);
    return RemoveAll(text, "<br>");
  }
  return FirstTextOf(paragraph);
}

int ReadMyItl(std::string& page, CObjectList& rows) {
  int position = 0;
  return WalkRows(
      page, "class=\"my_itl-itR", "</tr>", rows,
      [](const std::string& row, CImportItem& item, char* number) {
        std::string link = RowElement(row, "id=\"ttl_", "</a>");
        LinkItemNumber(link, number);
        item.Text = FirstTextOf(link);
        std::string bids = RowElementText(row, "eBayISAPI.dll?ViewBids", "</a>");
        // The bid count is the digits of the ViewBids link text.
        if (!bids.empty()) item.BidCount = ReadDigits(bids);
        std::string price = A00Price(RowElement(row, "class=\"g-a00", "</p>"));
        SetRowText(item.Price, price);
        // A row offering Buy It Now with no "Bid now" link moves its price into SecondPrice and
        // leaves Price empty.
        if (row.find(">Buy it now</a>") != std::string::npos &&
            row.find(">Bid now</a>") == std::string::npos) {
          SetRowText(item.SecondPrice, price);
          item.Price[0] = '\0';
        }
        // A second "g-a00 g-PdgTp" paragraph, when present, sets SecondPrice last and so overrides
        // the value above.
        std::string second = RowElement(row, "class=\"g-a00 g-PdgTp", "</p>");
        if (!second.empty()) SetRowText(item.SecondPrice, A00Price(second));
      },
      &position);
}
}  // namespace

void ReadPriceBlock(const std::string& row, CImportItem& item) {
  std::string bid = RowElement(row, "class=\"bid\"", "</div>");
  SetRowText(item.Price, RowElementText(bid, "class=\"g-b amt\"", "</span>"));
  std::string label = ToLower(RowElementText(bid, "class=\"lbl", "</span>"));
  // The count is read only when the lowercased label mentions "bid"; a label without it leaves
  // BidCount as it was.
  if (label.find("bid") != std::string::npos) item.BidCount = BidCountOf(label, {" bids", " bid"});
  std::string bin = RowElement(row, "<div class=\"bin\">", "</div>");
  if (!bin.empty()) {
    item.BuyItNow = 1;
    SetRowText(item.SecondPrice, RowElementText(bin, "itemprop=\"price\">", "</span>"));
  }
  std::string shipping = RowElementText(row, "class=\"lrow", "</div>");
  // "&nbsp;shipping" goes first: removing "shipping" first would leave a stray "&nbsp;" behind.
  RemoveAll(shipping, "&nbsp;shipping");
  RemoveAll(shipping, "shipping");
  TrimPageText(shipping);
  item.ExtraText = shipping;
}

int CSearchPageParser::ReadLayout(int layout, std::string& page, CObjectList& rows) {
  // The page is cleaned in place on every call, so later layouts tried on the same page read the
  // cleaned text.
  CleanPageText(page);
  switch (layout) {
    case kLayoutItemTable: return ReadItemTable(page, rows);
    case kLayoutLiNol: return ReadLiNol(*this, page, rows);
    case kLayoutLiRsit: return ReadLiRsit(*this, page, rows);
    case kLayoutLiRows: return ReadLiRows(*this, page, rows);
    case kLayoutNol: return ReadNol(*this, page, rows);
    case kLayoutLyr: return ReadLyr(page, rows);
    case kLayoutRsittlref: return ReadRsittlref(page, rows);
    case kLayoutIttlOnly: return ReadIttlOnly(page, rows);
    case kLayoutOldList: return ReadOldList(page, rows);
    case kLayoutLvt: return ReadLvt(page, rows);
    case kLayoutClu: return ReadClu(page, rows);
    case kLayoutMyItl: return ReadMyItl(page, rows);
    // An unknown layout number reads nothing.
    default: return 0;
  }
}

int CSearchPageParser::ParseListPage(std::string& page, CObjectList& rows, const CImportTask* job) {
  m_lastLayout = 0;
  // No job, or an unscheduled one, skips this check.
  if (job && job->Sheduled) {
    // A scheduled run takes nothing from a page that carries eBay's message
    // box, unless the message is the plain "0 results" line.
    std::string message = RowElement(page, "class=\"msg", "</div>");
    if (!message.empty() && message.find("<span>0 results</span> found") == std::string::npos)
      return rows.GetSize();
  }
  // A page with "item_" tables is read with that layout alone; no other layout is tried, even when
  // it yields nothing.
  if (page.find("<table id=\"item_") != std::string::npos) {
    if (ReadLayout(kLayoutItemTable, page, rows) > 0) m_lastLayout = kLayoutItemTable;
    return rows.GetSize();
  }
  for (int layout = kLayoutLiNol; layout <= kLayoutMyItl; ++layout) {
    // The loop stops at the first layout that appends rows; if none does, it stops after
    // kLayoutMyItl, and a layout is recorded only when the list holds rows.
    if (ReadLayout(layout, page, rows) > 0 || layout == kLayoutMyItl) {
      if (rows.GetSize() > 0) m_lastLayout = layout;
      break;
    }
  }
  return rows.GetSize();
}
