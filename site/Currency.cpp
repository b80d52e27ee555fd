/*
 * Keeps the currency table with its terminating row of null texts, finds rows by id and converts
 * cent amounts between two rows through their rates per US dollar. FindCurrency walks the rows
 * until it reaches the terminator and falls back to the unknown row 0. ConvertCents reads
 * RateToUsd, which only the US dollar row holds (1.0) before rates are loaded.
 */
#include "site/Currency.h"

#include "base/Money.h"

namespace {
// The row index equals CurrencyId. The extra last row has a null PageSymbol, which is what
// FindCurrency stops on.
CurrencyRow g_currencies[kCurrencyCount + 1] = {
    {0, "??", "? ", "?", 0.0, "", "? "},
    {1, "US $", "$", "USD", 1.0, "US dollar", "$"},
    {2, "GBP", "GBP ", "GBP", 0.0, "Great british pound", "GBP "},
    {3, "AU $", "AU $", "AUD", 0.0, "Australian dollar", "AU $"},
    {4, "EUR", "EUR ", "EUR", 0.0, "Euro", "EUR "},
    {5, "CHF", "CHF ", "CHF", 0.0, "Switzerland Francs", "CHF "},
    {6, "C $", "C $", "CAD", 0.0, "Canadian dollar", "C $"},
    {7, "INR", "INR ", "INR", 0.0, "India Rupees", "INR "},
    {8, "PLN", "PLN ", "PLN", 0.0, "Poski zloti", "PLN "},
    {9, "MYR", "MYR ", "MYR", 0.0, "Malaysian Ringgit", "MYR "},
    {10, "RMB", "RMB ", "CNY", 0.0, "Chinese Yuan", "RMB "},
    {11, "JPY", "JPY ", "JPY", 0.0, "Japan Yen", "JPY "},
    {12, "HK$", "HK$ ", "HKD", 0.0, "Hong Kong Dollar", "HK$ "},
    {13, "SEK", "SEK ", "SEK", 0.0, "Swedish Krona", "SEK "},
    {14, "NOK", "NOK ", "NOK", 0.0, "Norwegian Krone", "NOK "},
    {15, "NT$", "NT$ ", "TWD", 0.0, "New Taiwan Dollar", "NT$ "},
    {16, "PHP", "PHP ", "PHP", 0.0, "Philippines Peso", "PHP "},
    {17, "SGD", "SGD ", "SGD", 0.0, "Singapore Dollar", "SGD "},
    {18, "HKD", "HK$ ", "HKD", 0.0, "Hong Kong Dollar", "HK$ "},
    {19, "BGN", "BGN ", "BGN", 0.0, "Bulgarian Lev", "BGN "},
    {20, "RUB", "RUB ", "RUB", 0.0, "Russian Ruble", "RUB "},
    {21, "RON", "RON ", "RON", 0.0, "Romanian Leu", "RON "},
    {0, nullptr, nullptr, nullptr, 0.0, nullptr, ""},
};
}  // namespace

CurrencyRow* GetCurrencyTable() {
  return g_currencies;
}

CurrencyRow* FindCurrency(int id) {
  for (int i = 0; g_currencies[i].PageSymbol != nullptr; ++i)
    if (g_currencies[i].CurrencyId == id) return &g_currencies[i];
  // An id with no row, such as a negative id or one above 21, yields the unknown row 0, never
  // null.
  return &g_currencies[0];
}

int ConvertCents(int cents, const CurrencyRow* from, const CurrencyRow* to) {
  if (from == nullptr || to == nullptr || from == to) return cents;
  double factor = 1.0;
  // The factor is the `to` rate over the `from` rate: 1000 cents from a row at 1.0 to a row at 0.8
  // gives 1000 * 0.8 = 800 cents.
  if (RoundDecimals(from->RateToUsd, 2) != 0.0) factor = to->RateToUsd / from->RateToUsd;
  return AmountToCents(CentsToAmount(cents) * factor);
}
