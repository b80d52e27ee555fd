/*
 * Saves and loads the currency table's rates to US dollars, one key per currency id in one
 * section.
 */
#include "settings/CurrencyRates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "site/Currency.h"
#include "settings/ProfileStore.h"

namespace {
const char kSection[] = "Options\\Valut";
const char kStem[] = "CR";
}  // namespace

int SaveCurrencyRates() {
  int ok = 1;
  CurrencyRow* table = GetCurrencyTable();
  for (int id = 0; id < kCurrencyCount; ++id) {
    char value[64];
    snprintf(value, sizeof(value), "%f", table[id].RateToUsd);
    // One failed write still lets the other rates be written.
    if (!WriteProfileStringIdx(kSection, kStem, id, value)) ok = 0;
  }
  return ok;
}

void LoadCurrencyRates() {
  CurrencyRow* table = GetCurrencyTable();
  for (int id = 0; id < kCurrencyCount; ++id) {
    if (id == kUsDollarId) continue;
    std::string text = GetProfileStringIdx(kSection, kStem, id, "0.00");
    double rate = strtod(text.c_str(), nullptr);
    // strtod gives 0 for text it cannot parse; zero, negative, infinite and NaN rates all become
    // 0.
    table[id].RateToUsd = std::isfinite(rate) && rate > 0 ? rate : 0.0;
  }
  table[kUsDollarId].RateToUsd = 1.0;
}
