// Reading money texts from eBay's pages ("US $12.50", "EUR 3,00", a pound
// sign in either encoding) and writing the money texts that the grid, the
// dialogs and the export show. Any thread may call these; the rates and
// options they read are those of the currency table and ServiceOptions.
#pragma once
#include "site/Currency.h"

// Reads an amount with its currency symbol. Returns the currency row and
// sets *cents; a text without a known symbol gives row 0 and 0 cents.
CurrencyRow* ParseMoney(int* cents, const char* text);

// ParseMoney with the amount given back in units.
CurrencyRow* ParseAmount(double* amount, const char* text);

// "%s%s%.2f" of prefix, symbol and amount. With a display currency chosen
// (and a usable rate) the amount is converted when `convert` is set or every
// amount is to be converted, and the text starts with "~ ". The symbol of
// the current site's own currency is left out when the option says so.
// Returns the buffer, always terminated.
char* FormatMoney(int cents, const CurrencyRow* row, char* buffer, int size, int convert);

// The amounts of one auction that the grid's money columns show.
struct ItemAmounts {
  int MaxBid = 0;
  int ShippingCost = 0;  // negative values are codes (free, to be calculated ...)
  int BuyItNowPrice = 0;
  int CurrentPrice = 0;
  int ItemCost = 0;
  int EbayFees = 0;
  int Profit = 0;  // the auction's GetProfit
  int CurrencyId = 0;
};

// Grid column ids of the money columns.
enum MoneyColumn {
  kColumnMaxBid = 4,
  kColumnShipping = 6,
  kColumnBuyItNow = 9,
  kColumnPriceWithShipping = 18,
  kColumnItemCost = 21,
  kColumnEbayFees = 22,
  kColumnProfit = 23,
};

// The amount that a grid column shows, formatted with the auction's currency
// (FormatMoney); any other column shows the current price.
char* FormatItemAmount(int column, const ItemAmounts& item, char* buffer, int size, int convert);
