// Reads an auction's item page into its fields: eBay's error and gone pages,
// the title, the listing format, reserve, prices with their currency,
// quantity, sold count, bids, seller, location, ships-to, picture, payment
// flags and the end time. Each field has page forms tried in a fixed order;
// a field whose forms are all missing keeps its value. Works on a
// CParsedItem; the refresh runs it on the auction record through
// AuctionPageParsers.h. Pure functions of the page and the eBay clock;
// worker threads.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"
#include "base/RequestCodes.h"

// The refresh's handling of a full item page: classified listings, pages
// that are gone (274 first, 275 once the other page variant was tried), the
// status banner and the refresh bookkeeping. The page is changed in place.
int ProcessItemPage(std::string& page, CParsedItem& item);
// The end of a refresh of either page variant: an ended listing without an
// end time ends now (site time); code 0 records the refresh, any other code
// closes an open item that has not been found too often. Returns code.
int FinishItemRefresh(CParsedItem& item, int code, int state);
// *state becomes 4096 for an ended listing, else 1 (once past the error and
// title steps). 0, 204, 205, 219, 220, 263, 268 or 269.
int ParseItemPage(const std::string& page, CParsedItem& item, int* state);
// Whether the page is eBay's "this listing is gone" page (item pages and
// the bid and Buy It Now pages alike).
bool PageSaysItemUnavailable(const std::string& page, const char* itemNumber);
int IsItemUnavailable(const std::string& page, CParsedItem& item);
// The listing is gone: bookkeeping of the not-found count; 220.
int MarkItemUnavailable(CParsedItem& item);
int ParseItemTitle(const std::string& page, std::string& title);
std::string& CleanItemTitle(std::string& title);
int ReadListingFormat(const std::string& page, CParsedItem& item);
int ParseItemPrice(const std::string& page, CParsedItem& item);
bool ReadPriceText(std::string& element, std::string& text);
