// AuctionNotice: the data of a message posted about one auction (the
// model's WM_UI_MESSAGE codes 27 and 29, a group's snipes cancelled at its
// win limit and a snipe cancelled by its condition; the alert engine's row
// redraw, grid command 58). A posted message is read later, when the auction
// may be gone, so it carries the auction's item number, never its pointer;
// the receiving window owns the notice (TakeAuctionNotice) and finds the
// auction again under lock #1 (WithAuction). Any thread may post.
#pragma once
#include <memory>
#include <string>

#include "framework/Win.h"

struct AuctionNotice {
  std::string ItemNumber;
};

// Posts code to window with a notice naming the item number; the notice is
// freed here when the post fails. Returns the post's result.
BOOL PostAuctionNotice(HWND window, int code, const char* itemNumber);
// Takes ownership of a posted notice's data (null stays null).
inline std::unique_ptr<AuctionNotice> TakeAuctionNotice(void* data) {
  return std::unique_ptr<AuctionNotice>(static_cast<AuctionNotice*>(data));
}
