// Each kind of auction address is built on the right host of the site.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "site/EbaySite.h"
#include "site/EbayUrls.h"
#include "site/SiteTable.h"

namespace {
// A negative index passes a null site. The text starts as "unchanged" so that kinds BuildItemUrl
// does not build leave visible proof of being skipped, and unique_ptr frees the created site.
std::string Url(int kind, int siteIndex, const char* item = "123456789012",
                const char* seller = "some_seller") {
  std::unique_ptr<CEbaySite> site(siteIndex < 0 ? nullptr : CreateSite(siteIndex));
  std::string text = "unchanged";
  BuildItemUrl(kind, site.get(), item, seller, text);
  return text;
}
}  // namespace

// Kind 0 is the item page and 1 is bid history on the offer host; 2 is the seller's listings; 3 is
// the account page over plain http; 4 is the seller contact page; 5 is the printer-friendly
// account page over https. A null site falls back to the US host. Kinds 4 and 5 pick the UK or US
// domain by site style, not by the site's own domain. Kinds 6 and 42 write nothing.
TEST(EbayUrls, EveryKindOnUsUkAndGermanSites) {
  const std::string account =
      "?ViewAccount&pagination=0&printerfriendly=false&skip=0&userid=some_seller&daysback=-4"
      "&acctpagetype=0&itemId=123456789012&showZero=0&sortorder=0&hc=1";
  const std::string contact =
      "/ws/eBayISAPI.dll?ShowSellerFAQ&_trksid=p4340.l1499&frm=284&rt=nc&iid=123456789012"
      "&ssPageName=PageSellerM2MFAQ_VI&redirect=0&requested=some_seller";
  const std::string printer =
      "/ws/eBayISAPI.dll?ViewAccount&pagination=0&printerfriendly=true&skip=0&userid=some_seller"
      "&daysback=-4&acctpagetype=0&itemId=123456789012&showZero=0&sortorder=0&hc=1";
  struct Case {
    int kind, site;
    std::string url;
  } cases[] = {
      {0, 0, "https://www.ebay.com/itm/-/123456789012?ViewItem=&item=123456789012"},
      {0, 1, "https://www.ebay.co.uk/itm/-/123456789012?ViewItem=&item=123456789012"},
      {0, 8, "https://www.benl.ebay.be/itm/-/123456789012?ViewItem=&item=123456789012"},
      {0, -1, "https://www.ebay.com/itm/-/123456789012?ViewItem=&item=123456789012"},
      {1, 3, "https://offer.ebay.com.au/ws/eBayISAPI.dll?ViewBids&item=123456789012"},
      {1, 0, "https://offer.ebay.com/ws/eBayISAPI.dll?ViewBids&item=123456789012"},
      {2, 4, "https://www.ebay.de/sch/some_seller/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12"},
      {3, 0, "http://cgi.ebay.com/ws/eBayISAPI.dll" + account},
      {3, 4, "http://cgi.ebay.de/ws/eBayISAPI.dll" + account},
      {4, 0, "https://contact.ebay.com" + contact},
      {4, 2, "https://contact.ebay.com" + contact},    // Canada is not UK-style
      {4, 4, "https://contact.ebay.co.uk" + contact},  // Germany is
      {5, 0, "https://cgi.ebay.com" + printer},
      {5, 7, "https://cgi.ebay.co.uk" + printer},
      {6, 0, "unchanged"},
      {42, 1, "unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(Url(c.kind, c.site), c.url) << c.kind << "/" << c.site;
}

// A seller name is placed in the path as typed, even when it looks like a domain, and never
// changes the host.
TEST(EbayUrls, SellerNamesThatLookLikeDomainsAreLeftAlone) {
  EXPECT_EQ(Url(2, 1, "1", "ebay.com"),
            "https://www.ebay.co.uk/sch/ebay.com/m.html?_ipg&_from&_nkw&_armrs=1&_sop=12");
}

TEST(EbayUrls, SiteHomeHost) {
  std::unique_ptr<CEbaySite> uk(CreateSite(kSiteUk));
  std::string text;
  EXPECT_EQ(GetSiteHomeHost(uk.get(), text), "http://www.ebay.co.uk");
  text.clear();
  EXPECT_EQ(GetSiteHomeHost(nullptr, text), "http://www.ebay.com");
  text = "http://example.org";
  EXPECT_EQ(GetSiteHomeHost(uk.get(), text), "http://example.org");
}
