// Auction files as the main window's file tests write and read them: a
// file's text holding given item numbers, and the numbers the collection
// lists.
#pragma once
#include <string>
#include <vector>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/AuctionList.h"

// An auction file of its own with these item numbers.
inline std::string AuctionFileText(const std::vector<std::string>& numbers) {
  std::string text = std::string(kAuctionFileHeader) + kAuctionLineEnd;
  for (const std::string& number : numbers) {
    CAuctionItem auction(0);
    CopyItemText(auction.ItemNumber, number.c_str());
    auction.State = kStateOpen;
    auction.ListingKind = kListingAuction;
    auction.SetTitle("Pocket watch");
    AppendAuctionLine(text, auction, 0);
    text += kAuctionLineEnd;
  }
  return text;
}

// The item numbers the collection lists, in list order.
inline std::vector<std::string> ListedNumbers() {
  std::vector<std::string> numbers;
  GetAuctionList().VisitAuctions([&](CAuctionItem* auction) { numbers.push_back(auction->ItemNumber); });
  return numbers;
}
