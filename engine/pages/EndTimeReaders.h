// Reads an auction's end time from its item page, which shows it in one of
// several forms over eBay's page generations: the US and UK forms of the
// older pages and the newer forms that ParseItemEndTime tries in turn.
// Results: 0 with item.EndTime set (as eBay time), or 204. Pure functions of
// the page and the eBay clock's zone rules; any thread.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"

int ParseUsEndTime(const std::string& page, CParsedItem& item);
int ParseUkEndTime(const std::string& page, CParsedItem& item);
int ParseItemEndTime(const std::string& page, CParsedItem& item);
// One candidate piece of markup holding a date and a time of day.
int ReadEndDateParts(const std::string& piece, CParsedItem& item);
// A date text with its zone: UK texts (GMT, BST) are read day first and
// moved to eBay time, others month first.
int SetEndTimeFromText(const std::string& text, CParsedItem& item);
