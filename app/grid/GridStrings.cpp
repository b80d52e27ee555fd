/*
 * Returns the text for a string id from a per-id cache. On first use an id is filled from the
 * program's string table, or from the built-in English texts when the table has no entry. Texts
 * are stored once and never changed, so the returned pointer stays valid until exit.
 */
#include "app/grid/GridStrings.h"

#include <map>
#include <string>

#include "framework/Win.h"
#include "framework/Wnd.h"

namespace {
const char* Fallback(int id) {
  switch (id) {
    case kStrOpenAuctionPage: return "Open auction page";
    case kStrSellerItems: return "View seller's other items";
    case kStrViewBidHistory: return "View Bid History";
    case kStrPlaceABid: return "Place a bid";
    case kStrNeedsSync: return "Auction need to be synchronized!!!";
    default: return "";
  }
}
}  // namespace

const char* GridString(int id) {
  static std::map<int, std::string> loaded;
  auto it = loaded.find(id);
  if (it != loaded.end()) return it->second.c_str();
  char text[512] = "";
  if (::LoadStringA(GetResourceInstance(), static_cast<UINT>(id), text, sizeof(text)) <= 0)
    ::lstrcpynA(text, Fallback(id), sizeof(text));
  // std::map nodes never move, so a stored string's c_str survives later insertions; an id with no
  // text at all is cached as an empty string.
  return loaded.emplace(id, text).first->second.c_str();
}
