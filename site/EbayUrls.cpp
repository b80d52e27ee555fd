#include "site/EbayUrls.h"

#include "site/EbaySite.h"
#include "base/SafeText.h"

namespace {
const char kUsDomain[] = "ebay.com";
const char kUkDomain[] = "ebay.co.uk";
const char kUsCgiAddress[] = "http://cgi.ebay.com/ws/eBayISAPI.dll";
const char kIsapiPath[] = "/ws/eBayISAPI.dll";

// A US host with its domain put in the site's place; only the host is
// rewritten, so item numbers and seller names are never touched.
std::string HostOn(const char* usHost, const char* domain) {
  std::string host = usHost;
  size_t at = host.find(kUsDomain);
  if (at != std::string::npos) host.replace(at, sizeof(kUsDomain) - 1, domain);
  return host;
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
  const char* siteDomain = site && !site->Domain.empty() ? site->Domain.c_str() : kUsDomain;
  const char* ukOrUs = site && site->UkStyle ? kUkDomain : kUsDomain;
  switch (kind) {
    case kUrlItemPage:
      text = HostOn("https://www.ebay.com", siteDomain) +
             Format("/itm/-/%s?ViewItem=&item=%s", itemNumber, itemNumber);
      break;
    case kUrlBidHistory:
      text = HostOn("https://offer.ebay.com", siteDomain) +
             Format("/ws/eBayISAPI.dll?ViewBids&item=%s", itemNumber);
      break;
    case kUrlSellerItems:
      text = HostOn("https://www.ebay.com", siteDomain) +
             Format("/sch/%s/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12", seller);
      break;
    case kUrlSellerAccount:
      text = Format(
          "%s?ViewAccount&pagination=0&printerfriendly=false&skip=0&userid=%s"
          "&daysback=-4&acctpagetype=0&itemId=%s&showZero=0&sortorder=0&hc=1",
          site && !site->CgiAddress.empty() ? site->CgiAddress.c_str() : kUsCgiAddress, seller, itemNumber);
      break;
    case kUrlContactSeller:
      text = HostOn("https://contact.ebay.com", ukOrUs) +
             Format(
                 "/ws/eBayISAPI.dll?ShowSellerFAQ&_trksid=p4340.l1499&frm=284&rt=nc&iid=%s"
                 "&ssPageName=PageSellerM2MFAQ_VI&redirect=0&requested=%s",
                 itemNumber, seller);
      break;
    case kUrlPrinterAccount:
      text = HostOn("https://cgi.ebay.com", ukOrUs) +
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
