/*
 * Cuts text out of pages by marker search. ExtractBetween copies what lies between two markers.
 * The Extract*Element functions read the element around a marker, counting nested openings of its
 * tag name so that the matching end tag closes it. FindOfKind skips matches whose element is of
 * another kind. The overloads that take a CPageScan let a reader reuse one scan across repeated
 * calls. ExtractElementBefore and ExtractRowElement bound their work by reading only the stretch
 * up to a limit. The remaining helpers pull item numbers and leading numbers from text and drop
 * control bytes and blanks.
 */
#include "engine/pages/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/ItemNumber.h"
#include "engine/pages/PageScan.h"

namespace {
constexpr size_t npos = std::string::npos;
// No opening tag of a real page runs longer than this before its marker.
constexpr size_t kLongestTag = 4096;

// Out-pointers are optional throughout; a null one is simply not written.
void StoreIf(int* target, int value) {
  if (target) *target = value;
}

int Pos(size_t p) {
  return p == npos ? -1 : static_cast<int>(p);
}

// A negative start offset is read as the page start.
size_t Offset(int startOffset) {
  return startOffset < 0 ? 0 : static_cast<size_t>(startOffset);
}

void CopyCut(char* out, int size, const std::string& page, size_t from, size_t count) {
  if (size <= 0) return;
  // At most size - 1 bytes are copied, leaving room for the terminator: with count 10 and size 4,
  // 3 bytes are copied.
  size_t n = count < static_cast<size_t>(size - 1) ? count : static_cast<size_t>(size - 1);
  std::memcpy(out, page.data() + from, n);
  out[n] = '\0';
}

// One try of ExtractBetween at a known start marker position.
int BetweenAt(CPageScan& scan, char* out, size_t startPos, const char* startMarker, const char* endMarker,
              int size, int* endPos) {
  const std::string& page = scan.Page();
  size_t begin = startPos + std::strlen(startMarker);
  size_t end = scan.Find(endMarker, begin);
  // *endPos is stored before the length check, so a caller sees where the end marker lies even
  // when the text is refused for size.
  StoreIf(endPos, Pos(end));
  if (end == npos) return kHtmlNotFound;
  if (end - begin > static_cast<size_t>(size < 0 ? 0 : size)) return kHtmlNotFound;
  CopyCut(out, size, page, begin, end - begin);
  return 0;
}

// Where the element around a marker found at `found` opens.
size_t ElementOpen(CPageScan& scan, const char* marker, size_t found) {
  return marker[0] == '<' ? found : scan.TagOpenBefore(found);
}

// The opening tag's name as the readers take it: from the '<' up to the
// first blank, at most 255 bytes.
std::string TagNameAt(const std::string& page, size_t open) {
  // For "<div class=x>", the name is "<div", kept with its '<' so it can be searched for directly
  // as a nested opening.
  size_t nameEnd = FindBefore(page, " ", open, open + 255);
  if (nameEnd == npos) nameEnd = std::min(page.size(), open + 255);
  return page.substr(open, nameEnd - open);
}

int ReadElement(CPageScan& scan, std::string& out, const char* marker, const char* endTag, int* endPos,
                int startOffset, int includeTags, int* markerPos, bool matchName) {
  const std::string& page = scan.Page();
  out.clear();
  size_t found = scan.Find(marker, Offset(startOffset));
  if (found == npos) return kHtmlNotFound;
  StoreIf(markerPos, static_cast<int>(found));

  size_t open = ElementOpen(scan, marker, found);
  std::string tagName = TagNameAt(page, open);
  if (tagName.empty()) return kHtmlNotFound;

  size_t endTagLen = std::strlen(endTag);
  if (matchName) {
    // For endTag "</span>" (7 bytes), compare is 4 and endName is "span>", so the first 4 bytes,
    // "span", are checked against tagName after its '<'.
    size_t compare = endTagLen >= 3 ? endTagLen - 3 : 0;
    const char* endName = endTagLen >= 2 ? endTag + 2 : endTag + endTagLen;
    if (tagName.compare(1, compare, endName, compare) != 0) {
      StoreIf(endPos, static_cast<int>(open));
      return kHtmlNotFound;
    }
  }

  // Nested openings of the same tag are counted only inside the element,
  // so an element costs its own length, not the rest of the page.
  size_t contentBegin = open + std::strlen(marker);
  size_t close = scan.Find(endTag, contentBegin);
  if (close == npos) return kHtmlNotFound;
  // Each nested opening found before the current close pushes close to the next end tag. In "<div
  // a><div>x</div>y</div>", the inner "<div" moves close from the first "</div>" to the second,
  // and no further opening lies before it.
  size_t nested = FindBefore(page, tagName, contentBegin, close);
  while (nested != npos) {
    close = scan.Find(endTag, close + endTagLen);
    if (close == npos) return kHtmlNotFound;
    nested = FindBefore(page, tagName, nested + tagName.size(), close);
  }

  if (includeTags) {
    out = page.substr(open, close + endTagLen - open);
    StoreIf(endPos, static_cast<int>(close + endTagLen));
  } else {
    out = page.substr(contentBegin, close - contentBegin);
    StoreIf(endPos, static_cast<int>(close));
  }
  return 0;
}

// The '<' that opens the element around a marker found at `found`, looked
// for no further back than a tag's length; the marker itself when it is a
// tag or no '<' is that near.
size_t NearOpen(const std::string& page, const char* marker, size_t found) {
  // The search back is capped at kLongestTag bytes, so a marker far from any '<' costs at most
  // that much.
  const size_t floor = found > kLongestTag ? found - kLongestTag : 0;
  size_t open = found;
  while (open > floor && page[open] != '<') --open;
  return marker[0] == '<' || page[open] != '<' ? found : open;
}

int FindOfKind(CPageScan& scan, std::string& out, const char* marker, const char* endTag, int* endPos,
               int startOffset, int includeTags, int* markerPos, bool matchName) {
  const std::string& page = scan.Page();
  std::string kind;
  // The kind is the end tag without '/' and '>', so "</div>" gives "<div".
  for (const char* p = endTag; *p; ++p)
    if (*p != '/' && *p != '>') kind += *p;
  size_t from = Offset(startOffset);
  size_t markerLen = std::strlen(marker);
  for (;;) {
    size_t found = scan.Find(marker, from);
    if (found == npos) break;
    // The next search starts past this match, or one byte on for an empty marker, so the loop
    // always advances.
    from = found + (markerLen ? markerLen : 1);
    // An element whose text does not begin with the kind is passed over
    // without being read: elements around a repeated marker overlap, and
    // reading each would cost the page's length every time.
    size_t start =
        includeTags ? ElementOpen(scan, marker, found) : ElementOpen(scan, marker, found) + markerLen;
    if (page.compare(std::min(start, page.size()), kind.size(), kind) != 0) continue;
    int result = ReadElement(scan, out, marker, endTag, endPos, static_cast<int>(found), includeTags,
                             markerPos, matchName);
    // A read element that does not begin with the kind is rejected, and the loop goes on to the
    // next occurrence.
    if (result == 0 && out.compare(0, kind.size(), kind) == 0) return 0;
  }
  out.clear();
  return kHtmlNotFound;
}

char LowerByte(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
}  // namespace

int ExtractBetween(const std::string& page, char* out, const char* startMarker, const char* endMarker,
                   int size, int* endPos, int startOffset) {
  if (size > 0) out[0] = '\0';
  size_t start = page.find(startMarker, Offset(startOffset));
  if (start == npos) return kHtmlNotFound;
  // The scan is built only once the start marker has been found by a plain search.
  CPageScan scan(page);
  return BetweenAt(scan, out, start, startMarker, endMarker, size, endPos);
}

int ExtractBetween(CPageScan& scan, char* out, const char* startMarker, const char* endMarker, int size,
                   int* endPos, int startOffset) {
  if (size > 0) out[0] = '\0';
  size_t start = scan.Find(startMarker, Offset(startOffset));
  if (start == npos) return kHtmlNotFound;
  return BetweenAt(scan, out, start, startMarker, endMarker, size, endPos);
}

int ExtractBetweenFitting(const std::string& page, char* out, const char* startMarker, const char* endMarker,
                          int size, int* endPos, int startOffset) {
  if (size > 0) out[0] = '\0';
  size_t markerLen = std::strlen(startMarker);
  CPageScan scan(page);
  size_t start = scan.Find(startMarker, Offset(startOffset));
  while (start != npos) {
    if (BetweenAt(scan, out, start, startMarker, endMarker, size, endPos) == 0) return 0;
    // The marker is searched again after this occurrence, one byte on for an empty marker, until
    // some text fits or none remains.
    start = scan.Find(startMarker, start + (markerLen ? markerLen : 1));
  }
  if (size > 0) out[0] = '\0';
  return kHtmlNotFound;
}

int ExtractBetweenFrom(const std::string& page, std::string& out, const char* startMarker,
                       const char* endMarker, int* endPos, int startOffset, int /*unused*/, int backStep) {
  out.clear();
  size_t start = page.find(startMarker, Offset(startOffset));
  if (start == npos) return kHtmlNotFound;
  size_t markerLen = std::strlen(startMarker);
  size_t end = page.find(endMarker, start + markerLen);
  StoreIf(endPos, Pos(end));
  if (end == npos) return kHtmlNotFound;
  size_t begin = start + markerLen;
  if (backStep != 0) {
    long long b = backStep, len = static_cast<long long>(markerLen), p = static_cast<long long>(start);
    // With L = 4, p = 100 and b = 10: 10 + 8 < 104 and 100 - 4 - 10 = 86 is not negative, so the
    // text starts at 86.
    if (b + 2 * len < p + len && p - len - b >= 0) begin = static_cast<size_t>(p - len - b);
  }
  // When the begin point lies past the end marker, the text is empty instead of running backwards.
  out = page.substr(begin, end > begin ? end - begin : 0);
  return 0;
}

int ExtractElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                   int* endPos, int startOffset, int includeTags, int* markerPos) {
  CPageScan scan(page);
  return ReadElement(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, false);
}

int ExtractElement(CPageScan& scan, std::string& out, const char* marker, const char* endTag, int* endPos,
                   int startOffset, int includeTags, int* markerPos) {
  return ReadElement(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, false);
}

int ExtractMatchingElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                           int* endPos, int startOffset, int includeTags, int* markerPos) {
  CPageScan scan(page);
  return ReadElement(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, true);
}

int ExtractMatchingElement(CPageScan& scan, std::string& out, const char* marker, const char* endTag,
                           int* endPos, int startOffset, int includeTags, int* markerPos) {
  return ReadElement(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, true);
}

int ExtractElementBefore(const std::string& page, std::string& out, const char* marker, const char* endTag,
                         int* endPos, int startOffset, int includeTags, size_t limit, int* markerPos) {
  out.clear();
  const size_t from = Offset(startOffset);
  // A limit at or past the page end (npos included) means no limit, and the whole page is read.
  if (limit >= page.size())
    return ExtractElement(page, out, marker, endTag, endPos, startOffset, includeTags, markerPos);
  const size_t found = FindBefore(page, marker, from, limit);
  if (found == npos) return kHtmlNotFound;
  const size_t open = NearOpen(page, marker, found);
  // The element is read from a copy that ends at limit, so an end tag at or beyond limit is not
  // found; positions inside the copy are then shifted back by open.
  const std::string piece = page.substr(open, limit - open);
  int end = 0, at = 0;
  const int result =
      ExtractElement(piece, out, marker, endTag, &end, static_cast<int>(found - open), includeTags, &at);
  if (result != 0) return result;
  StoreIf(endPos, static_cast<int>(open) + end);
  StoreIf(markerPos, static_cast<int>(open) + at);
  return 0;
}

int ExtractRowElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                      int* endPos, int startOffset, int* markerPos) {
  out.clear();
  const size_t found = page.find(marker, Offset(startOffset));
  if (found == npos) return kHtmlNotFound;
  // The next occurrence of the marker bounds this row; for the last row it is npos, which lifts
  // the limit below.
  const size_t next = page.find(marker, found + 1);
  int at = 0;
  if (ExtractElementBefore(page, out, marker, endTag, endPos, static_cast<int>(found), 1, next, &at) == 0) {
    StoreIf(markerPos, at);
    return 0;
  }
  if (next == npos) return kHtmlNotFound;
  // No end before the next row: this row ends where that one begins.
  const size_t open = NearOpen(page, marker, found);
  size_t stop = next;
  while (stop > found && page[stop] != '<') --stop;
  if (stop <= found) stop = next;
  out = page.substr(open, stop - open);
  StoreIf(endPos, static_cast<int>(stop));
  StoreIf(markerPos, static_cast<int>(found));
  return 0;
}

int FindMatchingElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                        int* endPos, int startOffset, int includeTags, int* markerPos) {
  CPageScan scan(page);
  return FindOfKind(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, true);
}

int FindElement(const std::string& page, std::string& out, const char* marker, const char* endTag,
                int* endPos, int startOffset, int includeTags, int* markerPos) {
  CPageScan scan(page);
  return FindOfKind(scan, out, marker, endTag, endPos, startOffset, includeTags, markerPos, false);
}

int ExtractTagAround(const std::string& page, std::string& out, const char* marker) {
  out.clear();
  size_t found = page.find(marker);
  if (found == npos) return kHtmlNotFound;
  // For a marker that begins with '<', rfind finds the marker itself, so the tag starts there.
  size_t open = page.rfind('<', found);
  size_t close = page.find('>', found);
  if (open == npos || close == npos) return kHtmlNotFound;
  out = page.substr(open, close - open);
  return 0;
}

int FirstTextNode(const std::string& markup, std::string& out) {
  out.clear();
  int opens = 0, closes = 0;
  size_t begin = npos;
  for (size_t i = 0; i < markup.size(); ++i) {
    char c = markup[i];
    if (c == '<')
      ++opens;
    else if (c == '>')
      ++closes;
    if (begin == npos) {
      // A text starts only after every '<' seen so far is closed. For "<b>Hi</b>", the '>' at
      // index 2 balances the count and 'H' follows, so begin is 3 and out becomes "Hi".
      if (opens == closes && opens != 0 && i + 1 < markup.size() && markup[i + 1] != '<') begin = i + 1;
    } else if (c == '<') {
      out = markup.substr(begin, i - begin);
      break;
    }
  }
  return static_cast<int>(out.size());
}

int NormalizeEbayUrl(const char* url, char* out, int size) {
  if (size > 0) out[0] = '\0';
  std::string text = url ? url : "";
  // The text is upper-cased because the ExtractBetween tries below are case-sensitive and their
  // markers are written in capitals.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (text.find("/SCH/") != npos && text.find("/ITM/") == npos) return kHtmlNotFound;

  // The keys are tried in order, and the first whose digits form an item number wins; the "-/"
  // forms are tried after them.
  for (const char* key : {"QITEMZ", "&ITEM=", "?ITEM="})
    if (DigitsAfterKey(text.c_str(), out, size, key) == 0) return 0;
  for (const char* end : {"?CMD=", "?"})
    if (ExtractBetween(text, out, "-/", end, size, nullptr, 0) == 0 && IsItemNumber(out)) return 0;
  if (DigitsAfterKey(text.c_str(), out, size, "-/") == 0) return 0;
  if (ExtractBetween(text, out, "ITM/", "?", size, nullptr, 0) == 0 && IsItemNumber(out)) return 0;
  if (size > 0) out[0] = '\0';
  return kHtmlNotFound;
}

int DigitsAfterKey(const char* text, char* out, int size, const char* key, int* pos) {
  if (size > 0) out[0] = '\0';
  // Searched in place, letter case ignored: a lower-cased copy of the text
  // would cost its whole length on every call.
  const size_t keyLen = std::min<size_t>(std::strlen(key), 63);
  const char* at = text;
  if (pos && *pos > 0) {
    // The start may not lie beyond the text's end.
    for (int n = 0; n < *pos && *at; ++n) ++at;
    // A start beyond the text's end fails here, before any search is made.
    if (at - text < *pos) return kHtmlNotFound;
  }
  const char* found = nullptr;
  for (; *at; ++at) {
    size_t n = 0;
    while (n < keyLen && at[n] && LowerByte(at[n]) == LowerByte(key[n])) ++n;
    if (n == keyLen) {
      found = at;
      break;
    }
  }
  if (!found) return kHtmlNotFound;
  const char* digits = found + keyLen;
  // *pos is written as soon as the key is found, even when the digits after it are then rejected.
  StoreIf(pos, static_cast<int>(digits - text));
  int n = 0;
  while (n < size - 1 && std::isdigit(static_cast<unsigned char>(*digits))) out[n++] = *digits++;
  if (size > 0) out[n] = '\0';
  return size > 0 && IsItemNumber(out) ? 0 : kHtmlNotFound;
}

double ParseLeadingNumber(const char* text) {
  auto numeric = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+';
  };
  const char* p = text;
  while (*p && !numeric(*p)) ++p;
  char run[64];
  int n = 0;
  while (*p && numeric(*p) && n < 63) run[n++] = *p++;
  run[n] = '\0';
  // A run holding only signs or dots, such as "-", gives 0 through strtod.
  return n ? std::strtod(run, nullptr) : 0.0;
}

char* CleanTextBuffer(char* buffer) {
  unsigned char* write = reinterpret_cast<unsigned char*>(buffer);
  for (const unsigned char* read = write; *read; ++read) {
    unsigned char c = *read;
    // The two-byte UTF-8 no-break space, C2 A0, becomes two blanks.
    if (c == 0xA0 || c == 0xC2)
      *write++ = ' ';
    else if (c >= 1 && c <= 30)
      continue;
    else
      *write++ = c;
  }
  *write = '\0';
  return buffer;
}

std::string& CleanPageText(std::string& page) {
  if (page.empty()) return page;
  // A page may hold zero bytes; the buffer rule stops at the first one, as
  // the page readers always have.
  page.resize(std::strlen(CleanTextBuffer(page.data())));
  return page;
}

void TrimPageText(std::string& text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r' && c != '\t') kept += c;
  // Only blanks are trimmed, after line ends and tabs are removed: "\t a \n" becomes " a ", then
  // "a".
  size_t first = kept.find_first_not_of(' ');
  if (first == npos) {
    text.clear();
    return;
  }
  size_t last = kept.find_last_not_of(' ');
  text = kept.substr(first, last - first + 1);
}
