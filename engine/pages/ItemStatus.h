// eBay's status banner and ended notices on item and result pages, read into
// the bit-coded page status (the kBidResult... words of the auction record)
// and into bid result codes. Pure
// functions of the page; any thread.
#pragma once
#include <string>

#include "auctions/AuctionFlags.h"

// The banner's kBidResult... value, 0 without a banner or a known text.
int ReadItemStatusBanner(const std::string& page);
// The banner as a bid result: 500, 510, 563 or 580.
int StatusToBidResult(const std::string& page);
// Whether the page's status box says the listing has ended.
bool IsItemEnded(const std::string& page);
// The position of the first ended text in text, -1 when none.
int FindEndedText(const std::string& text);
