// Small readers shared by the search-page row layouts: an element's text,
// its first text, a bid count from a label and the item number of a
// listing link. Pure functions; any thread.
#pragma once
#include <initializer_list>
#include <string>

#include "engine/pages/ImportItem.h"

// Room for an item number as read, before it is checked and copied (a
// longer number than the row keeps is dropped, not cut).
constexpr int kRawNumberSize = 64;

// The element holding marker (tags included), searched from `from`; empty
// when missing. *endPos: after its end tag; *markerPos: the marker's place.
std::string RowElement(const std::string& text, const char* marker, const char* endTag, int from = 0,
                       int* endPos = nullptr, int* markerPos = nullptr);
// The same for rows that repeat their marker: a row ends no later than where
// the next one begins (ExtractRowElement), so overlapping rows without their
// end tags cost the page once, not once per row.
std::string RepeatedRowElement(const std::string& text, const char* marker, const char* endTag, int from,
                               int* endPos, int* markerPos);
// The first text of the element holding marker.
std::string RowElementText(const std::string& text, const char* marker, const char* endTag, int from = 0);
std::string TrimmedRight(std::string text);
// The number left in a label once the words are removed; -1 when none.
int BidCountOf(std::string label, std::initializer_list<const char*> words);
// The item number of the element's listing link ("href" value, else the
// element's text) into number (kRawNumberSize bytes); empty when none.
void LinkItemNumber(const std::string& element, char* number);
// Copies a text into one of the row's 32-byte price texts.
void SetRowText(char* field, const std::string& text);
// Takes the row into rows when its number names an auction: 1 added, 0
// dropped (deleted), -1 no number at all (deleted; ends the layout's walk).
int TakeRow(CObjectList& rows, CImportItem* row, const char* number);
