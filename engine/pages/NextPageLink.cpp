// The paging of search-result pages: the current page, the total and the
// next page's address, read from the pager or built from the page address.
#include <cstdio>
#include <cstring>

#include "engine/pages/AttributeReader.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ListPageParser.h"
#include "engine/pages/PageTextTools.h"

// Ways a page parameter is written into an address: prefix, then "_pgn", the sign and the number,
// e.g. "&_pgn=3" or "QQ_pgnZ3". NextByPageParameter takes the first row whose form is already in
// the address, so the order sets precedence.
const PageParameterStyle kPageParameterStyles[3] = {{"QQ", "Z"}, {"&", "="}, {"?", "="}};

namespace {
constexpr int kMaxHostLength = 2048;
constexpr size_t kMaxFrtsDigits = 7;
// The amount StepFrtsMarker adds to the marker's number, e.g. "QfrtsZ100" becomes "QfrtsZ150".
constexpr int kFrtsStep = 50;

// The "href=\"" value of a piece of markup, up to "\">" (else up to the
// closing quote).
std::string HrefValue(const std::string& markup) {
  size_t at = markup.find("href=\"");
  if (at == std::string::npos) return "";
  // Skips the six characters of href=" ; the value is empty when no quote closes it.
  at += 6;
  size_t stop = markup.find("\">", at);
  size_t quote = markup.find('"', at);
  if (stop == std::string::npos || (quote != std::string::npos && quote < stop)) stop = quote;
  if (stop == std::string::npos) return "";
  return markup.substr(at, stop - at);
}

int CountOf(const std::string& text, const char* what) {
  int count = 0;
  size_t length = std::strlen(what);
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + length)) ++count;
  return count;
}

// "QfrtsZ<digits>" raised by 50; false when the address has no such marker.
bool StepFrtsMarker(const std::string& address, std::string& next) {
  size_t at = address.find("QfrtsZ");
  if (at == std::string::npos) return false;
  size_t digits = at + 6, end = digits;
  while (end < address.size() && end - digits < kMaxFrtsDigits && address[end] >= '0' && address[end] <= '9')
    ++end;
  // A marker with no digit after it is left alone, and the caller goes on to the page counts.
  if (end == digits) return false;
  long value = std::strtol(address.substr(digits, end - digits).c_str(), nullptr, 10);
  next = address.substr(0, digits) + std::to_string(value + kFrtsStep) + address.substr(end);
  return true;
}

// The page address with its page parameter set to the page after current.
std::string NextByPageParameter(const std::string& address, int current) {
  const PageParameterStyle* style = nullptr;
  for (const PageParameterStyle& row : kPageParameterStyles)
    if (address.find(std::string(row.prefix) + "_pgn" + row.sign) != std::string::npos) {
      style = &row;
      break;
    }
  // With no style in the address yet, the one whose prefix occurs most is used, ties going to the
  // earlier row and "QQ" when none occurs: "x?a=1&b=2" gets "&".
  if (!style) {
    style = &kPageParameterStyles[0];
    int most = 0;
    for (const PageParameterStyle& row : kPageParameterStyles) {
      int count = CountOf(address, row.prefix);
      if (count > most) {
        most = count;
        style = &row;
      }
    }
  }
  std::string now = std::string("_pgn") + style->sign + std::to_string(current);
  std::string then = std::string("_pgn") + style->sign + std::to_string(current + 1);
  std::string next = address;
  size_t at = next.find(now);
  // Not a longer number that starts with the current one ("_pgn=2" in "_pgn=20").
  while (at != std::string::npos && at + now.size() < next.size() && next[at + now.size()] >= '0' &&
         next[at + now.size()] <= '9')
    at = next.find(now, at + 1);
  // Trace: "s?q=x&_pgn=2" with current 2 becomes "s?q=x&_pgn=3"; when the address lacks the
  // parameter, prefix and parameter are appended at the end.
  if (at != std::string::npos) return next.replace(at, now.size(), then);
  return next + style->prefix + then;
}
}  // namespace

int ReadPageNumber(std::string text) {
  // Thousands separators go first, so "1,234" reads as 1234; no digit gives -1, which callers
  // clamp to 0.
  RemoveAll(text, ",");
  return ReadDigits(text);
}

std::string LastLocationHeader(const std::string& page) {
  // The last Location header in the page wins; its value runs to the next '\r' or to the page's
  // end.
  size_t at = page.rfind("Location: ");
  if (at == std::string::npos) return "";
  at += 10;
  size_t stop = page.find('\r', at);
  return page.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
}

std::string MakeAbsoluteLink(const std::string& link, const std::string& base) {
  std::string address = link;
  ReplaceAll(address, "&amp;", "&");
  TrimPageText(address);
  if (address.empty()) return "";
  std::string lower = ToLower(address);
  // Absolute http and https links are returned unchanged; the scheme check ignores case.
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return address;
  size_t colon = address.find(':');
  size_t slash = address.find('/');
  // javascript:, file: and the like are never followed.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return "";
  if (address.rfind("//", 0) == 0) return "https:" + address;
  char host[kMaxHostLength + 1];
  GetUrlHost(base.c_str(), host, kMaxHostLength, 1);
  if (!host[0]) return "";
  std::string lowerHost = ToLower(host);
  // The base host must carry its own http or https scheme, since the result is host plus path;
  // anything else yields no link.
  if (lowerHost.rfind("http://", 0) != 0 && lowerHost.rfind("https://", 0) != 0) return "";
  // Relative paths are rooted at the host: "a/b" joins as "/a/b", not relative to the base's
  // directory.
  if (address[0] != '/') address.insert(0, "/");
  return host + address;
}

int CListPageParser::ParseNextPageLink(const std::string& page, const std::string& pageAddress,
                                       std::string& next, int* currentPage, int* totalPages) {
  *currentPage = 0;
  *totalPages = 0;
  next.clear();
  std::string location = LastLocationHeader(page);
  // A Location header overrides the requested address as the base, so relative next links follow
  // the redirect.
  const std::string& base = location.empty() ? pageAddress : location;

  // 1. The pager block with "Page n of m" and a next link.
  std::string paging = ElementText(page, "id=\"paging", "</div>");
  std::string cell = paging.empty() ? "" : ElementText(paging, "<td>", "</td>");
  if (!cell.empty()) {
    *currentPage = ReadPageNumber(TextBetween(cell, "Page", "</b>"));
    *totalPages = ReadPageNumber(TextBetween(cell, "of", "</td>"));
    if (*currentPage < 0) *currentPage = 0;
    if (*totalPages < 0) *totalPages = 0;
    // On the last page, or with unreadable counts (both 0), this layout answers 0; a missing next
    // element instead falls through to the other layouts with the counts reset.
    if (*currentPage < *totalPages) {
      std::string nextElement = ElementText(page, "class=\"next", "</span>");
      if (!nextElement.empty()) {
        next = MakeAbsoluteLink(HrefValue(nextElement), base);
        return next.empty() ? 0 : 1;
      }
    } else {
      return 0;
    }
  }

  // 2. "pgn-td-l" with "Page n of m" and the "pgn-n" link.
  *currentPage = 0;
  *totalPages = 0;
  std::string left = ElementText(page, "class=\"pgn-td-l", "</td>");
  if (!left.empty()) {
    size_t word = left.find("<span>Page</span>");
    // The count is spelled either "<span>Page <b>n</b> of m</span>" or "<span>Page</span>" with n
    // in a later span; 17 is the length of that word's span.
    if (word == std::string::npos) {
      std::string span = ElementText(left, "<span>", "</span>");
      *currentPage = ReadPageNumber(TextBetween(span, "<b>", "</b>"));
      *totalPages = ReadPageNumber(TextBetween(span, "of", "</span>"));
    } else {
      std::string rest = left.substr(word + 17);
      size_t open = rest.find("<span>");
      std::string tail = open == std::string::npos ? "" : rest.substr(open);
      *currentPage = ReadPageNumber(TextBetween(tail, "<span>", "<span>"));
      *totalPages = ReadPageNumber(TextBetween(tail, "of", "</span>"));
    }
    if (*currentPage < 0) *currentPage = 0;
    if (*totalPages < 0) *totalPages = 0;
    std::string center = ElementText(page, "class=\"pgn-td-c", "</td>");
    std::string link = ElementText(center, "class=\"pgn-n\"", "</span>");
    if (!link.empty()) next = MakeAbsoluteLink(HrefValue(link), base);
    // This layout answers 1 once its counts are read, even when no pgn-n link is found and next
    // stays empty.
    return 1;
  }

  // 3. The "class=\"page\"" line, then the next link or an address built
  // from the page address.
  std::string line = ElementText(page, "class=\"page\"", "</div>");
  if (line.empty()) return 0;
  // Tags and spaces are stripped so "Page <b>2</b> of <b>10</b>" reads "Page2of10" and both
  // numbers sit directly between the words.
  for (const char* tag : {"<span>", "</span>", "<b>", "</b>", " ", "<i>", "</i>"}) RemoveAll(line, tag);
  *currentPage = ReadPageNumber(TextBetween(line, "Page", "of"));
  *totalPages = ReadPageNumber(TextBetween(line, "of", "</div>"));
  if (*currentPage < 0) *currentPage = 0;
  if (*totalPages < 0) *totalPages = 0;
  std::string nextLink = ElementText(page, "title=\"Next page of results", "</a>");
  if (!nextLink.empty()) {
    next = MakeAbsoluteLink(HrefValue(nextLink), base);
    return 1;
  }
  // The frts marker in the page address is tried before the counts; it succeeds whenever digits
  // follow it, whatever the counts say.
  if (StepFrtsMarker(pageAddress, next)) return 1;
  // Without a current page, or on the last one, no address is built.
  if (*currentPage == 0 || *currentPage >= *totalPages) return 0;
  next = NextByPageParameter(pageAddress, *currentPage);
  return 1;
}
