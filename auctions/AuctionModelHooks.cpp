#include "model/AuctionModelHooks.h"

AuctionModelHooks& GetAuctionModelHooks() {
  static AuctionModelHooks hooks;
  return hooks;
}
