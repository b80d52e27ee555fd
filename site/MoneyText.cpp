/*
 * Reads money amounts from page text and writes them for display. ParseMoney spells out the pound
 * sign, finds a currency symbol from the currency table, removes it and reads the number that
 * remains. FormatMoney may convert an amount into the display currency chosen in ServiceOptions,
 * then prints it with two decimals. FormatItemAmount picks the amount that a grid column shows and
 * hands it to FormatMoney.
 */
#include "site/MoneyText.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "site/EbaySite.h"
#include "base/Money.h"
#include "base/SafeText.h"
#include "system/ServiceOptions.h"

namespace {
// The page text with the pound sign, single-byte (0xA3) or UTF-8 (0xC2 0xA3),
// spelled "GBP".
std::string NormalisePoundSign(const char* text) {
  // Every 0xC2 byte is dropped, whether or not 0xA3 follows it, so the two-byte and the one-byte
  // pound sign before "5.00" both give "GBP5.00".
  std::string out;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0xA3)
      out += "GBP";
    else if (c != 0xC2)
      out += *p;
  }
  return out;
}

void RemoveAll(std::string& text, const std::string& what) {
  // An empty search string would match at the same place forever without shrinking the text, so it
  // is skipped.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// The number at the start of the text (after blanks). A comma followed by
// exactly two digits at the end of the number is a decimal comma ("3,00",
// "1.234,56"), and the dots before it separate thousands; otherwise every
// comma separates thousands ("1,234.56").
double ReadAmount(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
    ++at;
  std::string number;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) number += text[at++];
  size_t start = at;
  while (at < text.size() &&
         (isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' || text[at] == ','))
    ++at;
  std::string run = text.substr(start, at - start);
  size_t n = run.size();
  // Examples: "1.234,56" ends in a comma and two digits, so its dots are dropped and that comma
  // becomes a point, giving 1234.56. "1,234.56" and "1,234" only lose their commas. Anything other
  // than a sign or digit right after the blanks leaves the number empty, and strtod then reads 0.
  bool decimalComma = n >= 3 && run[n - 3] == ',' && isdigit(static_cast<unsigned char>(run[n - 2])) &&
                      isdigit(static_cast<unsigned char>(run[n - 1]));
  for (size_t i = 0; i < n; ++i) {
    char c = run[i];
    if (decimalComma) {
      if (c == '.' || (c == ',' && i != n - 3)) continue;
      number += c == ',' ? '.' : c;
    } else if (c != ',') {
      number += c;
    }
  }
  return strtod(number.c_str(), nullptr);
}

using SymbolOf = const char* (*)(const CurrencyRow&);

CurrencyRow* FindSymbolIn(const std::string& text, SymbolOf symbolOf, const char** found) {
  // Row 0 stands for "unknown"; its place-holder symbols are not searched.
  CurrencyRow* table = GetCurrencyTable();
  // The table ends at the first row whose page symbol is null. Empty symbols are skipped because
  // find matches them everywhere. The first matching row in table order wins.
  for (int i = 1; table[i].PageSymbol != nullptr; ++i) {
    const char* symbol = symbolOf(table[i]);
    if (*symbol && text.find(symbol) != std::string::npos) {
      *found = symbol;
      return &table[i];
    }
  }
  return nullptr;
}
}  // namespace

CurrencyRow* ParseMoney(int* cents, const char* text) {
  *cents = 0;
  if (text == nullptr) return FindCurrency(0);
  std::string copy = NormalisePoundSign(text);
  const SymbolOf passes[] = {
      [](const CurrencyRow& r) { return r.PageSymbol; },
      [](const CurrencyRow& r) { return r.DisplaySymbol; },
      [](const CurrencyRow& r) { return r.IsoCode; },
  };
  // The page symbols of every row are tried before any display symbol, and display symbols before
  // ISO codes. Only the symbol that was found is removed before the number is read.
  for (SymbolOf pass : passes) {
    const char* symbol = nullptr;
    CurrencyRow* row = FindSymbolIn(copy, pass, &symbol);
    if (row == nullptr) continue;
    RemoveAll(copy, symbol);
    *cents = AmountToCents(ReadAmount(copy));
    return row;
  }
  return FindCurrency(0);
}

CurrencyRow* ParseAmount(double* amount, const char* text) {
  int cents = 0;
  CurrencyRow* row = ParseMoney(&cents, text);
  *amount = CentsToAmount(cents);
  return row;
}

char* FormatMoney(int cents, const CurrencyRow* row, char* buffer, int size, int convert) {
  const ServiceOptions& options = GetServiceOptions();
  if (row == nullptr) row = FindCurrency(0);
  const char* prefix = "";
  const CurrencyRow* display = options.DisplayCurrency;
  // The rate is rounded to two decimals first, so a rate below 0.005 counts as zero and the amount
  // stays unconverted.
  if (display != nullptr && (convert || options.ShowInCurrency) &&
      RoundDecimals(display->RateToUsd, 2) != 0.0) {
    cents = ConvertCents(cents, row, display);
    row = display;
    prefix = "~ ";
  }
  const CEbaySite* site = options.CurrentSite;
  // After a conversion, row is the display currency, so the symbol is dropped only when that
  // currency is the site's own.
  if (options.HideLocalCurrency && site != nullptr && site->CurrencyId == row->CurrencyId)
    SafeFormat(buffer, size, "%s%.2f", prefix, CentsToAmount(cents));
  else
    SafeFormat(buffer, size, "%s%s%.2f", prefix, row->ShortSymbol, CentsToAmount(cents));
  return buffer;
}

char* FormatItemAmount(int column, const ItemAmounts& item, char* buffer, int size, int convert) {
  int cents;
  switch (column) {
    case kColumnMaxBid: cents = item.MaxBid; break;
    case kColumnShipping: cents = item.ShippingCost; break;
    case kColumnBuyItNow: cents = item.BuyItNowPrice; break;
    case kColumnPriceWithShipping:
      // Negative shipping values are codes, not amounts, so only a positive one is added to the
      // price.
      cents = AddCents(item.CurrentPrice, item.ShippingCost > 0 ? item.ShippingCost : 0);
      break;
    case kColumnItemCost: cents = item.ItemCost; break;
    case kColumnEbayFees: cents = item.EbayFees; break;
    case kColumnProfit: cents = item.Profit; break;
    default: cents = item.CurrentPrice; break;
  }
  return FormatMoney(cents, FindCurrency(item.CurrencyId), buffer, size, convert);
}
