/*
 * Adapts each CParsedItem page parser to an auction record. ParseIntoAuction is given a lambda
 * that runs the parser on the copy it passes in; the inner calls resolve to the CParsedItem
 * overloads of the same names.
 */
#include "engine/pages/AuctionPageParsers.h"

#include "engine/pages/ItemPageParser.h"
#include "engine/pages/WapItemPageParser.h"

int ProcessItemPage(std::string& page, CAuctionItem* item) {
  return ParseIntoAuction(item, [&page](CParsedItem& parsed) { return ProcessItemPage(page, parsed); });
}

int ProcessWapItemPage(std::string& page, CAuctionItem* item, int bookkeeping) {
  return ParseIntoAuction(item, [&page, bookkeeping](CParsedItem& parsed) {
    return ProcessWapItemPage(page, parsed, bookkeeping);
  });
}

int ParseItemPage(const std::string& page, CAuctionItem* item, int* state) {
  return ParseIntoAuction(item, [&page, state](CParsedItem& parsed) {
    // The parse starts from the copy's own state, and the resulting state is reported through
    // state only when a pointer was given.
    int pageState = parsed.State;
    int code = ParseItemPage(page, parsed, &pageState);
    if (state != nullptr) *state = pageState;
    return code;
  });
}

int ParseWapItemPage(const std::string& page, CAuctionItem* item, int full) {
  return ParseIntoAuction(
      item, [&page, full](CParsedItem& parsed) { return ParseWapItemPage(page, parsed, full); });
}
