// The refresh of an auction (702, 703, 725, 731): the item page in its
// variants, the adult gate, then the bid history, the seller's fees and the
// shipping cost as they are wanted. Pages are read into the record under its
// lock (copy in, parse, write back what changed).
#include <cstring>

#include "engine/executor/EbayWorker.h"
#include "engine/pages/AccountPages.h"
#include "engine/pages/AuctionPageParsers.h"
#include "engine/pages/BidHistory.h"
#include "engine/pages/FormCollector.h"
#include "engine/pages/PageTextTools.h"
#include "engine/pages/ParsedItemTransfer.h"
#include "engine/pages/SignInPages.h"
#include "auctions/ResultCodes.h"
#include "auctions/AuctionItem.h"
#include "auctions/ItemState.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/EbayHosts.h"
#include "site/EbaySite.h"
#include "base/LockSwitch.h"
#include "base/RequestCodes.h"

namespace {
// These are values of the record's PageVariant. 0 is the other full page, which the walk switches
// to from the UK variant.
constexpr int kVariantUk = 1;
constexpr int kVariantMobile = 16;
constexpr int kResultNotFound = 220;
constexpr int kResultBlockedHere = 274;
// Only a full page that parses as kResultUnrecognised gets a second reading from the mobile page.
constexpr int kResultUnrecognised = 204;
// Only kResultMarkerMissing leads to the adult gate check, which runs at most once per refresh.
constexpr int kResultMarkerMissing = 205;
constexpr int kResultAdultNotPassed = 264;
constexpr int kResultAdultRefused = 265;
// kHistorySignIn from the bid history leads to one sign-in and a second read. kHistoryVerification
// is returned in place of the item page's result.
constexpr int kHistorySignIn = 261;
constexpr int kHistoryVerification = 279;

// What the refresh needs of the record, read once under its lock.
struct AuctionFacts {
  char ItemNumber[32] = {};
  int State = 0;
  int StatusFlags = 0;
  int ItemFlags = 0;
  int ListingKind = 0;
  int Quantity = 0;
  int CurrentPrice = 0;
  int RefreshCount = 0;
  int SnipeKind = 0;
  int ShippingSource = 0;
  int ShippingCost = 0;
  int CheckBlocked = 0;
  std::string HighBidder;
  std::string Seller;
  std::string BidUserId;
  bool Read = false;
};

AuctionFacts ReadFacts(CAuctionItem* auction) {
  AuctionFacts facts;
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return facts;
  // All 32 bytes are copied and the last one is forced to a terminator, so an unterminated number
  // is cut to 31 characters.
  std::memcpy(facts.ItemNumber, auction->ItemNumber, sizeof(facts.ItemNumber));
  facts.ItemNumber[sizeof(facts.ItemNumber) - 1] = '\0';
  facts.State = auction->State;
  facts.StatusFlags = auction->StatusFlags;
  facts.ItemFlags = auction->ItemFlags;
  facts.ListingKind = auction->ListingKind;
  facts.Quantity = auction->Quantity;
  facts.CurrentPrice = auction->CurrentPrice;
  facts.RefreshCount = auction->RefreshCount;
  facts.SnipeKind = auction->SnipeKind;
  facts.ShippingSource = auction->ShippingSource;
  facts.ShippingCost = auction->ShippingCost;
  facts.CheckBlocked = auction->CheckBlocked;
  facts.HighBidder = auction->HighBidder;
  facts.Seller = auction->Seller;
  facts.BidUserId = auction->BidUserId;
  facts.Read = true;
  return facts;
}

// Returns 0, the default full page, when the lock is not held.
int PageVariantOf(CAuctionItem* auction) {
  CLockSwitch guard(auction, 1);
  return guard.Held() ? auction->PageVariant : 0;
}

// A new page variant, with the parse and last results cleared.
void RetryWithVariant(CAuctionItem* auction, int variant) {
  // Clearing ParseResult and LastResult keeps the previous variant's parse out of the record
  // before the next page is read.
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return;
  auction->PageVariant = variant;
  auction->ParseResult = 0;
  auction->LastResult = 0;
}

// compare stops at the end of text, so a text shorter than the prefix does not match.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Fills only the first %s. The nested call in the fees step therefore fills userid with the
// seller, and the outer call fills itemId with the item number.
std::string Replace(std::string pattern, const std::string& value) {
  size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}
}  // namespace

// The mobile page uses the "Mobile" cookies whatever the user. The full page uses the user's
// cookies and adds orig_cvip=true for a closed refresh or a closed record. A record that cannot be
// read gives an empty item number.
int CEbayWorker::FetchItemPage(CAuctionItem* auction, int variant, int type, const std::string& user,
                               std::string* url) {
  AuctionFacts facts = ReadFacts(auction);
  std::string number = facts.ItemNumber;
  if (variant == kVariantMobile) {
    PrepareStream(nullptr, "Mobile", kCookieSaveWhenQuiet);
    m_stream.url = EbayHostAddress(kHostMobile, ("/Pages/ViewItem.aspx?aid=" + number).c_str());
  } else {
    PrepareStream(nullptr, user.c_str(), kCookieSaveWhenQuiet);
    m_stream.url = EbayHostAddress(kHostMain, ("/itm/-/" + number + "?ViewItem=&item=" + number).c_str());
    if (type == kRequestRefreshClosed || (facts.State & kStateClosed)) m_stream.url += "&orig_cvip=true";
  }
  if (url) *url = m_stream.url;
  return PerformStream();
}

namespace {
// The record is not left marked busy by a refresh that ends early.
class IdleOnExit {
public:
  explicit IdleOnExit(CAuctionItem* auction) : m_auction(auction) {}
  ~IdleOnExit() { m_auction->SetActivity(kActivityIdle, 1); }
  IdleOnExit(const IdleOnExit&) = delete;
  IdleOnExit& operator=(const IdleOnExit&) = delete;

private:
  CAuctionItem* m_auction;
};
}  // namespace

int CEbayWorker::RefreshItem(CAuctionItem* auction, int type, unsigned param) {
  if (auction == nullptr) return kResultRecordUnavailable;
  IdleOnExit idle(auction);
  std::string user;
  if (!GetCredentials(auction, nullptr, &user, nullptr)) return kResultSignInFailed;
  // These facts are taken before the item page is parsed, so the price and refresh count can be
  // compared with what the parse writes.
  const AuctionFacts before = ReadFacts(auction);
  if (!before.Read) return kResultRecordUnavailable;
  const bool firstRefresh = before.RefreshCount == 0;

  // 2. The item page.
  int result = 0;
  int walk = 0;  // 1: the other variant was tried, 2: the mobile page too
  int walkCode = 0;
  bool matureChecked = false;
  int matureCode = 0;
  std::string page, itemUrl;
  for (;;) {
    const int variant = PageVariantOf(auction);
    int transfer = FetchItemPage(auction, variant, type, user, &itemUrl);
    // A failed transfer ends the refresh, skipping the history, fees and shipping steps.
    if (transfer != 0) return transfer;
    page = m_stream.response;
    if (variant == kVariantMobile)
      result = ProcessWapItemPage(page, auction, 1);
    else
      result = ProcessItemPage(page, auction);
    AddStageLine("ParseRefreshItem", result);
    std::string sellerToCheck;
    {
      CLockSwitch guard(auction, 1);
      if (guard.Held()) {
        auction->ParseResult = result;
        // Only a new item whose record asks for the check copies its seller for the blocked-seller
        // lookup.
        if (type == kRequestRefreshNew && auction->CheckBlocked) sellerToCheck = auction->Seller;
      }
    }
    // The blocked sellers are looked up under their own lock, not inside
    // the record's.
    if (!sellerToCheck.empty() && m_settings->IsBlockedSeller(sellerToCheck.c_str()))
      auction->ModifyStatusFlags(kStatusSellerBlocked, 0, 1);
    // The walk runs as follows. The first failure switches between variants 0 and UK, and a second
    // failure goes to the mobile page. For example, variant 0 gives 274, then UK gives 274, then
    // mobile: if the mobile page does not read either, the result goes back to 274.
    // kResultNotFound walks only on a new item's refresh.
    if (result == kResultBlockedHere || (result == kResultNotFound && type == kRequestRefreshNew)) {
      if (walk == 0) {
        walk = 1;
        walkCode = result;
        RetryWithVariant(auction, variant != kVariantUk ? kVariantUk : 0);
        continue;
      }
      if (walk == 1 && variant != kVariantMobile) {
        walk = 2;
        RetryWithVariant(auction, kVariantMobile);
        continue;
      }
    }
    // The mobile page at the end of the walk cannot say more than the full
    // pages did: what they said stands when it does not read.
    if (walk == 2 && variant == kVariantMobile && result != 0) result = walkCode;
    // A failed mobile transfer here is not returned: the unrecognised result stands.
    if (result == kResultUnrecognised && variant != kVariantMobile) {
      PrepareStream(nullptr, "Mobile", kCookieSaveWhenQuiet);
      m_stream.url = EbayHostAddress(kHostMobile,
                                     (std::string("/Pages/ViewItem.aspx?aid=") + before.ItemNumber).c_str());
      if (PerformStream() == 0) {
        std::string mobile = m_stream.response;
        result = ProcessWapItemPage(mobile, auction, 0);
        AddStageLine("ParseRefreshItemM", result);
      }
    }
    // An item that is not found skips the history, fees and shipping.
    if (result == kResultNotFound) return kResultNotFound;
    if (result != kResultMarkerMissing) break;
    if (matureChecked) {
      // The gate came back after it was answered: it was not passed.
      if (matureCode == kResultAdultNotPassed) result = kResultAdultNotPassed;
      break;
    }
    matureChecked = true;
    matureCode = CheckMatureAudiences(page, auction, itemUrl, user);
    AddStageLine("CheckMatureAudiences", matureCode);
    // A kResultAdultNotPassed from the check still fetches the item page again, because the gate's
    // posts may have opened it. A 0 means no gate was found, and the marker-missing result stands.
    // Any other code ends the refresh.
    if (matureCode == kResultAdultNotPassed) continue;
    if (matureCode == 0) break;
    return matureCode;
  }

  // 3. The bid history.
  const AuctionFacts now = ReadFacts(auction);
  const bool closed = (now.State & kStateClosed) != 0;
  const bool ownHigh = (now.ItemFlags & kItemOwnHighBidder) != 0;
  const bool fixedKinds = now.ListingKind == kListingLive || now.ListingKind == kListingClassified;
  const bool hiddenBidder =
      StartsWith(now.HighBidder, "user id kept private") || StartsWith(now.HighBidder, "Bidder ");
  const bool multiple =
      now.ListingKind == 2 || now.ListingKind == 3 || now.Quantity != 1 || now.CurrentPrice >= 200;
  const bool historyFacts = hiddenBidder || multiple;
  const bool priceChanged = !firstRefresh && now.CurrentPrice != before.CurrentPrice;
  const bool afterBidOrClosed = type == kRequestRefreshAfterBid || type == kRequestRefreshClosed;
  bool historyWanted = historyFacts && (priceChanged || afterBidOrClosed || param != 0 || closed ||
                                        type == kRequestRefreshNew || (ownHigh && now.ListingKind == 3));
  if ((type == kRequestRefreshNew || param != 0) && !fixedKinds) historyWanted = true;
  if (afterBidOrClosed && (ownHigh || now.SnipeKind == kSnipeAtBidTime)) historyWanted = true;
  if (fixedKinds || (now.StatusFlags & kStatusSellerBlocked)) historyWanted = false;
  int historyResult = 0;
  bool binCommitted = false;
  {
    CLockSwitch guard(auction, 1);
    binCommitted = guard.Held() && auction->IsBinCommitted();
  }
  if ((m_settings->RefreshBidHistory && historyWanted) || binCommitted) {
    const std::string address = EbayHostAddress(
        kHostOffer, (std::string("/ws/eBayISAPI.dll?ViewBids&item=") + now.ItemNumber).c_str());
    bool signedIn = false;
    // Only the first parse of the history gets flag 1. The read after a sign-in gets 0.
    int flag = 1;
    for (;;) {
      PrepareStream(nullptr, user.c_str(), kCookieSaveWhenQuiet);
      m_stream.url = address;
      int transfer = PerformStream();
      if (transfer != 0) return transfer;
      const std::string history = m_stream.response;
      historyResult = ParseIntoAuction(
          auction, [&](CParsedItem& item) { return ParseBidHistoryPage(history, item, flag); });
      flag = 0;
      AddStageLine("ParseBidHistory", historyResult);
      // One sign-in and one more read at most. A second kHistorySignIn ends the loop and stays in
      // historyResult. The sign-in's own result is only logged.
      if (historyResult != kHistorySignIn || signedIn) break;
      signedIn = true;
      int signIn = IntSignIn(auction, nullptr);
      AddStageLine("IntSignIn", signIn);
    }
  }

  // 4. The seller's fees, when the seller is one of the user's accounts.
  const AuctionFacts seller = ReadFacts(auction);
  const bool sellerWanted = type == kRequestRefreshNew || param != 0 || closed || firstRefresh ||
                            (afterBidOrClosed && historyFacts);
  // The account is a copy, taken again by its name before its sign-in: the
  // user may delete it in the options while the pages come.
  CEbayAccount account;
  if (sellerWanted && !seller.Seller.empty() && IsOwnUserId(auction, seller.Seller.c_str(), 1) &&
      m_settings->CopyAccount(seller.Seller.c_str(), &account) == CAppSettings::kAccountFound) {
    const std::string accountName = account.UserName;
    // An account with no saved password gets no fees request.
    if (account.Password[0]) {
      const std::string address = EbayHostAddress(
          kHostMain,
          Replace(Replace("/ws/eBayISAPI.dll?ViewAccount&pagination=0&printerfriendly=true&skip=0"
                          "&userid=%s&daysback=-4&acctpagetype=0&itemId=%s&showZero=0&sortorder=0&hc=1",
                          seller.Seller),
                  seller.ItemNumber)
              .c_str());
      for (int attempt = 0; attempt < 2; ++attempt) {
        PrepareStream(nullptr, account.UserName, kCookieSaveWhenQuiet);
        m_stream.url = address;
        int transfer = PerformStream();
        if (transfer != 0) return transfer;
        const std::string fees = m_stream.response;
        int code = ParseIntoAuction(auction, [&](CParsedItem& item) { return ParseAccountFees(fees, item); });
        AddStageLine("ParseSellerProfit", code);
        // A 443 or 267 on the first read leads to one sign-in with a fresh copy of the account and
        // a second read. The second read's code ends the loop whatever it is.
        if ((code != 443 && code != 267) || attempt == 1) break;
        const int found = m_settings->CopyAccount(accountName.c_str(), &account);
        if (found != CAppSettings::kAccountFound) {
          LogSignInSkipped(accountName, found, 0);
          break;
        }
        AddStageLine("IntSignIn", IntSignIn(nullptr, &account));
      }
    }
  }

  // 5. The shipping cost to the user's country and zip.
  const AuctionFacts ship = ReadFacts(auction);
  // ship is read after the item page, history and fees steps have written the record. For example,
  // RefreshCount 1, ShippingSource 2 and ShippingCost 0 ask for the cost even on a plain refresh.
  const bool shippingWanted =
      type == kRequestRefreshNew || param != 0 || (ship.StatusFlags & kStatusAccountChanged) ||
      (ship.RefreshCount == 1 && (ship.ShippingSource == 0 || ship.ShippingSource == 2) &&
       ship.ShippingCost == 0);
  if (shippingWanted) {
    int country = 0;
    std::string zip;
    CEbayAccount bidder;
    // The country and zip of the bid account are used when it has a country. Otherwise the
    // settings' country is used, then the site's country, with the zip from the settings.
    if (!ship.BidUserId.empty() &&
        m_settings->CopyAccount(ship.BidUserId.c_str(), &bidder) == CAppSettings::kAccountFound &&
        bidder.Country > 0) {
      country = bidder.Country;
      zip = std::string(bidder.PostalCode).substr(0, 31);
    } else {
      country = m_settings->ShipCountry;
      if (country == 0) {
        const CEbaySite* site = m_settings->GetSite(-1);
        country = site ? site->CountryId : 0;
      }
      zip = m_settings->ShipZipCode;
    }
    // With no country, no request is sent and kStatusAccountChanged stays set.
    if (country > 0) {
      std::string encodedZip;
      UrlEncodeTo(zip.c_str(), encodedZip);
      std::string path = std::string("/ws/eBayISAPI.dll?GetItemShippingCost&item=") + ship.ItemNumber +
                         "&country=" + std::to_string(country);
      // The zip is sent only when there is one, URL-encoded.
      if (!zip.empty()) path += "&zipCode=" + encodedZip;
      PrepareStream(nullptr, user.c_str(), kCookieSaveWhenQuiet);
      m_stream.url = EbayHostAddress(kHostFrame, path.c_str());
      int transfer = PerformStream();
      if (transfer != 0) return transfer;
      const std::string shipping = m_stream.response;
      int code =
          ParseIntoAuction(auction, [&](CParsedItem& item) { return ParseShippingCost(shipping, item); });
      AddStageLine("ParseShipping", code);
      // The flag is cleared whatever the parse returned, so the account change asks for the cost
      // only once.
      auction->ModifyStatusFlags(0, kStatusAccountChanged, 1);
    }
  }

  // 6. (The activity goes back to idle on the way out.)
  return historyResult == kHistoryVerification ? kHistoryVerification : result;
}

// Makes up to three passes over the gate. Each pass signs in and refetches the item if the page is
// a sign-in page. It then builds the gate's post, or the adult sign-in post, sends it with cookies
// always saved, and checks the answer for a refusal. page is updated in place, so the caller keeps
// the last page received.
int CEbayWorker::CheckMatureAudiences(std::string& page, CAuctionItem* auction, const std::string& itemUrl,
                                      const std::string& user) {
  static const char* const kTermsTexts[] = {
      "Terms of Use: Mature Audiences Category", "Terms of Use for Mature Audiences Category",
      "I am 18 years of age or older and a member of the eBay community",
      "Terms of Use for the Adult Only category", "Terms of use for Adult Only category"};
  static const char* const kRefusedTexts[] = {
      "You are not allowed to access this page",
      "Sorry, you are not allowed to view, sell, bid on or purchase items in the Adult Only category",
      "Access Not Allowed", "allow access to the Mature Audiences category outside the US"};
  for (int pass = 1; pass <= 3; ++pass) {
    if (IsAdultSignInPage(page)) {
      int signIn = SignIn(page, auction, nullptr);
      if (signIn != 0) return signIn;
      PrepareStream(nullptr, user.c_str(), kCookieSaveWhenQuiet);
      m_stream.url = itemUrl;
      int transfer = PerformStream();
      if (transfer != 0) return transfer;
      page = m_stream.response;
    }
    // These two pages end the check with their own codes, 260 and 268, before anything is posted.
    if (Contains(page, "nter a verification code to continue")) return 260;
    if (Contains(page, "Identity Assurance - Place Your Credit Card on File") ||
        Contains(page, "Place your credit card on file for identity assurance purposes"))
      return 268;
    std::string url, body;
    if (BuildAdultCheckPost(page, url, body) != 0) {
      bool terms = false;
      for (const char* text : kTermsTexts) terms = terms || Contains(page, text);
      // Finding no terms text on the first pass means there was no gate, so 0 is returned. On a
      // later pass it means the gate was answered but not passed.
      if (!terms) return pass == 1 ? 0 : kResultAdultNotPassed;
      url.clear();
      body.clear();
      // When the page has no adult sign-in form either, the URL is built by hand with an empty
      // body.
      if (BuildAdultSigninPost(page, url, body) != 0) {
        body.clear();
        std::string encodedUser, number;
        UrlEncodeTo(user.c_str(), encodedUser);
        {
          CLockSwitch guard(auction, 1);
          if (guard.Held()) number = auction->ItemNumber;
        }
        // The return address is only where eBay sends the browser back to.
        url = EbayHostAddress(kHostSignIn,
                              ("/ws/eBayISAPI.dll?AdultSignIn&AdultSignIn=" + encodedUser + "&ru=").c_str()) +
              "http://" + GetEbayHost(kHostMain) + "/ws/eBayISAPI.dll?ViewItem&item=" + number +
              "&t=1&Submit=Submit";
      }
    }
    PrepareStream(nullptr, user.c_str(), kCookieSaveAlways);
    m_stream.url = url;
    m_stream.postBody = body;
    int transfer = PerformStream();
    if (transfer != 0) return transfer;
    page = m_stream.response;
    for (const char* text : kRefusedTexts)
      if (Contains(page, text)) return kResultAdultRefused;
  }
  // Three passes without an error code or a refusal count as not passed.
  return kResultAdultNotPassed;
}
