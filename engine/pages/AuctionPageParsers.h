// The item page parsers as the refresh calls them: on the auction record
// itself. Each copies the record in under its lock #1, reads the page into
// the copy without holding the lock and writes what changed back under it
// (ParseIntoAuction). The results are those of the parsers on a CParsedItem
// (ItemPageParser.h, WapItemPageParser.h), or kResultRecordUnavailable when
// there is no record or its lock was not obtained. Worker threads; a caller
// that holds lock #1 may call (the lock is recursive).
#pragma once
#include <string>

#include "engine/pages/ParsedItemTransfer.h"

class CAuctionItem;

// The page is changed in place.
int ProcessItemPage(std::string& page, CAuctionItem* item);
int ProcessWapItemPage(std::string& page, CAuctionItem* item, int bookkeeping);
// *state as for the CParsedItem form (4096 ended, 1 live); it starts from
// the record's state when given.
int ParseItemPage(const std::string& page, CAuctionItem* item, int* state);
int ParseWapItemPage(const std::string& page, CAuctionItem* item, int full);
