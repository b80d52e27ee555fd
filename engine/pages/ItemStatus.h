// eBay's status banner and ended notices on item and result pages, read into
// the bit-coded page status (BidResultBits) and into bid result codes. Pure
// functions of the page; any thread.
#pragma once
#include <string>

// Page status values of the banner.
enum BidResultBits {
  kBitsLeading = 33,
  kBitsBought = 17,
  kBitsWon = 65,
  kBitsOutbid = 258,
  kBitsOutbidSold = 514,
  kBitsDidNotWin = 1026,
  kBitsOfferDeclined = 2050,
  kBitsEnded = 4096,
};

// The banner's BidResultBits value, 0 without a banner or a known text.
int ReadItemStatusBanner(const std::string& page);
// The banner as a bid result: 500, 510, 563 or 580.
int StatusToBidResult(const std::string& page);
// Whether the page's status box says the listing has ended.
bool IsItemEnded(const std::string& page);
// The position of the first ended text in text, -1 when none.
int FindEndedText(const std::string& text);
