// Text functions that take eBay's pages apart without building a document
// tree: literal marker searches, cutting out what lies between two markers,
// reading the element that contains a marker (nested tags of the same name
// counted) and the first text node of a piece of markup. Every page and list
// reader is written in terms of these. Pure functions; any thread.
//
// Searches are case-sensitive and byte-wise unless said otherwise. Positions
// are zero-based indexes into the page; -1 means not found. Results are 0 or
// kHtmlNotFound; out texts are emptied first, so a caller that ignores the
// result reads an empty text.
#pragma once
#include <string>

#include "engine/pages/PageScan.h"

// A marker, an element or a number was not found on the page.
constexpr int kHtmlNotFound = 205;

// The text between startMarker (searched from startOffset) and the next
// endMarker, copied into out (size bytes, always terminated, cut to size - 1).
// *endPos receives the end marker's position (-1 when it is missing). A text
// longer than size gives kHtmlNotFound.
int ExtractBetween(const std::string& page, char* out, const char* startMarker, const char* endMarker,
                   int size, int* endPos, int startOffset);

// The same on a scan of the page, for readers that step through a repeated
// start marker.
int ExtractBetween(CPageScan& scan, char* out, const char* startMarker, const char* endMarker, int size,
                   int* endPos, int startOffset);

// As ExtractBetween, but when the end marker is missing or the text does not
// fit, the start marker is searched again after the previous one until a
// text fits.
int ExtractBetweenFitting(const std::string& page, char* out, const char* startMarker, const char* endMarker,
                          int size, int* endPos, int startOffset);

// As ExtractBetween into a string of any length. With a non-zero backStep b
// and a start marker of length L found at p, the text begins at p - L - b
// instead of p + L when b + 2L < p + L (the list reader looks back that way).
int ExtractBetweenFrom(const std::string& page, std::string& out, const char* startMarker,
                       const char* endMarker, int* endPos, int startOffset, int unused, int backStep);

// The element that contains marker (searched from startOffset), closed by
// endTag with nested openings of the same tag name counted. With includeTags
// the text runs from the opening '<' through the end tag and *endPos is the
// position after it; without, from the opening '<' plus the marker's length
// up to the end tag, and *endPos is the end tag's position. Passing *endPos
// back as startOffset walks through repeated elements.
int ExtractElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                   int* endPos, int startOffset, int includeTags, int* markerPos = nullptr);

// ExtractElement that also requires the element's tag name to match the end
// tag (<span for </span>); on a mismatch *endPos is the opening '<'.
int ExtractMatchingElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                           int* endPos, int startOffset, int includeTags, int* markerPos = nullptr);

// The same on a scan of the page, for readers that step through repeated
// elements: what one call found out saves the next from searching again.
int ExtractElement(CPageScan& scan, std::string& out, const char* marker, const char* endTag, int* endPos,
                   int startOffset, int includeTags, int* markerPos = nullptr);
int ExtractMatchingElement(CPageScan& scan, std::string& out, const char* marker, const char* endTag,
                           int* endPos, int startOffset, int includeTags, int* markerPos = nullptr);

// ExtractElement for an element that must lie wholly before limit (the
// marker and its end tag both): kHtmlNotFound otherwise. Costs the stretch
// from startOffset to limit, not the rest of the page.
int ExtractElementBefore(const std::string& page, std::string& out, const char* marker, const char* endTag,
                         int* endPos, int startOffset, int includeTags, size_t limit,
                         int* markerPos = nullptr);

// The element holding marker (tags included) for readers whose rows repeat
// the marker: it ends no later than the next occurrence of the marker,
// where the next row begins. A row whose end tag does not come before that
// ends at the last '<' before the next marker; *endPos is then that '<'.
// The last row needs its end tag. Each row costs its own length.
int ExtractRowElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                      int* endPos, int startOffset, int* markerPos = nullptr);

// The first occurrence of marker from startOffset whose element, read with
// ExtractMatchingElement (FindMatchingElement) or ExtractElement (FindElement),
// is of the end tag's kind. Callers pass includeTags = 1.
int FindMatchingElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                        int* endPos, int startOffset, int includeTags, int* markerPos = nullptr);
int FindElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                int* endPos, int startOffset, int includeTags, int* markerPos = nullptr);

// The tag that holds marker, from its '<' up to (not including) its '>'.
int ExtractTagAround(const std::string& page, std::string& out, const char* marker);

// The first text that stands between a closed tag and the next '<'; returns
// its length, 0 when there is none (a text running to the end counts as none).
int FirstTextNode(const std::string& markup, std::string& out);

// The item number in an eBay address or text (any letter case); search pages
// and texts without an item number give kHtmlNotFound. Returns no address in
// spite of its name.
int NormalizeEbayUrl(const char* url, char* out, int size);

// The decimal digits after key (case-insensitive, at most its first 63
// bytes), searched from *pos when pos is given (the position after the key is
// written back). 0 when the digits form an item number.
int DigitsAfterKey(const char* text, char* out, int size, const char* key, int* pos = nullptr);

// The number at the first run of digits, '.', '-' and '+' (at most 63 of them);
// 0.0 when there is none. "US $1,234.50" gives 1: the comma ends the run.
double ParseLeadingNumber(const char* text);

// In place: no-break space bytes (0xA0, 0xC2) become blanks and bytes 1 to 30
// (tabs and line ends among them) are dropped. Returns buffer.
char* CleanTextBuffer(char* buffer);
std::string& CleanPageText(std::string& page);

// In place: removes every line feed, carriage return and tab, then trims
// blanks at both ends.
void TrimPageText(std::string& text);
