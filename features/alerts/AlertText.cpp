/*
 * Builds the three texts of an alert (short, HTML, plain) from an AlertFacts copy. Small helpers
 * format printf-style into a std::string, cut a part to a size, and render price and count
 * changes. BuildAlertTexts picks a layout by kind: kinds 1 and 2 show a price part, and kind 2
 * adds the lost reason. A further group of kinds shows a price or count change, and kinds 6, 7, 8
 * and 12 show a minutes-to-end line. Only the HTML form gets the escaped item number, title and
 * link.
 */
#include "features/alerts/AlertText.h"

#include <cstdio>
#include <cstdarg>

#include "auctions/ItemState.h"

namespace {
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// The first call measures with a null buffer on a copy of the argument list, since that call
// consumes the list. The second call formats into a string one byte longer for the terminator,
// which is then trimmed. A length of zero or below yields "".
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

// Bounded to 256 characters, as every part of the line.
std::string Cut(std::string text, size_t size) {
  // Keeps at most size - 1 characters, as a C buffer of size bytes would hold: 256 allows up to
  // 255.
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

std::string PricePart(const AlertFacts& f) {
  // Prices are in cents. CurrentPrice 1600 and PreviousPrice 1250 with "$" give "( $12.50 ->
  // $16.00 ) ". A previous price of 0, or one equal to the current price, shows only "( $16.00 )
  // ".
  const double current = f.CurrentPrice / 100.0;
  if (f.PreviousPrice == 0 || f.PreviousPrice == f.CurrentPrice)
    return Cut(Format("( %s%.2f ) ", f.Symbol.c_str(), current), 256);
  return Cut(
      Format("( %s%.2f -> %s%.2f ) ", f.Symbol.c_str(), f.PreviousPrice / 100.0, f.Symbol.c_str(), current),
      256);
}

// A won or lost verdict that no page read after the end gave says so.
void AddUnreadNote(const AlertFacts& f, AlertTexts& out) {
  if (!f.OutcomeNotRead) return;
  // Each form gets the note with its own separator: none, a line break, or a blank.
  out.Short += std::string("(") + kUnreadOutcomeNote + ")";
  out.Html += std::string("<br>(") + kUnreadOutcomeNote + ")";
  out.Plain += std::string(" (") + kUnreadOutcomeNote + ")";
}

std::string CountPart(int previous, int current) {
  // Previous 3 and current 5 give "( 3 -> 5) ". Previous 0 or 5 gives "( 5 ) ".
  if (previous != 0 && previous != current) return Format("( %d -> %d) ", previous, current);
  return Format("( %d ) ", current);
}
}  // namespace

// Each of the four characters becomes its entity. Every other byte is copied as it is, so
// multi-byte text passes through untouched.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string AlertItemLink(const std::string& itemNumber) {
  return "http://www.ebay.com/itm/-/" + itemNumber + "?ViewItem=&item=" + itemNumber;
}

namespace {
// "Snipe of $16.00 on 220000000616" or "Buy It Now of $25.00 on ...".
std::string SnipeNamed(const AlertFacts& facts) {
  // SnipeKind 8 is named a Buy It Now and any other value a snipe. SnipeAmount 1600 with "$" gives
  // "... of $16.00 on ...".
  const char* what = facts.SnipeKind == 8 ? "Buy It Now" : "Snipe";
  return Format("%s of %s%.2f on %s", what, facts.Symbol.c_str(), facts.SnipeAmount / 100.0,
                facts.ItemNumber.c_str());
}
}  // namespace

std::string LostAlertReason(const AlertFacts& facts) {
  // A removed listing's reason is given whatever the flags below say. Cut to 89 keeps at most 88
  // characters.
  if (facts.ListingRemoved)
    return Cut(Format("%s not %s: eBay no longer has this listing.", SnipeNamed(facts).c_str(),
                      facts.SnipeKind == 8 ? "made" : "placed"),
               89);
  // Any of these flags means a bid was made or is still pending, so the lost alert gives no
  // reason.
  if (facts.HasPreparedBid || facts.OwnHighBidder || facts.WebSnipePending) return "";
  return Cut("Bid unsuccessful: program/computer was offline, or auction ended early.", 89);
}

std::string GoneListingLine(const AlertFacts& facts, bool sent) {
  if (sent)
    return Cut(Format("%s was sent; eBay no longer has this listing, so how it ended cannot be read.",
                      SnipeNamed(facts).c_str()),
               256);
  return Cut(Format("%s stays set: eBay does not show this listing now; it is tried at its time.",
                    SnipeNamed(facts).c_str()),
             256);
}

bool BuildAlertTexts(int kind, const char* name, int minutes, const AlertFacts& f, AlertTexts& out) {
  // The output is reset first, so an unknown kind returns false with all three texts empty.
  out = AlertTexts();
  const std::string item = f.ItemNumber;
  const std::string title = f.Title;
  // Page-sourced texts go into the HTML form escaped; the plain forms keep them.
  const std::string htmlItem = EscapeHtml(item);
  const std::string htmlTitle = EscapeHtml(title);
  const std::string link = EscapeHtml(AlertItemLink(item));
  // A null name is formatted as an empty string instead of being passed to %s.
  const char* n = name != nullptr ? name : "";
  std::string part;
  switch (kind) {
    case 1:
      part = PricePart(f);
      out.Short = Format("%s %s ", n, part.c_str());
      out.Html = Format("%s %s<br> ( <a href=\"%s\">%s</a> %s) ", n, part.c_str(), link.c_str(),
                        htmlItem.c_str(), htmlTitle.c_str());
      out.Plain = Format("%s %s<br> ( <a href=\"%s\">%s</a> %s) ", n, part.c_str(),
                         AlertItemLink(item).c_str(), item.c_str(), title.c_str());
      AddUnreadNote(f, out);
      return true;
    case 2: {
      part = PricePart(f);
      // Kind 2 ends its short and plain lines with the reason, which may be empty.
      const std::string reason = LostAlertReason(f);
      out.Short = Format("%s %s %s", n, part.c_str(), reason.c_str());
      out.Html = Format("%s %s<br>( <a href=\"%s\">%s</a> %s)<br>%s ", n, part.c_str(), link.c_str(),
                        htmlItem.c_str(), htmlTitle.c_str(), reason.c_str());
      out.Plain = Format("%s %s %s %s %s", n, part.c_str(), item.c_str(), title.c_str(), reason.c_str());
      AddUnreadNote(f, out);
      return true;
    }
    case 3:
    case 4:
    case 5:
    case 10:
    case 13:
    case 9:
    case 14:
    case 15:
      // Kinds 9, 14 and 15 show changes in quantity, sold count and bid count. The other kinds of
      // this group show the price.
      if (kind == 9)
        part = CountPart(f.PreviousQuantity, f.Quantity);
      else if (kind == 14)
        part = CountPart(f.PreviousSoldCount, f.SoldCount);
      else if (kind == 15)
        part = CountPart(f.PreviousBidCount, f.BidCount);
      else
        part = PricePart(f);
      out.Short = Format("%s %s ", n, part.c_str());
      out.Html = Format("%s %s<br>( <a href=\"%s\">%s</a> %s) ", n, part.c_str(), link.c_str(),
                        htmlItem.c_str(), htmlTitle.c_str());
      out.Plain = Format("%s %s %s %s", n, part.c_str(), item.c_str(), title.c_str());
      return true;
    case 6:
    case 7:
    case 8:
    case 12: {
      // what follows the minutes: nothing for kind 6, " watched" for 7, " no bid placed" for 8 and
      // " flagged" for 12. For kind 7 and 15 minutes, the short line is "Auction ends in 15
      // minutes watched ".
      const char* what = kind == 6 ? "" : kind == 7 ? " watched" : kind == 8 ? " no bid placed" : " flagged";
      // The short lines of kinds 8 and 12 have two blanks after "Auction".
      const char* lead = kind == 8 || kind == 12 ? "Auction  ends" : "Auction ends";
      out.Short = Format("%s in %d minutes%s ", lead, minutes, what);
      out.Html = Format("Auction ends in %d minutes%s<br>( <a href=\"%s\">%s</a> %s) ", minutes, what,
                        link.c_str(), htmlItem.c_str(), htmlTitle.c_str());
      out.Plain = Format("Auction ends in %d minutes%s %s %s", minutes, what, item.c_str(), title.c_str());
      return true;
    }
    default: return false;
  }
}
