// Opens an auction's eBay pages in the user's browser. UI thread (the
// browser launcher may show a message box); read the auction under lock #1
// or where it does not change meanwhile.
#pragma once

class CAuctionItem;

// Page kinds of an auction, as the item address builder numbers them.
enum AuctionPageKind : int {
  kPageItem = 0,
  kPageBidHistory = 1,
  kPageSellerItems = 2,
  kPageContactSeller = 4,
  kPagePrinterFriendly = 5,
};

// Builds the auction's address of that kind (on its bidding account's own
// site when that account has one, else on the current site) and opens
// it: newWindow 0 in the program's own browser window when there is one,
// positive in the browser, negative as the option "OpenInNewPage" says.
// Only auctions whose item number is digits alone are opened. Returns the
// launcher's result (0 when nothing was opened by the shell).
int OpenAuctionPage(const CAuctionItem* auction, int kind, int newWindow);

inline int OpenItemPage(const CAuctionItem* auction, int newWindow) {
  return OpenAuctionPage(auction, kPageItem, newWindow);
}
inline int OpenBidHistoryPage(const CAuctionItem* auction, int newWindow) {
  return OpenAuctionPage(auction, kPageBidHistory, newWindow);
}
inline int OpenSellerItemsPage(const CAuctionItem* auction, int newWindow) {
  return OpenAuctionPage(auction, kPageSellerItems, newWindow);
}
inline int OpenContactSellerPage(const CAuctionItem* auction, int newWindow) {
  return OpenAuctionPage(auction, kPageContactSeller, newWindow);
}
inline int OpenPrinterFriendlyPage(const CAuctionItem* auction, int newWindow) {
  return OpenAuctionPage(auction, kPagePrinterFriendly, newWindow);
}
