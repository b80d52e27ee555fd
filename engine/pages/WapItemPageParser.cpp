/*
 * Reads an auction's mobile item page into a CParsedItem using text searches alone. The end time
 * comes from the page title through ConvertWapDate, which rewrites the title's date into the dash
 * form that ParseEbayDate reads. With the full flag, labelled table cells found by CellAfter give
 * prices, counts, seller and bidder details. The third picture and the bid and Buy It Now links
 * set the remaining fields. ProcessWapItemPage runs the parser and then the shared refresh
 * bookkeeping.
 */
#include "engine/pages/WapItemPageParser.h"

#include "site/EbayHosts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/pages/EbayDate.h"
#include "engine/pages/HtmlText.h"
#include "engine/pages/ItemFieldReaders.h"
#include "engine/pages/ItemPageParser.h"
#include "engine/pages/ItemPageText.h"
#include "engine/pages/PageTextTools.h"
#include "base/Money.h"

namespace {
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Each search for the next picture starts this far after the previous one.
constexpr size_t kPictureStep = 10;
// The picture taken is this one in page order, counting from 1.
constexpr int kPictureIndex = 3;

bool IsNumber(const std::string& token) {
  // Four digits at most, so a four-digit year passes and longer digit runs count as words.
  if (token.empty() || token.size() > 4) return false;
  for (char c : token)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : text) {
    // Separators are dropped, and runs of them make no empty tokens, so "Dec 6, 2026 5:39:19 PM"
    // gives Dec, 6, 2026, 5:39:19 and PM.
    if (c == ' ' || c == '-' || c == ',' || c == '/' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// The first text of the table cell that follows label; false without one.
bool CellAfter(const std::string& page, const char* label, std::string& out) {
  size_t at = page.find(label);
  if (at == std::string::npos) return false;
  std::string cell;
  // The cell is the first "<td" after the label, wherever the label itself stands.
  if (!ElementFrom(page, "<td", "</td>", cell, at + std::strlen(label))) return false;
  out = FirstTextOf(cell);
  TrimPageText(out);
  return true;
}

// "name (123)": the name right-trimmed and the number in parentheses
// (-1 when there is none).
void SplitNameAndScore(const std::string& text, std::string& name, int* score) {
  size_t open = text.find('(');
  name = text.substr(0, open);
  size_t last = name.find_last_not_of(' ');
  name.resize(last == std::string::npos ? 0 : last + 1);
  *score = -1;
  if (open == std::string::npos) return;
  size_t close = text.find(')', open);
  if (close != std::string::npos) *score = ReadDigits(text.substr(open + 1, close - open - 1));
}

int ReadWapEndTime(const std::string& page, CParsedItem& item) {
  std::string text, date;
  int dayFirst = 0;
  CTime time;
  // The date sits in the title between "(item <number> " and ")</title>". On any failure EndTime
  // keeps its earlier value.
  if (!TextBetween(page, std::string("(item ") + item.ItemNumber + " ", ")</title>", text) ||
      !ConvertWapDate(text, date, &dayFirst) || ParseEbayDate(&time, date.c_str(), dayFirst) != 0)
    return kDateNotRead;
  item.EndTime = time;
  return 0;
}

void ReadWapTitle(const std::string& page, CParsedItem& item) {
  std::string element;
  if (!ElementFrom(page, "<title>", "</title>", element)) return;
  std::string title = FirstTextOf(element);
  size_t cut = title.find(" (item ");
  if (cut != std::string::npos) title.resize(cut);
  CleanItemTitle(title);
  if (!title.empty()) item.Title = title;
}

bool ReadWapPrices(const std::string& page, CParsedItem& item) {
  std::string text;
  int cents = 0, currency = 0;
  bool current = false;
  // The labels are tried in order, and the first one with a readable amount wins.
  for (const char* label : {"Current bid:", "Winning Bid:", "Last Bid:"}) {
    if (!CellAfter(page, label, text) || !ReadMoneyText(text, &cents, &currency)) continue;
    item.CurrentPrice = cents;
    item.Currency = currency;
    current = true;
    break;
  }
  bool buyItNow = CellAfter(page, "Buy it now", text) && ReadMoneyText(text, &cents, &currency);
  if (buyItNow) {
    item.BuyItNowPrice = cents;
    // An amount means nothing without its currency.
    if (!current) item.Currency = currency;
  }
  return current || buyItNow;
}

void ReadWapRows(const std::string& page, CParsedItem& item) {
  std::string text, name;
  int score = -1;
  if (CellAfter(page, "Bid count:", text)) StoreBidCount(item, ReadDigits(text));
  if (CellAfter(page, "Quantity:", text)) ReadQuantityText(text, page, item);
  if (CellAfter(page, "Seller:", text)) {
    SplitNameAndScore(text, name, &score);
    if (!name.empty()) item.Seller = name;
    if (score >= 0) item.SellerFeedback = score;
  }
  if (CellAfter(page, "Feedback:", text)) {
    // Only the text before '%' is read. A result of 0 or less leaves SellerPositive as it was.
    int hundredths = AmountToCents(ParseLeadingNumber(text.substr(0, text.find('%')).c_str()));
    if (hundredths > 0) item.SellerPositive = hundredths;
  }
  if (CellAfter(page, "High bidder:", text)) {
    SplitNameAndScore(text, name, &score);
    // A dash means no high bidder and clears any stored one, while the feedback score is kept only
    // when present.
    item.HighBidder = name == "-" ? std::string() : name;
    if (score >= 0) item.HighBidderFeedback = score;
  }
  if (CellAfter(page, "Location:", text) && !text.empty()) item.Location = text;
  if (CellAfter(page, "Ships to:", text) && !text.empty()) item.ShipsTo = text;
  if (CellAfter(page, "Payment", text) && Contains(text, "PayPal")) item.PayPalAccepted = 1;
}

// The page's third picture, its relative address completed with the
// mobile site's.
void ReadWapPicture(const std::string& page, CParsedItem& item) {
  size_t at = page.find("<img");
  // Each later search starts kPictureStep past the previous match, beyond its "<img". A page with
  // fewer pictures leaves PictureUrl untouched.
  for (int i = 1; i < kPictureIndex && at != std::string::npos; ++i)
    at = page.find("<img", at + kPictureStep);
  if (at == std::string::npos) return;
  size_t close = page.find('>', at);
  std::string tag = page.substr(at, close == std::string::npos ? std::string::npos : close - at);
  std::string url;
  if (!TextBetween(tag, "src=\"", "\"", url) || url.empty()) return;
  ReplaceAll(url, "&amp;", "&");
  std::string lower = ToLower(url);
  if (lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0) {
    item.PictureUrl = url;
  } else if (url.compare(0, 2, "//") == 0) {
    item.PictureUrl = "http:" + url;
  } else {
    // url is known to be non-empty here, so url[0] is a real character. A slash is added only when
    // the path lacks one.
    item.PictureUrl = MobileSiteAddress() + (url[0] == '/' ? "" : "/") + url;
  }
}
}  // namespace

bool ConvertWapDate(const std::string& text, std::string& out, int* dayFirst) {
  std::vector<std::string> tokens = Tokens(text);
  size_t timeAt = 0;
  while (timeAt < tokens.size() && tokens[timeAt].find(':') == std::string::npos) ++timeAt;
  if (timeAt < 3 || timeAt == tokens.size()) return false;

  const std::string* date = &tokens[timeAt - 3];
  int month = 0, day = 0, year = 0, first = 0;
  // There are three date shapes: month name first, day first (the only one that sets dayFirst), or
  // all numbers read as month, day, year.
  if (!IsNumber(date[0]) && IsNumber(date[1]) && IsNumber(date[2])) {
    month = MonthFromName(date[0].c_str());
    day = std::atoi(date[1].c_str());
    year = std::atoi(date[2].c_str());
  } else if (IsNumber(date[0]) && !IsNumber(date[1]) && IsNumber(date[2])) {
    day = std::atoi(date[0].c_str());
    month = MonthFromName(date[1].c_str());
    year = std::atoi(date[2].c_str());
    first = 1;
  } else if (IsNumber(date[0]) && IsNumber(date[1]) && IsNumber(date[2])) {
    month = std::atoi(date[0].c_str());
    day = std::atoi(date[1].c_str());
    year = std::atoi(date[2].c_str());
  } else {
    return false;
  }
  // 2026 becomes 26, and 26 stays 26.
  year %= 100;
  static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) return false;
  // The table allows February 29, and this refuses it when the two-digit year is not divisible by
  // four.
  if (month == 2 && day == 29 && year % 4 != 0) return false;

  int hour = -1, minute = -1, second = 0;
  char extra = 0;
  // The trailing %c catches extra characters, so "5:39:19x" gives 4 fields and fails. "5:39" gives
  // 2 fields with the seconds left at 0.
  int fields = std::sscanf(tokens[timeAt].c_str(), "%d:%d:%d%c", &hour, &minute, &second, &extra);
  if (fields < 2 || fields > 3 || hour < 0 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  std::string half = timeAt + 1 < tokens.size() ? ToLower(tokens[timeAt + 1]) : std::string();
  if (half == "am" || half == "pm") {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
    hour %= 12;
    if (half == "pm") hour += 12;
  } else if (hour > 23) {
    return false;
  }

  char buffer[64];
  if (first)
    std::snprintf(buffer, sizeof buffer, "%02d-%s-%02d %02d:%02d:%02d", day, kMonthNames[month - 1], year,
                  hour, minute, second);
  else
    std::snprintf(buffer, sizeof buffer, "%s-%02d-%02d %02d:%02d:%02d", kMonthNames[month - 1], day, year,
                  hour, minute, second);
  out = buffer;
  // dayFirst is written only on success.
  if (dayFirst) *dayFirst = first;
  return true;
}

int ParseWapItemPage(const std::string& page, CParsedItem& item, int full) {
  int endTime = ReadWapEndTime(page, item);
  // With the full flag the end time's result is dropped, and the result then depends on the prices
  // alone.
  if (!full) return endTime;
  ReadWapTitle(page, item);
  // The bid form flag is set or cleared on every read, but the Buy It Now flag is only ever set
  // here.
  if (Contains(page, "/Member/Bid.aspx"))
    item.ActionFlags |= kActionBidForm;
  else
    item.ActionFlags &= ~kActionBidForm;
  if (Contains(page, "/Member/BIN.aspx")) item.ActionFlags |= kActionBuyItNow;
  // The title and flags are already written when 205 returns, and the rows and picture are not
  // read.
  if (!ReadWapPrices(page, item)) return 205;
  ReadWapRows(page, item);
  ReadWapPicture(page, item);
  return 0;
}

int ProcessWapItemPage(std::string& page, CParsedItem& item, int bookkeeping) {
  // The state is taken before parsing and handed to FinishItemRefresh with the parse code.
  int state = item.State;
  RemoveAll(page, "\r\n2000\r\n");
  int code = ParseWapItemPage(page, item, bookkeeping);
  // 219 is returned only when parsing failed and the page holds the ended-early notice. It returns
  // before any bookkeeping.
  if (code != 0 &&
      Contains(page, "The seller ended this listing early because the item is no longer available for sale"))
    return 219;
  if (!bookkeeping) return code;
  return FinishItemRefresh(item, code, state);
}
