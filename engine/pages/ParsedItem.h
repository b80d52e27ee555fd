// CParsedItem: the fields of one auction that the page parsers read and
// write (item, bid, history, account and time pages). The refresh and bid
// operations copy an auction record's fields in, run the parsers and copy
// the changed fields back under the record's lock; the parsers themselves
// never lock. A plain value; owned by the operation that runs the parsers.
// Amounts are cents in the currency of `Currency`; state and flag values are
// those of the auction record.
#pragma once
#include <string>

#include "framework/Time.h"
#include "auctions/AuctionFlags.h"
#include "base/PlaceholderTimes.h"

class CParsedItem {
public:
  // What the parsers are told.
  char ItemNumber[32] = {};
  std::string EbayUser;     // the account bidding on the item, empty for the default one
  std::string DefaultUser;  // the default account's user name
  int BidQuantity = 1;
  double MaxBid = 0;

  // Item page.
  std::string Title;
  std::string Subtitle;
  int ListingKind = 0;
  int HistoryKind = 0;
  int ActionFlags = 0;
  int ReserveNotMet = 0;
  int ImmediatePayment = 0;
  int PayPalAccepted = 0;
  int Currency = 0;
  int CurrentPrice = 0;
  int BuyItNowPrice = 0;
  int Quantity = 0;
  int MoreAvailable = 0;  // "More than N available"
  int SoldCount = 0;
  int BidCount = 0;
  int BidCountChanged = 0;  // set when a reader stored a bid count (the record notifies)
  std::string Seller;
  int SellerFeedback = -1;
  int SellerPositive = 0;  // hundredths of a percent
  int TopRatedSeller = 0;
  std::string Location;
  std::string ShipsTo;
  std::string PictureUrl;
  CTime EndTime = TimeFarFuture;
  int NotFoundCount = 0;
  // Set by the refresh that read the item's page whole: the listing is
  // there, whatever another answer stored meanwhile.
  int PageRead = 0;
  int LastResult = 0;
  int LastRequestType = 0;
  int State = kStateOpen;
  int BidResultBits = 0;
  int PageVariant = 0;
  CTime LastRefreshTime = TimeNotSet;
  int RefreshPending = 0;
  int RefreshCount = 0;
  int StateBeforeRefresh = 0;

  // Bid history, account and shipping pages.
  std::string HighBidder;
  int HighBidderFeedback = -1;
  int IsHighBidder = 0;       // the own user is the high bidder
  int UnknownHighBidder = 0;  // eBay hides the bidders' names
  int ShippingCost = 0;       // cents, or a ShippingCode
  int ShippingSource = 0;
  int EbayFees = 0;

  // Bid and Buy It Now pages.
  int BoughtQuantity = 0;
  int BuyItNowCommitted = 0;
  int BidSubmitted = 0;
  int PreparedResult = 0;
  double PreparedAmount = 0;
  std::string PreparedFormUrl;
  std::string PreparedPostData;
  char PreparedKey[128] = {};
  char PreparedUiid[128] = {};
  char PreparedFilterId[128] = {};

  // The user whose bids count as the own ones.
  const std::string& BiddingUser() const { return EbayUser.empty() ? DefaultUser : EbayUser; }
};
