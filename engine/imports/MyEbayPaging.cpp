// The paging of My eBay pages: four generations of the pager.
#include <cstring>

#include "engine/imports/ImportRun.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ListPageParser.h"
#include "engine/pages/PageTextTools.h"

namespace {
// The "href=\"" value up to "\">".
std::string HrefUpToClose(const std::string& markup) {
  // Returns empty when there is no href or no closing `">`; the 6 skips the six characters of
  // `href="`, so `<a href="p?n=2">` gives p?n=2.
  size_t at = markup.find("href=\"");
  if (at == std::string::npos) return "";
  at += 6;
  size_t stop = markup.find("\">", at);
  if (stop == std::string::npos) return "";
  return markup.substr(at, stop - at);
}

// The paging block of the oldest pages (reading 1); 1 done, 0 go on with
// reading 2, -1 go on with reading 4.
int ReadPagingBlock(const std::string& page, const std::string& base, std::string& next, int* current,
                    int* total) {
  // The page numbers are looked for only inside the paging div; an empty div or cell returns 0,
  // which hands the page on to reading 2.
  std::string paging = ElementText(page, "id=\"paging", "</div>");
  std::string cell = paging.empty() ? "" : ElementText(paging, "<td>", "</td>");
  if (cell.empty()) return 0;
  *current = ReadPageNumber(TextBetween(cell, "Page", "</b>"));
  *total = ReadPageNumber(TextBetween(cell, "of", "</td>"));
  // An unreadable number (negative) or the last page, such as 2 of 2, returns -1, so the caller
  // skips readings 2 and 3 and goes straight to the pager with these numbers kept.
  if (*current < 0 || *total < 0 || *current >= *total) return -1;
  std::string link = HrefUpToClose(ElementText(page, "class=\"next", "</span>"));
  // Returning 0 here sends the caller to reading 2, which overwrites the numbers read above.
  if (link.empty()) return 0;
  next = MakeAbsoluteLink(link, base);
  return next.empty() ? 0 : 1;
}

// "pgn-0" (reading 2); false when the numbers are not both known.
bool ReadPgn0(const std::string& page, const std::string& base, std::string& next, int* current, int* total) {
  std::string element = ElementText(page, "class=\"pgn-0", "</div>");
  if (element.empty()) return false;
  // The element is read twice: once with inline tags stripped, taking the text between "Page" and
  // "of", and once with its spans kept, where numbers that parse from the spans win.
  std::string stripped = element;
  StripInlineTags(stripped);
  *current = ReadPageNumber(TextBetween(stripped, "Page", "of"));
  *total = ReadPageNumber(TextBetween(stripped, "of", "</"));
  std::string plain = element;
  // With the "Page" label span removed, the current page is the text between the first two
  // remaining span openings.
  RemoveAll(plain, "<span>Page</span>");
  int spanCurrent = ReadPageNumber(TextBetween(plain, "<span>", "<span>"));
  int spanTotal = ReadPageNumber(TextBetween(plain, "of <span>", "</span>"));
  if (spanCurrent >= 0) *current = spanCurrent;
  if (spanTotal >= 0) *total = spanTotal;
  if (*current < 0 || *total < 0) return false;
  // A single page (total 0 or 1) has no next link, so the read succeeds with next left empty.
  if (*total < 2) return true;
  std::string link = HrefUpToClose(ElementText(element, "class=\"pgn-n\"", "</span>"));
  // The href is raw markup, so &amp; becomes & before the link is made absolute.
  ReplaceAll(link, "&amp;", "&");
  // HrefUpToClose stops only at `">`, so attributes after the closing quote stay attached; the
  // text is cut at the first `" `, and otherwise the exact title text is removed.
  size_t cut = link.find("\" ");
  if (cut != std::string::npos)
    link.resize(cut);
  else
    RemoveAll(link, "\" title=\"Next");
  next = MakeAbsoluteLink(link, base);
  return true;
}

// "pgn-td-l" (reading 3); false without it.
bool ReadPgnTd(const std::string& page, const std::string& base, std::string& next, int* current,
               int* total) {
  std::string left = ElementText(page, "class=\"pgn-td-l", "</td>");
  // Once the left cell exists the read counts as done, even when neither number parses; they then
  // stay negative and end up as 0.
  if (left.empty()) return false;
  std::string span = ElementText(left, "<span>", "</span>");
  *current = ReadPageNumber(TextBetween(span, "<b>", "</b>"));
  *total = ReadPageNumber(TextBetween(span, "of", "</span>"));
  // The next link sits in a separate centre cell; without that cell or its link, next stays empty.
  std::string center = ElementText(page, "class=\"pgn-td-c", "</td>");
  std::string link = HrefUpToClose(ElementText(center, "class=\"pgn-n\"", "</span>"));
  if (!link.empty()) next = MakeAbsoluteLink(link, base);
  return true;
}

// The pager table (reading 4), else the "next" cell.
bool ReadPager(const std::string& page, const std::string& base, std::string& next, int* current,
               int* total) {
  std::string pager = ElementText(page, "class=\"pager", "</table>");
  if (!pager.empty()) {
    std::string count = ElementText(pager, "class=\"pg-cnt", "</div>");
    *current = ReadPageNumber(FirstTextOf(ElementText(count, "class=\"pg-cpp", "</span>")));
    *total = ReadPageNumber(TextBetween(count, "<span>of ", "</span>"));
    // With no current-page marker or no "Next page" link there is nothing to follow, so success
    // depends only on both numbers having been read.
    if (ElementText(page, "class=\"pg-rp", "</b>").empty() ||
        ElementText(page, "title=\"Next page", "</a>").empty())
      return *current >= 0 && *total >= 0;
    // The link is the script argument after displayThrobber(&quot;. The read stops before the
    // closing marker, so the marker is added back.
    std::string link = TextBetween(page, "displayThrobber(&quot;", "STRK:ME:PAGE");
    if (link.empty()) return *current >= 0 && *total >= 0;
    link += "STRK:ME:PAGE";
    next = MakeAbsoluteLink(link, base);
    ReplaceAll(next, " ", "&nbsp;");
    // A next link found this way counts as success even when the numbers were not read.
    return true;
  }
  // Fallback without a pager table: the href of the "next" cell, ending at the first `" ` or else
  // at `">`. The numbers stay -1 here.
  std::string cell = ElementText(page, "class=\"next", "</td>");
  size_t at = cell.find("href=\"");
  if (at == std::string::npos) return false;
  at += 6;
  size_t stop = cell.find("\" ", at);
  if (stop == std::string::npos) stop = cell.find("\">", at);
  if (stop == std::string::npos) return false;
  next = MakeAbsoluteLink(cell.substr(at, stop - at), base);
  return !next.empty();
}
}  // namespace

int ParseMyEbayPaging(const std::string& page, const std::string& pageAddress, std::string& next,
                      int* currentPage, int* totalPages) {
  // The outputs are reset first, so a failed parse leaves next empty and 0 of 0.
  next.clear();
  *currentPage = 0;
  *totalPages = 0;
  // When the page text holds a Location header, the last one is the base for relative links
  // instead of the requested address.
  std::string location = LastLocationHeader(page);
  const std::string& base = location.empty() ? pageAddress : location;
  int current = -1, total = -1;
  // The readings run in order: 1, then 2 and 3 when reading 1 returned 0, then the pager when none
  // succeeded. next is cleared before each one because a failed reading may have left a partial
  // link.
  int block = ReadPagingBlock(page, base, next, &current, &total);
  bool read = block == 1;
  if (block == 0) {
    next.clear();
    read = ReadPgn0(page, base, next, &current, &total);
    if (!read) {
      // The numbers reading 2 failed on are reset, so reading 3 starts from unknown.
      current = total = -1;
      next.clear();
      read = ReadPgnTd(page, base, next, &current, &total);
    }
  }
  if (!read) {
    int pagerCurrent = -1, pagerTotal = -1;
    next.clear();
    read = ReadPager(page, base, next, &pagerCurrent, &pagerTotal);
    // Pager numbers replace earlier ones only when they were read, so the numbers from a reading 1
    // that returned -1 survive a pager that gives only a link.
    if (pagerCurrent >= 0) current = pagerCurrent;
    if (pagerTotal >= 0) total = pagerTotal;
  }
  if (!read) {
    next.clear();
    return 0;
  }
  *currentPage = current > 0 ? current : 0;
  *totalPages = total > 0 ? total : 0;
  return 1;
}
