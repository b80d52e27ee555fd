#include "auctions/AuctionListServices.h"

AuctionListServices& GetAuctionListServices() {
  static AuctionListServices services;
  return services;
}

int AskAuctionListUser(HWND parent, const char* text, const char* caption, UINT type) {
  const AuctionListServices& services = GetAuctionListServices();
  if (services.AskUser != nullptr) return services.AskUser(parent, text, caption, type);
  return ::MessageBoxA(parent, text, caption, type);
}
