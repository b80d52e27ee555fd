/*
 * A process-wide colour table, held as a static array that a row with state 0 ends, with a lookup
 * and a bulk copy over it. Each row starts with its colour in all three pairs and value 0. Both
 * functions walk the rows up to the terminating one, so that row must stay last.
 */
#include "auctions/StateColors.h"

#include "auctions/AuctionFlags.h"

namespace {

// Every pair gets the same colour with value 0, so the working pairs match the default until
// edited.
constexpr StateColor Row(int state, const char* caption, COLORREF color) {
  return {state, caption, {color, 0}, {color, 0}, {color, 0}};
}

// Not const: FindStateColor hands out these rows for editing and CopyStateColors changes them in
// place.
StateColor g_rows[] = {
    Row(kStateOpen, "Open Item", 0xFCF2F2),
    Row(kStateOutbid, "Open Item Outbid", 0x0000FF),
    Row(kStateHighBidder, "Open Item High Bidder", 0x00FF00),
    Row(kStatePending, "Open Item Pending bid", 0x00FF00),
    Row(kStateClosed, "Closed Item", 0xB2B2B2),
    Row(kStateWon, "Won auctions", 0x00E000),
    Row(kStateLost, "Lost auctions", 0x0000E0),
    Row(kStateSellingOpen, "Open selling", 0xFFFFCC),
    Row(kStateSellingClosed, "Closed selling", 0xCACAA1),
    Row(1024, "Added item", 0xCAEEF8),
    {0, nullptr, {0, 0}, {0, 0}, {0, 0}},
};

}  // namespace

StateColor* GetStateColorTable() {
  return g_rows;
}

int GetStateColorTableSize() {
  return static_cast<int>(sizeof(g_rows) / sizeof(g_rows[0]));
}

// PlainState is applied first, so a state that carries extra bits still finds its row.
StateColor* FindStateColor(int state) {
  state = PlainState(state);
  for (StateColor* row = g_rows; row->State != 0; ++row)
    if (row->State == state) return row;
  return nullptr;
}

// Any mode other than 1, 2 or 3 leaves every row as it was.
void CopyStateColors(int mode) {
  for (StateColor* row = g_rows; row->State != 0; ++row) {
    switch (mode) {
      case 1: row->ColorPair1 = row->ColorPair2 = row->DefaultPair; break;
      case 2: row->ColorPair2 = row->ColorPair1; break;
      case 3: row->ColorPair1 = row->ColorPair2; break;
      default: break;
    }
  }
}
