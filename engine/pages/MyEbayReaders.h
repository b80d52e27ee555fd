// Readers of the user's My eBay lists (watching, bidding, won, sold and
// unsold, saved searches) for the import runs. Each knows the newer item
// blocks and the older table layout of the page and appends CImportItem rows
// (made with new, owned by the list) to an owning CObjectList; a row whose
// item number is already in the list is dropped. At most kMaxImportRows rows
// are taken from one page. Pure functions of the page; any thread.
#pragma once
#include <string>

#include "engine/pages/ImportItem.h"

// The static picture host whose pictures mark a Buy It Now offer in the older
// watching table.
extern const char* const kEbayStaticPictureHost;
// The start of a link to an item page on eBay's classic item host.
extern const char* const kClassicViewItemLink;

// Each returns the number of rows in the list afterwards. soldMode is read
// only by ReadSoldRows (1 the sold list, 0 the unsold list).
int ReadWatchingRows(const std::string& page, CObjectList& rows, int soldMode);
int ReadBiddingRows(const std::string& page, CObjectList& rows, int soldMode);
int ReadWonRows(const std::string& page, CObjectList& rows, int soldMode);
int ReadSoldRows(const std::string& page, CObjectList& rows, int soldMode);
int ReadSavedSearchRows(const std::string& page, CObjectList& rows, int soldMode);

// Row walkers: the next row from *position on (a new row the caller owns),
// or null when the page has no more; *position moves on.
CImportItem* NextItemBlockRow(const std::string& page, int* position);
// The older tables; the page is cleaned in place by the first call (the one
// at position 0), which the later rows rely on.
CImportItem* NextWatchingTableRow(std::string& page, int* position);
CImportItem* NextBiddingTableRow(std::string& page, int* position);
CImportItem* NextSavedSearchRow(const std::string& page, int* position);

// Whole-table readers of the older won and sold/unsold pages; the number of
// rows appended.
int ReadWonTable(const std::string& page, CObjectList& rows);
int ReadSoldTable(int soldMode, const std::string& page, CObjectList& rows);
