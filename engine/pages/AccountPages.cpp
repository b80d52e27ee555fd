/*
 * Reads three pages about an auction's money. Each page is first cleaned into a single line of
 * text. The currency rates against the US dollar go into the shared currency table, the summed
 * fees of one item come from the account's transaction table, and the shipping cost comes from the
 * item page. The rate reader changes the global table in place, while the other two change only
 * the given CParsedItem and report failure as numeric codes. Rows and cells are walked with
 * ExtractElement, each search starting where the previous match ended.
 */
#include "engine/pages/AccountPages.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/SignInPages.h"
#include "site/Currency.h"
#include "base/Money.h"
#include "site/MoneyText.h"

namespace {
std::string Cleaned(const std::string& source) {
  // The caller's text is copied, cleaned and stripped of line breaks, so the markers below are
  // searched for in one line.
  std::string page = source;
  CleanPageText(page);
  return RemoveLineBreaks(page);
}

// The "<td" cells of a row, in order.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  int position = 0;
  std::string cell;
  while (ExtractElement(row, cell, "<td", "</td>", &position, position, 1) == 0) cells.push_back(cell);
  return cells;
}
}  // namespace

int ParseCurrencyRates(const std::string& source) {
  std::string page = Cleaned(source);
  CurrencyRow* table = GetCurrencyTable();
  // The table is walked from index 1 up to the first row without a PageSymbol; the dollar itself
  // is skipped because rates are read against it.
  for (int i = 1; table[i].PageSymbol; ++i) {
    if (table[i].CurrencyId == kUsDollarId) continue;
    char marker[64];
    // Each rate is found by its conversion link, such as from=USD&amp;to=EUR' for a row whose ISO
    // code is EUR.
    std::snprintf(marker, sizeof marker, "from=USD&amp;to=%s'", table[i].IsoCode);
    std::string element;
    int end = 0;
    if (ExtractElement(page, element, marker, "</a>", &end, 0, 1) != 0) continue;
    std::string text = FirstTextOf(element);
    TrimPageText(text);
    char* stop = nullptr;
    double rate = std::strtod(text.c_str(), &stop);
    // The rate is stored only when strtod consumed characters, so an unreadable link keeps the old
    // rate.
    if (stop != text.c_str()) table[i].RateToUsd = rate;
  }
  return 0;
}

int ParseAccountFees(const std::string& source, CParsedItem& item) {
  std::string page = Cleaned(source);
  if (IsSignInFormPage(page) || Contains(page, "View Account Status")) return 267;
  size_t start = page.find("Transaction type");
  // Rows are read only from "Transaction type" onward, so earlier tables on the page are skipped.
  if (start == std::string::npos) return 205;
  double total = 0;
  int position = static_cast<int>(start);
  std::string row;
  while (ExtractElement(page, row, "<tr", "</tr>", &position, position, 1) == 0) {
    std::vector<std::string> cells = Cells(row);
    // Rows with fewer than two cells are skipped; cell 1 must equal the item number after
    // trimming.
    if (cells.size() < 2) continue;
    std::string number = FirstTextOf(cells[1]);
    TrimPageText(number);
    if (number != item.ItemNumber) continue;
    // The leading number of cell 4 is added and that of cell 5 subtracted, so 1.20 and 0.30 give
    // 0.90.
    if (cells.size() > 4) total += ParseLeadingNumber(FirstTextOf(cells[4]).c_str());
    if (cells.size() > 5) total -= ParseLeadingNumber(FirstTextOf(cells[5]).c_str());
  }
  int cents = AmountToCents(RoundMoney(total));
  // A zero total leaves the fees already on the item unchanged.
  if (cents != 0) item.EbayFees = cents;
  return 0;
}

int ParseShippingCost(const std::string& source, CParsedItem& item) {
  std::string page = Cleaned(source);
  std::string table;
  int end = 0;
  if (ExtractElement(page, table, "class=\"ViShipSecBorder", "</table>", &end, 0, 1) == 0) {
    std::string row, cell;
    int position = 0;
    // Both row reads must succeed; the second continues from the first, so row ends up holding the
    // table's second row, whose first cell holds the amount.
    bool second = ExtractElement(table, row, "<tr", "</tr>", &position, 0, 1) == 0 &&
                  ExtractElement(table, row, "<tr", "</tr>", &position, position, 1) == 0;
    if (second && ExtractElement(row, cell, "<td", "</td>", &end, 0, 1) == 0) {
      std::string text = FirstTextOf(cell);
      // The \xC2 byte and tabs are removed before ParseMoney reads the amount.
      RemoveAll(text, "\xC2");
      RemoveAll(text, "\t");
      int cents = 0;
      ParseMoney(&cents, text.c_str());
      // A nonzero amount wins and sets the shipping source to 2. Otherwise the lower-cased row is
      // checked for free, calculated and pick-up shipping, in that order.
      if (cents != 0) {
        item.ShippingSource = 2;
        item.ShippingCost = cents;
        return 0;
      }
      std::string lower = ToLower(row);
      if (Contains(lower, "free shipping") || Contains(lower, "free p&amp;p")) {
        item.ShippingCost = kShippingFree;
        return 0;
      }
      if (Contains(lower, "shipping cannot be calculated")) {
        item.ShippingCost = kShippingCalculate;
        return 0;
      }
      if (Contains(lower, "free local pick up")) {
        item.ShippingCost = kShippingPickUp;
        return 0;
      }
    }
  }
  std::string cost;
  if (ExtractElement(page, cost, "id=\"cost_1\"", "</div>", &end, 0, 1) == 0) {
    // "Not specified" counts as success and leaves ShippingCost unchanged.
    if (Contains(cost, "Not specified")) return 0;
    if (Contains(cost, "Calculate")) {
      item.ShippingCost = kShippingCalculate;
      return 0;
    }
  }
  // Pages that refer the buyer to the description or to the seller count as read without a cost;
  // the first phrase lacks its leading letter, so both "Check" and "check" match.
  if (Contains(page, "heck item description and payment instructions or contact seller for details") ||
      Contains(page, "Contact the seller</a> for shipping costs and services"))
    return 0;
  // 276 is returned only when none of the sources matched.
  return 276;
}
