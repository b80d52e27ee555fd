// A parsed-item record for the page reader tests, numbered as the fixtures.
#pragma once
#include <cstdio>

#include "engine/pages/ParsedItem.h"

inline CParsedItem ItemNumbered(const char* number) {
  CParsedItem item;
  std::snprintf(item.ItemNumber, sizeof item.ItemNumber, "%s", number);
  return item;
}
