// Money texts of eBay's pages are read into a currency row and cents, and
// amounts are shown with the row's symbol or in the display currency.
#include <gtest/gtest.h>

#include "site/Currency.h"
#include "site/EbaySite.h"
#include "site/MoneyText.h"
#include "system/ServiceOptions.h"
#include "site/SiteTable.h"

TEST(MoneyText, ParseMoneyTable) {
  struct Case {
    const char* text;
    int row;
    int cents;
  } cases[] = {
      {"US $1,234.56", 1, 123456},
      {"US $12.50", 1, 1250},
      {"\xA3"
       "4.99",
       2, 499},  // pound sign, single byte
      {"\xC2\xA3"
       "4.99",
       2, 499},  // pound sign, UTF-8
      {"\xC2\xA3"
       "1,299.00",
       2, 129900},
      {"GBP 7.25", 2, 725},
      {"HK$ 10.00", 12, 1000},  // row 12's page symbol is found before row 18's
      {"HKD 10.00", 18, 1000},
      {"EUR 3,00", 4, 300},         // decimal comma
      {"EUR 1.234,56", 4, 123456},  // thousands dot and decimal comma
      {"EUR 12.345.678,90", 4, 1234567890},
      {"EUR 12,5", 4, 12500},  // one digit after a comma: a thousands comma
      {"AU $5.00", 3, 500},
      {"C $19.99", 6, 1999},
      {"$3.10", 1, 310},     // display symbol pass
      {"USD 2.00", 1, 200},  // ISO code pass
      {"CHF 0.50", 5, 50},
      {"1234", 0, 0},  // bare digits: no currency
      {"", 0, 0},
      {"US $", 1, 0},
      {"US $abc", 1, 0},
      {"US $99,999,999.99", 1, 2147483647},  // beyond int cents: held, never negative
  };
  for (const Case& c : cases) {
    int cents = -7;
    CurrencyRow* row = ParseMoney(&cents, c.text);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->CurrencyId, c.row) << c.text;
    EXPECT_EQ(cents, c.cents) << c.text;
  }
}

TEST(MoneyText, ParseAmountGivesUnits) {
  double amount = 0;
  EXPECT_EQ(ParseAmount(&amount, "EUR 1.234,56")->CurrencyId, 4);
  EXPECT_DOUBLE_EQ(amount, 1234.56);
}

TEST(Currency, FindCurrencyFallsBackOnRowZero) {
  EXPECT_EQ(FindCurrency(12)->CurrencyId, 12);
  EXPECT_STREQ(FindCurrency(21)->IsoCode, "RON");
  EXPECT_EQ(FindCurrency(22)->CurrencyId, 0);
  EXPECT_EQ(FindCurrency(-3)->CurrencyId, 0);
  EXPECT_EQ(GetCurrencyTable()[kCurrencyCount].PageSymbol, nullptr);
  EXPECT_DOUBLE_EQ(FindCurrency(kUsDollarId)->RateToUsd, 1.0);
}

namespace {
// Restores the options and the rates that a test changes.
class MoneyFormat : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = GetServiceOptions();
    for (int i = 0; i < kCurrencyCount; ++i) rates_[i] = GetCurrencyTable()[i].RateToUsd;
    us_ = CreateSite(kSiteUs);
  }
  void TearDown() override {
    GetServiceOptions() = saved_;
    for (int i = 0; i < kCurrencyCount; ++i) GetCurrencyTable()[i].RateToUsd = rates_[i];
    delete us_;
  }
  ServiceOptions saved_;
  double rates_[kCurrencyCount];
  CEbaySite* us_ = nullptr;
};
}  // namespace

TEST_F(MoneyFormat, SymbolAmountAndHiddenLocalSymbol) {
  ServiceOptions& options = GetServiceOptions();
  options.DisplayCurrency = nullptr;
  options.CurrentSite = us_;
  options.HideLocalCurrency = 0;
  char text[64];
  EXPECT_STREQ(FormatMoney(123456, FindCurrency(1), text, sizeof(text), 0), "$1234.56");
  EXPECT_STREQ(FormatMoney(300, FindCurrency(4), text, sizeof(text), 1), "EUR 3.00");
  EXPECT_STREQ(FormatMoney(-5, FindCurrency(2), text, sizeof(text), 0), "GBP -0.05");
  options.HideLocalCurrency = 1;
  EXPECT_STREQ(FormatMoney(1250, FindCurrency(1), text, sizeof(text), 0), "12.50");
  EXPECT_STREQ(FormatMoney(1250, FindCurrency(4), text, sizeof(text), 0), "EUR 12.50");
  char tiny[5];
  EXPECT_STREQ(FormatMoney(1250, FindCurrency(4), tiny, sizeof(tiny), 0), "EUR ");
}

TEST_F(MoneyFormat, ConvertsIntoTheDisplayCurrencyWhenAskedAndRated) {
  ServiceOptions& options = GetServiceOptions();
  options.CurrentSite = us_;
  options.HideLocalCurrency = 0;
  options.DisplayCurrency = FindCurrency(4);
  options.ShowInCurrency = 0;
  FindCurrency(4)->RateToUsd = 0.5;  // one dollar is half a euro
  char text[64];
  EXPECT_STREQ(FormatMoney(1000, FindCurrency(1), text, sizeof(text), 0), "$10.00");
  EXPECT_STREQ(FormatMoney(1000, FindCurrency(1), text, sizeof(text), 1), "~ EUR 5.00");
  options.ShowInCurrency = 1;
  EXPECT_STREQ(FormatMoney(1000, FindCurrency(1), text, sizeof(text), 0), "~ EUR 5.00");
  FindCurrency(4)->RateToUsd = 0.0;  // never loaded: no conversion
  EXPECT_STREQ(FormatMoney(1000, FindCurrency(1), text, sizeof(text), 1), "$10.00");
}

TEST_F(MoneyFormat, ItemAmountPicksTheColumnsAmount) {
  ServiceOptions& options = GetServiceOptions();
  options.DisplayCurrency = nullptr;
  options.HideLocalCurrency = 0;
  ItemAmounts item;
  item.MaxBid = 100;
  item.ShippingCost = 20;
  item.BuyItNowPrice = 300;
  item.CurrentPrice = 400;
  item.ItemCost = 500;
  item.EbayFees = 600;
  item.Profit = 700;
  item.CurrencyId = 2;
  struct Case {
    int column;
    const char* text;
  } cases[] = {
      {4, "GBP 1.00"},  {6, "GBP 0.20"},  {9, "GBP 3.00"}, {18, "GBP 4.20"}, {21, "GBP 5.00"},
      {22, "GBP 6.00"}, {23, "GBP 7.00"}, {0, "GBP 4.00"}, {99, "GBP 4.00"},
  };
  char text[64];
  for (const Case& c : cases)
    EXPECT_STREQ(FormatItemAmount(c.column, item, text, sizeof(text), 0), c.text) << c.column;
  item.ShippingCost = -1;  // free shipping is a code, not an amount
  EXPECT_STREQ(FormatItemAmount(18, item, text, sizeof(text), 0), "GBP 4.00");
}
