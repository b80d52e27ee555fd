/*
 * Maps a request type and a WorkerLineSubject to the text and category of the lines a worker logs
 * before and after a request. Both builders pick the text with a switch over the request codes and
 * format it through one fixed-size buffer. They write the category only when the caller passes a
 * pointer for it. BuildStartLine writes a line for every type, unknown ones included. BuildEndLine
 * returns false for the types, and for the results of some types, that log no end line.
 */
#include "engine/workers/WorkerLogLines.h"

#include <cstdarg>
#include <cstdio>

#include "base/RequestCodes.h"

namespace {

// Distinct single-bit values; each line gets exactly one of them.
enum : int { kCatBids = 1, kCatComm = 4, kCatRefresh = 8, kCatSystem = 16, kCatImages = 32 };

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

std::string Format(const char* format, ...) {
  // A line longer than 1023 characters is cut to fit.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // vsnprintf always ends the buffer with a null, so even a cut line returns as a valid string.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// " [bid time]" when the bid has one: a purchase or a bid placed at once has
// none.
std::string BidTimePart(const WorkerLineSubject& s) {
  // Example: bidTime "X" gives " [X]", and an empty bidTime adds nothing.
  return s.bidTime.empty() ? std::string() : " [" + s.bidTime + "]";
}

std::string BidLine(const char* verb, const WorkerLineSubject& s) {
  // Example: verb "Now - bidding", item "123", maxBid 5.5, quantity 1 and no bid time give "Now -
  // bidding on auction 123 5.50 1".
  return Format("%s on auction %s %.2f %d", verb, s.itemNumber.c_str(), s.maxBid, s.quantity) +
         BidTimePart(s);
}

std::string SignInText(const WorkerLineSubject& s) {
  // Both forms end with a space, and the sign-in end line appends to it.
  if (s.hasAuction) return Format("SignIn %s for %s ", s.account.c_str(), s.itemNumber.c_str());
  return Format("SignIn %s ", s.account.c_str());
}

}  // namespace

bool BuildStartLine(int type, const WorkerLineSubject& s, std::string& text, int* category) {
  // A type that reaches no case keeps the communication category.
  int cat = kCatComm;
  switch (type) {
    case kRequestClockSync:
      text = "Synchronizing with eBay time ";
      cat = kCatSystem;
      break;
    case kRequestRefresh:
    case kRequestRefreshAfterBid:
    case kRequestRefreshClosed:
    case kRequestPause:
      text = "Refreshing";
      cat = kCatRefresh;
      break;
    case kRequestRefreshNew:
      text = "Adding";
      cat = kCatRefresh;
      break;
    case kRequestPicture:
      text = "Get auction image";
      cat = kCatImages;
      break;
    case kRequestSignIn:
      text = SignInText(s);
      cat = kCatSystem;
      break;
    case kRequestBid:
      text = BidLine("Now - bidding", s);
      cat = kCatBids;
      break;
    case kRequestBuyItNow: {
      // A purchase happens when it is asked for: it has no bid time.
      WorkerLineSubject purchase = s;
      // Clearing the copy's bid time drops the " [..]" part and leaves the caller's subject as it
      // was.
      purchase.bidTime.clear();
      text = BidLine("Now - buying", purchase);
      cat = kCatBids;
      break;
    }
    case kRequestReBid:
      text = BidLine("Re - bidding", s);
      cat = kCatBids;
      break;
    case kRequestPreBid:
      text = Format("Prepare bid on auction %s %.2f %d", s.itemNumber.c_str(), s.maxBid, s.quantity) +
             BidTimePart(s);
      cat = kCatBids;
      break;
    case kRequestDelete:
      text = Format("Delete auction ( %s )", s.title.c_str());
      cat = kCatSystem;
      break;
    case kRequestDeleteBlocked:
      text =
          Format("Deleting auction ( %s ) - Blocked Seller ( %s )", s.itemNumber.c_str(), s.seller.c_str());
      cat = kCatSystem;
      break;
    case kRequestCurrencyRates:
      text = "Initializing currency conversion rates";
      cat = kCatImages;
      break;
    case kRequestBrowserSignIn:
      text = Format("Automatic eBay login in Internet Explorer for user: %s", s.account.c_str());
      cat = kCatSystem;
      break;
    case kRequestSaveFavorites:
      text = "Saved favorites";
      cat = kCatSystem;
      break;
    case kRequestResortGrid:
      text = "Resort grid";
      cat = kCatSystem;
      break;
    case kRequestAddWatchList:
      text = "Send to My eEay Watch list";
      cat = kCatRefresh;
      break;
    default:
      // An unknown type is logged with its numeric code, so it still shows in the log.
      text = Format("default request %ld", static_cast<long>(type));
      cat = kCatComm;
      break;
  }
  // The category is optional; the text is always written.
  if (category != nullptr) *category = cat;
  return true;
}

bool BuildEndLine(int type, int result, const WorkerLineSubject& s, std::string& text, int* category) {
  int cat = kCatComm;
  switch (type) {
    case kRequestClockSync:
      // This end line is written for every result, with the code appended.
      text = Format("Synchronizing with eBay time failed %d", result);
      cat = kCatSystem;
      break;
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestRefreshAfterBid:
    case kRequestRefreshClosed:
    case kRequestPause:
      // All refresh-like types share one end text, taken from the request's result message.
      text = Format("Refresh failed (%s)", s.resultMessage.c_str());
      cat = kCatRefresh;
      break;
    case kRequestSignIn:
      // A sign-in with result 0 writes no end line.
      if (result == 0) return false;
      text = SignInText(s) + Format(" failed (%d)", result);
      cat = kCatSystem;
      break;
    case kRequestPreBid:
      // A prepare-bid result of 400 writes no end line; any other result falls through to the bid
      // branch.
      if (result == 400) return false;
      [[fallthrough]];
    case kRequestBid:
    case kRequestBuyItNow:
    case kRequestReBid:
      // Example: resultMessage "Outbid" with preparedSignIn set gives "Outbid (*)".
      text = Format("%s%s", s.resultMessage.c_str(), s.preparedSignIn ? " (*)" : "");
      cat = kCatBids;
      break;
    case kRequestBrowserSignIn:
      if (result == 0) return false;
      text = Format("Automatic eBay login in Internet Explorer for user: %s failed", s.account.c_str());
      cat = kCatSystem;
      break;
    case kRequestAddWatchList:
      text = Format("Send to My eEay Watch list - failed (%s)", s.resultMessage.c_str());
      cat = kCatRefresh;
      break;
    case kRequestPicture:
    case kRequestDelete:
    case kRequestDeleteBlocked:
    case kRequestCurrencyRates:
    case kRequestSaveFavorites:
    // These types write no end line, whatever the result.
    case kRequestResortGrid: return false;
    default:
      text = Format("default request %ld", static_cast<long>(type));
      cat = kCatComm;
      break;
  }
  if (category != nullptr) *category = cat;
  return true;
}
