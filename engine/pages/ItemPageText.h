// The small searches every item page reader is made of: the first text of
// some markup, whether a page holds any of several texts, the element that
// holds a marker, the text between two markers and a money text read into
// cents. Bounded and total: any input, however broken, gives an answer.
// Pure functions; any thread.
#pragma once
#include <initializer_list>
#include <string>

#include "engine/pages/PageScan.h"

// The element holding marker (tags included), searched from `from`.
bool ElementFrom(const std::string& page, const char* marker, const char* endTag, std::string& out,
                 size_t from = 0);
// The same on a scan of the page, for readers that visit a repeated marker.
bool ElementFrom(CPageScan& scan, const char* marker, const char* endTag, std::string& out, size_t from);
// The element holding marker, closed by the end tag of its own tag name.
bool OwnElement(const std::string& page, const char* marker, std::string& out);
// The text between start (searched from `from`) and the next end; texts over
// 4096 bytes count as missing, since no field of an item page is that long.
bool TextBetween(const std::string& page, const std::string& start, const char* end, std::string& out,
                 size_t from = 0);
// A money text ("US $12.50", "EUR 3,00") in cents with its currency id;
// false for a zero amount.
bool ReadMoneyText(const std::string& text, int* cents, int* currency);
// Texts without their tags: what stands outside '<' ... '>'.
std::string TextWithoutTags(const std::string& markup);
