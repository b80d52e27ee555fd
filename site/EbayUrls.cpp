/*
 * Builds page addresses for an auction from the host table and a site record. Most kinds take a US
 * host, swap the US domain for the site's domain (or the UK domain for UK-style contact and
 * printer pages) and append a query filled with the item number and seller. The account page
 * starts from the site's cgi address instead. GetSiteHomeHost derives a home host from that same
 * cgi address.
 */
#include "site/EbayUrls.h"

#include "site/EbayHosts.h"
#include "site/EbaySite.h"
#include "base/SafeText.h"

namespace {
const char kIsapiPath[] = "/ws/eBayISAPI.dll";

// A US host (from the host table) with its domain put in the site's place,
// as an https address; only the host is rewritten, so item numbers and
// seller names are never touched.
std::string HostOn(int hostId, const char* domain) {
  std::string host = GetEbayHost(hostId);
  std::string usDomain = GetEbayHost(kHostUsDomain);
  size_t at = host.find(usDomain);
  if (at != std::string::npos && at + usDomain.size() == host.size())
    host.replace(at, usDomain.size(), domain);
  return "https://" + host;
}

std::string Format(const char* pattern, const char* a, const char* b = "", const char* c = "") {
  char buffer[2048];
  SafeFormat(buffer, sizeof(buffer), pattern, a, b, c);
  return buffer;
}
}  // namespace

std::string& BuildItemUrl(int kind, const CEbaySite* site, const char* itemNumber, const char* seller,
                          std::string& text) {
  if (itemNumber == nullptr) itemNumber = "";
  if (seller == nullptr) seller = "";
  const char* usDomain = GetEbayHost(kHostUsDomain);
  // A site without a domain is treated like no site at all: the addresses fall back to the US
  // domain.
  const char* siteDomain = site && !site->Domain.empty() ? site->Domain.c_str() : usDomain;
  const char* ukOrUs = site && site->UkStyle ? GetEbayHost(kHostUkDomain) : usDomain;
  switch (kind) {
    case kUrlItemPage:
      text = HostOn(kHostMain, siteDomain) + Format("/itm/-/%s?ViewItem=&item=%s", itemNumber, itemNumber);
      break;
    case kUrlBidHistory:
      text = HostOn(kHostOffer, siteDomain) + Format("/ws/eBayISAPI.dll?ViewBids&item=%s", itemNumber);
      break;
    case kUrlSellerItems:
      text =
          HostOn(kHostMain, siteDomain) + Format("/sch/%s/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12", seller);
      break;
    case kUrlSellerAccount:
      text = Format(
          "%s?ViewAccount&pagination=0&printerfriendly=false&skip=0&userid=%s"
          "&daysback=-4&acctpagetype=0&itemId=%s&showZero=0&sortorder=0&hc=1",
          site && !site->CgiAddress.empty() ? site->CgiAddress.c_str()
                                            : EbayHostAddress(kHostCgi, kIsapiPath).c_str(),
          seller, itemNumber);
      break;
    case kUrlContactSeller:
      text = HostOn(kHostContact, ukOrUs) +
             Format(
                 "/ws/eBayISAPI.dll?ShowSellerFAQ&_trksid=p4340.l1499&frm=284&rt=nc&iid=%s"
                 "&ssPageName=PageSellerM2MFAQ_VI&redirect=0&requested=%s",
                 itemNumber, seller);
      break;
    case kUrlPrinterAccount:
      text = HostOn(kHostCgi, ukOrUs) +
             Format(
                 "/ws/eBayISAPI.dll?ViewAccount&pagination=0&printerfriendly=true&skip=0"
                 "&userid=%s&daysback=-4&acctpagetype=0&itemId=%s&showZero=0&sortorder=0&hc=1",
                 seller, itemNumber);
      break;
    default: break;
  }
  return text;
}

std::string& GetSiteHomeHost(const CEbaySite* site, std::string& text) {
  if (!text.empty()) return text;
  if (site == nullptr || site->CgiAddress.empty()) {
    text = "http://www.ebay.com";
    return text;
  }
  text = site->CgiAddress;
  size_t at = text.find(kIsapiPath);
  if (at != std::string::npos) text.erase(at, sizeof(kIsapiPath) - 1);
  at = text.find("cgi.");
  if (at != std::string::npos) text.replace(at, 4, "www.");
  return text;
}
