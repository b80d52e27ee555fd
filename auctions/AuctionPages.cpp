/*
 * Builds an auction's page address from the app settings and opens it through the browser
 * launcher.
 */
#include "auctions/AuctionPages.h"

#include <string>

#include "framework/Win.h"
#include "settings/AppSettings.h"
#include "auctions/AuctionItem.h"
#include "system/Browser.h"
#include "base/ItemNumber.h"
#include "system/ServiceOptions.h"

int OpenAuctionPage(const CAuctionItem* auction, int kind, int newWindow) {
  // Returns 0 before building anything.
  if (auction == nullptr || !IsItemNumber(auction->ItemNumber)) return 0;
  const ServiceOptions& options = GetServiceOptions();
  std::string address;
  GetAppSettings().BuildItemUrl(kind, address, auction->ItemNumber, auction->Seller, auction->BidUserId);
  if (address.empty()) return 0;
  if (newWindow < 0) newWindow = options.OpenInNewPage;
  // The launcher gets 1 for the program's own window (newWindow 0) and 0 for the browser; a
  // negative newWindow was replaced by OpenInNewPage above.
  return OpenInBrowser(address.c_str(), SW_SHOWNORMAL, 0, 0, newWindow ? 0 : 1);
}
