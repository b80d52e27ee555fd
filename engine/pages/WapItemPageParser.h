// Reads an auction's mobile (WAP) item page, the plain variant the refresh
// falls back to when the full page cannot be read or is refused: the end
// time from the page title, and with the full flag the title, the bid and
// Buy It Now links and the labelled rows (prices, bid count, quantity,
// seller with feedback, high bidder, location, ships-to, payment) and the
// picture. Works on a CParsedItem like the full page's parser; pure
// functions of the page and the eBay clock; worker threads.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"

// The refresh's handling of a mobile page. With bookkeeping the page is read
// in full and the refresh is recorded as for the full page; without it only
// the end time is read. The page is changed in place. 0, 204, 205 or 219.
int ProcessWapItemPage(std::string& page, CParsedItem& item, int bookkeeping);
// 0; 205 when neither a current nor a Buy It Now price is shown; without
// the full flag the end time's 0 or 204.
int ParseWapItemPage(const std::string& page, CParsedItem& item, int full);
// The title's 12-hour date ("Dec-06-26 5:39:19 PM", "06-Dec-26 ...",
// "Dec 6, 2026 ...", "12/6/2026 ...") as eBay's 24-hour date text, month
// first ("Dec-06-26 17:39:19") or day first ("06-Dec-26 17:39:19");
// false when the text is not such a date.
bool ConvertWapDate(const std::string& text, std::string& out, int* dayFirst);
