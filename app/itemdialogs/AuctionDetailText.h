// The texts of the auction detail windows (the detail panel and the item
// dialog): the detail labels of one auction, the price block summed over a
// selection (converted to the display currency when asked) and the
// condition line. Page-sourced texts are escaped before they go into markup.
// Pure functions of the records and the settings; UI thread, under the
// caller's data lock or where the records do not change meanwhile.
#pragma once
#include <string>
#include <vector>

class CAuctionItem;

struct AuctionDetailTexts {
  std::string title;  // the title label (a link to the item page)
  std::string time;   // time left and end date
  std::string bids;   // plain "%d bids" or a link to the bid history
  bool bidsLinked = false;
  std::string quantity;  // "%d%s" and " / %d sold"
  std::string seller;    // a link to the seller's other items and the feedback
  std::string highBidder;
  std::string location;
  std::string shipsTo;
  std::string notes;
  std::string itemNumber;        // "Item #: %s"
  std::string immediatePayment;  // empty unless the auction requires it
  std::string reserveTip;        // "Reserve not met", "Uknown high bidder" or empty
  int reserveIcon = 0;
  std::string historyTip;  // empty: no price history
  bool refreshing = false;
  bool needsSync = false;
};

// The detail texts of one auction.
AuctionDetailTexts MakeAuctionDetailTexts(CAuctionItem* auction);
// The time label alone: the time left (or the ended text) and the end date.
std::string MakeTimeLeftText(CAuctionItem* auction);

struct PriceBlockTexts {
  std::string shipping;     // with the "( customize )" link
  std::string shippingTip;  // the buyer's location and the link's hint
  std::string price;
  std::string buyItNow;  // empty when the Buy It Now sum is 0
  std::string maxBid;    // empty when the maximum-bid sum is 0
  std::string maxBidTotal;
  std::string bidQuantity;  // one auction only
  bool sameGroup = true;
  int groupId = 0;         // the shared group (when sameGroup)
  bool converted = false;  // the sums are in the display currency ("~ ")
  int priceSum = 0, shippingSum = 0, buyItNowSum = 0, maxBidSum = 0;  // in the shown currency
};

// The price block over the selection; displaySwitch: the panel's
// display-currency toggle.
PriceBlockTexts MakePriceBlock(const std::vector<CAuctionItem*>& auctions, bool displaySwitch);

// The condition line of an auction, empty when it has none to show.
std::string MakeConditionText(const CAuctionItem* auction);

// "<b>Select %ld auctions</b>".
std::string MakeSelectionSummary(size_t count);

// A string of the program's string table (empty when missing).
std::string LoadResourceText(unsigned id);
