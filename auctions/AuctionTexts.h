// The short texts and the grid icon that the windows show for an auction:
// its status line, state icon, total with shipping, seller feedback,
// shipping cost, buyer location, end date and time remaining. Every text is
// written into the caller's buffer, bounded by its size and always
// terminated; each returns the buffer. Called on the UI thread; the fields
// are read under the caller's lock #1 except where a function says it takes
// the lock.
#pragma once
#include <cstddef>

class CAuctionItem;

// The status line: the state text and its remarks. Plain gives the bare
// text; otherwise a markup text with the item number and the title (the
// title's "<" and "&" escaped). Reads the state under the auction's lock.
char* FormatItemStatus(CAuctionItem* auction, char* buffer, size_t size, int plain);

// Index into the grid's state image list (or a character code): 16 without
// an auction. withActivity shows a refresh, bid or queued request first.
int GetItemStateIcon(CAuctionItem* auction, int withActivity);

// "Total: " and the amount (-1: the maximum bid) plus the shipping cost in
// the auction's currency; bold wraps it in "<b>" and "</b>".
char* FormatItemTotal(CAuctionItem* auction, char* buffer, size_t size, int amount, int bold);

// "Feedback Score: ..." with the positive percentage; empty while unknown.
char* FormatSellerFeedback(const CAuctionItem* auction, char* buffer, size_t size);

// The shipping cost's text: a code's word ("FREE", "Calculate", ...) or the
// amount. longForm writes "Digital delivery" for "Digital"; convert asks for
// the display currency (see FormatMoney).
char* FormatShippingCost(const CAuctionItem* auction, char* buffer, size_t size, int ignored, int longForm,
                         int convert);

// "<country> <ZIP code>" the items are shipped to: the bidding account's own
// shipping setting when it has one, else the settings' default.
char* FormatBuyerLocation(const CAuctionItem* auction, char* buffer, size_t size);

// The end time in the display time zone with the time of day; empty while
// the end is not known.
char* FormatEndDate(const CAuctionItem* auction, char* buffer, size_t size);

// "Item Ended" ("Item Removed" for an item eBay removed) for a closed
// auction; the time left for an open one.
char* FormatTimeRemaining(const CAuctionItem* auction, char* buffer, size_t size);

// Deletes the auction's retained picture ("<Data folder>\<item number>").
// Only item numbers of digits alone name a file. 1 when a file was deleted.
int DeletePictureFile(const CAuctionItem* auction);
