/*
 * Reads an item's end time from its page by trying a series of page layouts in order and stopping
 * at the first that gives a valid date. The US and UK readers try their own time-zone markers
 * first and then fall back to ParseItemEndTime, which tries the remaining layouts. Times marked
 * GMT or BST are read day first and converted through the eBay clock; the others are kept as read.
 * A successful reader writes item.EndTime and returns 0, otherwise kDateNotRead.
 */
#include "engine/pages/EndTimeReaders.h"

#include <cstdio>
#include <cstring>

#include "engine/pages/EbayDate.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/PageTextTools.h"
#include "site/EbayClock.h"

namespace {
bool BetweenText(const std::string& page, const std::string& start, const char* end, std::string& out) {
  // Values of up to 255 characters fit, plus the terminator.
  char buffer[256];
  if (ExtractBetween(page, buffer, start.c_str(), end, sizeof buffer, nullptr, 0) != 0) return false;
  out = buffer;
  return true;
}

bool ReadDate(const std::string& text, int dayFirst, CTime* time) {
  return ParseEbayDate(time, text.c_str(), dayFirst) == 0;
}

// The "DetailsTimeLeft" element's first text and its first two "<nobr"
// elements holding one of the zones, parentheses removed.
bool ReadDetailsTimeLeft(const std::string& page, std::initializer_list<const char*> zones, int dayFirst,
                         CTime* time) {
  std::string element;
  int end = 0;
  if (ExtractElement(page, element, "id=\"DetailsTimeLeft", "</span>", &end, 0, 1) != 0) return false;
  // The element's whole first text is tried first. Only then are up to two nobr elements that
  // mention one of the zones tried.
  if (ReadDate(FirstTextOf(element), dayFirst, time)) return true;
  int position = 0;
  for (int i = 0; i < 2; ++i) {
    std::string nobr;
    if (ExtractElement(element, nobr, "<nobr", "</nobr>", &position, position, 1) != 0) break;
    std::string text = FirstTextOf(nobr);
    bool zoned = false;
    for (const char* zone : zones) zoned = zoned || Contains(text, zone);
    if (!zoned) continue;
    RemoveAll(text, "(");
    RemoveAll(text, ")");
    if (ReadDate(text, dayFirst, time)) return true;
  }
  return false;
}

CTime UkToEbay(const CTime& time) {
  CTime result;
  GetEbayClock().UkTimeToEbayTime(result, time);
  return result;
}
}  // namespace

int SetEndTimeFromText(const std::string& text, CParsedItem& item) {
  CTime time;
  // For example, "05-Mar-24 13:45:10 GMT" is read day first and then converted to eBay time.
  bool uk = Contains(text, "GMT") || Contains(text, "BST");
  if (!ReadDate(text, uk ? 1 : 0, &time)) return kDateNotRead;
  item.EndTime = uk ? UkToEbay(time) : time;
  return 0;
}

int ReadEndDateParts(const std::string& piece, CParsedItem& item) {
  std::string date, clock;
  // Handles two layouts. With "<span>(" and a later ")</span>", the date lies between "(" and
  // "</span>" and the clock between "\">" and ")". Otherwise the vi-is1 classes hold them.
  size_t open = piece.find("<span>(");
  if (open != std::string::npos && piece.find(")</span>", open) != std::string::npos) {
    std::string part = piece.substr(open);
    char buffer[256];
    if (ExtractBetween(part, buffer, "(", "</span>", sizeof buffer, nullptr, 0) == 0) date = buffer;
    if (ExtractBetween(part, buffer, "\">", ")", sizeof buffer, nullptr, 0) == 0) clock = buffer;
  } else {
    std::string element;
    int end = 0;
    if (ExtractElement(piece, element, "class=\"vi-is1-tes\"", "</span>", &end, 0, 1) == 0)
      date = FirstTextOf(element);
    else
      BetweenText(piece, "<span>", "</span>", date);
    if (ExtractElement(piece, element, "class=\"vi-is1-t\"", "</span>", &end, 0, 1) == 0)
      clock = FirstTextOf(element);
  }
  if (date.empty() || clock.empty()) return kDateNotRead;
  RemoveAll(clock, "<span>");
  // For example, "Mar 05, 2024" becomes "Mar-05,-2024" and then "Mar-05-24", the form that
  // ParseEbayDate reads.
  ReplaceAll(date, " ", "-");
  ReplaceAll(date, ",-20", "-");
  return SetEndTimeFromText(date + " " + clock, item);
}

int ParseUsEndTime(const std::string& page, CParsedItem& item) {
  // Only the end-time text labelled with this item's own number is read.
  std::string marker = std::string("item ") + item.ItemNumber + " end time ";
  std::string text;
  CTime time;
  if (((BetweenText(page, marker, " PDT)", text) || BetweenText(page, marker, " PST)", text)) &&
       ReadDate(text, 0, &time)) ||
      ((BetweenText(page, "span id=\"DetailsTimeLeft\"><b><nobr>", " PDT", text) ||
        BetweenText(page, "span id=\"DetailsTimeLeft\"><b><nobr>", " PST", text)) &&
       ReadDate(text, 0, &time)) ||
      ReadDetailsTimeLeft(page, {"PDT", "PST"}, 0, &time)) {
    item.EndTime = time;
    return 0;
  }
  return ParseItemEndTime(page, item);
}

int ParseUkEndTime(const std::string& page, CParsedItem& item) {
  std::string text;
  CTime time;
  if (((BetweenText(page, "(end time  ", " GMT)", text) || BetweenText(page, "(end time  ", " BST)", text)) &&
       ReadDate(text, 1, &time)) ||
      ReadDetailsTimeLeft(page, {"GMT", "BST", "PDT"}, 1, &time)) {
    item.EndTime = UkToEbay(time);
    return 0;
  }
  return ParseItemEndTime(page, item);
}

int ParseItemEndTime(const std::string& page, CParsedItem& item) {
  std::string element;
  int end = 0;
  // For example, "Mar 05, 2024 13:45:10 PDT" becomes "Mar-05, 2024 ..." after the first blank is
  // replaced, and then "Mar-05-24 13:45:10 PDT".
  if (ExtractElement(page, element, "\"vi-VR-enddate-sec", "</span>", &end, 0, 1) == 0) {
    std::string text = FirstTextOf(element);
    size_t blank = text.find(' ');
    if (blank != std::string::npos) text[blank] = '-';
    ReplaceAll(text, ", 20", "-");
    if (SetEndTimeFromText(text, item) == 0) return 0;
  }
  // Only the first marker found is read; if its date fails, the loop stops without trying the
  // others.
  for (const char* marker : {"class=\"vi-is1-dt\"", "class=\"vi-is1-dt-eu\"", "class=\"vi-tm-left\""}) {
    if (ExtractElement(page, element, marker, "</span>", &end, 0, 1) != 0) continue;
    if (ReadEndDateParts(element, item) == 0) return 0;
    break;
  }
  int position = 0;
  // Reads every vi-tm-left element in turn, stopping when the search no longer moves forward.
  while (ExtractElement(page, element, "\"vi-tm-left\"", "</span>", &end, position, 1) == 0 &&
         end > position) {
    position = end;
    if (ReadEndDateParts(element, item) == 0) return 0;
  }
  CPageScan scan(page);
  for (size_t at = page.find("class=\"endedDate\""); at != std::string::npos;
       at = page.find("class=\"endedDate\"", at + 1)) {
    // Markers before index 101 are skipped.
    if (at < 101) continue;
    // A marker from 101 to 199 has fewer than 200 characters before it.
    size_t from = at >= 200 ? at - 200 : 0;
    // Without the date element in it the window holds nothing to read; it
    // is cut only when it does.
    size_t date = scan.Find("class=\"u-flL\"", from);
    // The date element must end inside the 400-character window that is then cut from the page.
    if (date == std::string::npos || date + std::strlen("class=\"u-flL\"") > from + 400) continue;
    std::string window = page.substr(from, 400);
    if (ExtractElement(window, element, "class=\"u-flL\"", "</div>", &end, 0, 1) != 0) continue;
    std::string piece;
    for (char c : element)
      if (c != '\r' && c != '\n' && c != '\t') piece += c;
    // Rewrites the piece into the parenthesised layout that ReadEndDateParts expects: "(" after
    // the opening span, and ")" after a zone ending in "T" before its closing span.
    ReplaceAll(piece, "L\"><span>", "L\"><span>(");
    ReplaceAll(piece, "<span class=\"endedDate", "</span><span class=\"endedDate");
    ReplaceAll(piece, "T</span>", "T)</span>");
    if (ReadEndDateParts(piece, item) == 0) return 0;
  }
  return kDateNotRead;
}
