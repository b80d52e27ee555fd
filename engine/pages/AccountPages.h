// Readers of the pages around an auction's money: eBay's currency rate page,
// the seller's account page with the fees of an item and the shipping cost
// on the item page. The rate reader writes the currency table's rates (the
// caller holds lock #5); the others write the CParsedItem. Worker threads.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"

// 0 always; rates not on the page keep their value.
int ParseCurrencyRates(const std::string& page);
// 0, 205 (not the fee table) or 267 (a sign-in or account status page).
int ParseAccountFees(const std::string& page, CParsedItem& item);
// 0 or 276 (no shipping cost found).
int ParseShippingCost(const std::string& page, CParsedItem& item);
