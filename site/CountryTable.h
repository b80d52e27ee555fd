// eBay's country numbers and their English names: a fixed, read-only table
// that any thread may read. The sites' and accounts' country ids index it.
#pragma once
#include <cstdint>

struct CountryRow {
  int32_t CountryId;
  const char* Name;
  int32_t Reserved;  // always 0; kept so a row matches the stored layout
};

constexpr int kCountryCount = 101;

// The whole table, kCountryCount rows in their fixed order.
const CountryRow* GetCountryTable();

// Name of the first row with that id; an empty text when no row has it.
const char* GetCountryName(int countryId);
