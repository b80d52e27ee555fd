/*
 * Holds the fixed category table, which is searched linearly by bit.
 */
#include "base/LogCategory.h"

namespace {
constexpr LogCategoryRow kRows[] = {
    {1, "View Bid Changes", 1, 29},          {2, "View Errors", 1, 36},
    {4, "View Communication Errors", 1, 38}, {8, "View Refresh Items", 1, 34},
    {16, "View System Events", 1, 27},       {32, "View Image Requests", 0, 72},
};
}  // namespace

const LogCategoryRow* FindLogCategory(int bit) {
  for (const LogCategoryRow& row : kRows) {
    if (row.Bit == bit) return &row;
  }
  return nullptr;
}

// With the table's flags, bits 1, 2, 4, 8 and 16 are set and 32 is not, which gives 31.
int DefaultShownLogCategories() {
  int mask = 0;
  for (const LogCategoryRow& row : kRows) {
    if (row.ShownByDefault) mask |= row.Bit;
  }
  return mask;
}
