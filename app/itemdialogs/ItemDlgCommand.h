// Opens the grid's item dialog for one auction and redraws the auction's
// row afterwards: what the grid's bid command does with a single auction.
// UI thread.
#pragma once

class CAuctionGridCtrl;
class CAuctionItem;

// auction null: the one selected auction (nothing when not exactly one).
// The item dialog's answer (IDOK when a bid was stored), 0 when none opened.
int ShowItemDialog(CAuctionGridCtrl& grid, CAuctionItem* auction);
