// The message the auction collection and the bid pass send to the auction
// grid window about rows, and its codes. wParam: the code; lParam: the
// CObjectList of auctions, valid only while the (sent) message is handled.
// kNotifyRedrawRows also comes posted with lParam 0 (from a snipe cancel,
// which may run under lock #1 and so never sends): redraw every row.
#pragma once
#include "framework/Win.h"

constexpr UINT WM_AUCTION_NOTIFY = WM_APP + 4;

// Posted by the collection to its notice window (the grid) whenever auctions
// left the main list or the collection (CAuctionList, "Record lifetime"):
// wParam the leaving's serial, lParam 0. The window drops what it holds of
// auctions that are no longer listed, has the other windows do the same and
// then acknowledges the serial; until then no record that left is freed.
constexpr UINT WM_AUCTIONS_LEFT = WM_APP + 0x31;

enum AuctionNotifyCode : int {
  kNotifyRedrawRows = 3,   // redraw the listed rows
  kNotifyRemoveRows = 9,   // the listed auctions were deleted
  kNotifyResortRows = 60,  // redraw and re-sort the listed rows
};
