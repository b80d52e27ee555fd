/*
 * Keeps the fixed default colours of the ten grid states in table order and finds a state's row in
 * that table.
 */
#include "settings/GridColors.h"

namespace {
constexpr GridStateColor kDefaults[kGridStateCount] = {
    {1, "Open Item", 0x000000, 0xFCF2F2},
    {5, "Open Item Outbid", 0x000000, 0x043CFB},
    {9, "Open Item High Bidder", 0x000000, 0x1EE145},
    {33, "Open Item Pending bid", 0x000000, 0x00FFFF},
    {4096, "Closed Item", 0x444444, 0xCACACA},
    {4112, "Won auctions", 0x454545, 0x8CFDA3},
    {4128, "Lost auctions", 0x454545, 0x688AFD},
    {129, "Open selling", 0x000000, 0xFFFFCC},
    {4224, "Closed selling", 0x000000, 0xCACAA1},
    {1024, "Added item", 0x000000, 0xCAEEF8},
};
}  // namespace

const GridStateColor* DefaultGridColors() {
  return kDefaults;
}

// Compares each row's State exactly, in table order, and gives the first match, so any value not
// listed gives -1.
int FindGridColorIndex(int state) {
  for (int i = 0; i < kGridStateCount; ++i)
    if (kDefaults[i].State == state) return i;
  return -1;
}
