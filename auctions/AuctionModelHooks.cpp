#include "auctions/AuctionModelHooks.h"

AuctionModelHooks& GetAuctionModelHooks() {
  static AuctionModelHooks hooks;
  return hooks;
}
