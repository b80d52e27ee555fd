// The readers of the single fields of a full item page: quantity, sold
// count, bid count, seller block (name, top-rated mark, feedback score and
// positive percentage), location, ships-to, picture and the payment flags.
// Each tries its page forms in a fixed order; the first that yields a value
// wins and a reader that finds nothing leaves its field alone (the payment
// flags and the top-rated mark are set or cleared). Pure functions of the
// page; any thread.
#pragma once
#include <string>

#include "engine/pages/ParsedItem.h"

void ReadQuantity(const std::string& page, CParsedItem& item);
// The quantity text of a page ("3 available", "More than 10 available");
// the page answers for an empty text. False when no number was read.
bool ReadQuantityText(std::string text, const std::string& page, CParsedItem& item);
void ReadSoldCount(const std::string& page, CParsedItem& item);
void ReadBidCount(const std::string& page, CParsedItem& item);
// Stores a read bid count and marks it for notification; -1 (no number) is
// ignored.
void StoreBidCount(CParsedItem& item, int count);
void ReadSeller(const std::string& page, CParsedItem& item);
void ReadSellerFeedback(const std::string& page, CParsedItem& item);
void ReadPositiveFeedback(const std::string& page, CParsedItem& item);
void ReadLocation(const std::string& page, CParsedItem& item);
void ReadShipsTo(const std::string& page, CParsedItem& item);
void ReadPicture(const std::string& page, CParsedItem& item);
void ReadPaymentFlags(const std::string& page, CParsedItem& item);
