/*
 * Reads the parts of a search-result row out of page text and hands finished rows to the row list.
 * The element readers wrap ExtractElement and ExtractRowElement, check the start position first
 * and report -1 positions when nothing is found. LinkItemNumber and TakeRow then carry a row's
 * item number from its link into the list.
 */
#include "engine/pages/SearchRowText.h"

#include <cstring>

#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "base/ItemNumber.h"

std::string RowElement(const std::string& text, const char* marker, const char* endTag, int from, int* endPos,
                       int* markerPos) {
  std::string out;
  int end = 0, at = -1;
  if (from < 0 || static_cast<size_t>(from) > text.size() ||
      ExtractElement(text, out, marker, endTag, &end, from, 1, &at) != 0)
    out.clear();
  // Both positions are -1 whenever the returned text is empty, so a caller can test either one. A
  // start below zero, such as a -1 fed back from an earlier call, also gives empty.
  if (endPos) *endPos = out.empty() ? -1 : end;
  if (markerPos) *markerPos = out.empty() ? -1 : at;
  return out;
}

std::string RepeatedRowElement(const std::string& text, const char* marker, const char* endTag, int from,
                               int* endPos, int* markerPos) {
  std::string out;
  int end = 0, at = -1;
  if (from < 0 || static_cast<size_t>(from) > text.size() ||
      ExtractRowElement(text, out, marker, endTag, &end, from, &at) != 0)
    out.clear();
  if (endPos) *endPos = out.empty() ? -1 : end;
  if (markerPos) *markerPos = out.empty() ? -1 : at;
  return out;
}

std::string RowElementText(const std::string& text, const char* marker, const char* endTag, int from) {
  return FirstTextOf(RowElement(text, marker, endTag, from));
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The label is a copy, so removing each word everywhere leaves the caller's text unchanged before
// ReadDigits reads what remains.
int BidCountOf(std::string label, std::initializer_list<const char*> words) {
  for (const char* word : words) RemoveAll(label, word);
  return ReadDigits(label);
}

void LinkItemNumber(const std::string& element, char* number) {
  number[0] = '\0';
  if (element.empty()) return;
  // The href value is tried first. Only when it does not normalise to a number is the whole
  // element's text tried, and a failure there leaves number empty.
  size_t at = element.find("href=\"");
  if (at != std::string::npos) {
    at += 6;
    size_t stop = element.find('"', at);
    std::string link = element.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
    if (NormalizeEbayUrl(link.c_str(), number, kRawNumberSize) == 0) return;
  }
  if (NormalizeEbayUrl(element.c_str(), number, kRawNumberSize) != 0) number[0] = '\0';
}

void SetRowText(char* field, const std::string& text) {
  CopyToBuffer(field, 32, text);
}

// The row is always consumed: it is added to rows on 1 and deleted on 0 and -1, so the caller must
// not use it afterwards.
int TakeRow(CObjectList& rows, CImportItem* row, const char* number) {
  if (!number[0]) {
    delete row;
    return -1;
  }
  if (std::strlen(number) >= sizeof row->ItemNumber || !IsItemNumber(number)) {
    delete row;
    return 0;
  }
  CopyToBuffer(row->ItemNumber, sizeof row->ItemNumber, number);
  rows.Add(row);
  return 1;
}
