// Addresses of an auction's pages on its eBay site and of a site's home
// page. Pure functions of the site record; any thread may call them.
#pragma once
#include <string>

class CEbaySite;

enum ItemUrlKind {
  kUrlItemPage = 0,        // the item page, on the site's web host
  kUrlBidHistory = 1,      // bid history, on the site's offer host
  kUrlSellerItems = 2,     // the seller's other items, on the site's web host
  kUrlSellerAccount = 3,   // the seller's account page, on the site's cgi address
  kUrlContactSeller = 4,   // contact the seller, on the US or UK contact host
  kUrlPrinterAccount = 5,  // printer-friendly account page, on the US or UK cgi host
};

// Sets `text` to the address of that kind for the auction's item number and
// seller on `site` (eBay US when null); kind 6 or more leaves `text`
// unchanged. Returns `text`.
std::string& BuildItemUrl(int kind, const CEbaySite* site, const char* itemNumber, const char* seller,
                          std::string& text);

// A non-empty `text` stays as it is; an empty one becomes the site's home
// host ("http://www." and the site's domain), eBay US's without a site.
std::string& GetSiteHomeHost(const CEbaySite* site, std::string& text);
