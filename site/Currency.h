// The fixed currency table of the program: 22 rows (ids 0 to 21, row 0 the
// unknown currency) and a terminating row of null texts. Amounts of an
// auction refer to a row by id. The texts never change; RateToUsd is written
// only by the rate loader and the rate request, under lock #5.
#pragma once

struct CurrencyRow {
  int CurrencyId;             // equal to the row index
  const char* PageSymbol;     // as eBay's pages write it ("US $")
  const char* DisplaySymbol;  // as the program shows it ("$")
  const char* IsoCode;        // "USD"
  double RateToUsd;           // value of one US dollar in this currency; 0 until loaded
  const char* CurrencyName;
  char ShortSymbol[6];  // put before amounts
};

constexpr int kCurrencyCount = 22;
constexpr int kUsDollarId = 1;

// The table, kCurrencyCount rows followed by the terminating row.
CurrencyRow* GetCurrencyTable();

// The row with that id; row 0 when there is none.
CurrencyRow* FindCurrency(int id);

// cents of `from` expressed in `to`, through the rates per US dollar: the same
// row (or a null `to`) leaves the amount alone; a `from` rate that rounds to
// 0.00 counts as factor 1. Read the rates under lock #5.
int ConvertCents(int cents, const CurrencyRow* from, const CurrencyRow* to);
