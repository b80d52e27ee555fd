// Currency rates survive a save and load through the INI store.
#include <gtest/gtest.h>

#include <string>

#include "site/Currency.h"
#include "settings/CurrencyRates.h"
#include "settings/ProfileStore.h"
#include "tests/support/TestPaths.h"

namespace {
// The currency table is shared global state. SetUp saves every rate and points the profile store
// at a temporary folder; TearDown undoes both in reverse order, so later tests see the rates they
// started with.
class CurrencyRatesTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int i = 0; i < kCurrencyCount; ++i) saved_[i] = GetCurrencyTable()[i].RateToUsd;
    SetProfileFolder(folder_.Path().c_str());
  }
  void TearDown() override {
    SetProfileFolder(nullptr);
    for (int i = 0; i < kCurrencyCount; ++i) GetCurrencyTable()[i].RateToUsd = saved_[i];
  }
  TempFolder folder_;
  double saved_[kCurrencyCount];
};
}  // namespace

TEST_F(CurrencyRatesTest, SavedRatesLoadBack) {
  // FindCurrency takes an id, and the saved key is "CR" followed by that id. The value has six
  // decimals, so 0.92 is stored as "0.920000".
  FindCurrency(4)->RateToUsd = 0.92;
  FindCurrency(2)->RateToUsd = 0.79;
  FindCurrency(21)->RateToUsd = 4.5625;
  ASSERT_EQ(SaveCurrencyRates(), 1);
  EXPECT_EQ(GetProfileStringEx("Options\\Valut", "CR4", ""), "0.920000");
  // Id 1 is saved as well, at 1, though this test never set it.
  EXPECT_EQ(GetProfileStringEx("Options\\Valut", "CR1", ""), "1.000000");
  // Zeroing every rate makes the load the only source of the values checked below.
  for (int i = 0; i < kCurrencyCount; ++i) GetCurrencyTable()[i].RateToUsd = 0;
  LoadCurrencyRates();
  EXPECT_DOUBLE_EQ(FindCurrency(4)->RateToUsd, 0.92);
  EXPECT_DOUBLE_EQ(FindCurrency(2)->RateToUsd, 0.79);
  EXPECT_DOUBLE_EQ(FindCurrency(21)->RateToUsd, 4.5625);
  EXPECT_DOUBLE_EQ(FindCurrency(1)->RateToUsd, 1.0);
}

TEST_F(CurrencyRatesTest, MissingAndBadValuesLoadAsNotLoaded) {
  WriteProfileStringEx("Options\\Valut", "CR1", "3.0");  // the dollar stays 1
  // A negative value, text that is not a number, and an id with no key at all (6) each load as 0,
  // replacing the 7 set here.
  WriteProfileStringEx("Options\\Valut", "CR4", "-2.5");
  WriteProfileStringEx("Options\\Valut", "CR5", "abc");
  FindCurrency(4)->RateToUsd = 7;
  FindCurrency(5)->RateToUsd = 7;
  FindCurrency(6)->RateToUsd = 7;
  LoadCurrencyRates();
  EXPECT_DOUBLE_EQ(FindCurrency(1)->RateToUsd, 1.0);
  EXPECT_DOUBLE_EQ(FindCurrency(4)->RateToUsd, 0.0);
  EXPECT_DOUBLE_EQ(FindCurrency(5)->RateToUsd, 0.0);
  EXPECT_DOUBLE_EQ(FindCurrency(6)->RateToUsd, 0.0);
}

TEST_F(CurrencyRatesTest, SaveFailsWithoutASettingsFolder) {
  SetProfileFolder(nullptr);
  // With no profile folder the save reports 0.
  EXPECT_EQ(SaveCurrencyRates(), 0);
}
