// The host table: defaults, what counts as a plain host name, and overrides
// reaching the addresses built from it.
#include <gtest/gtest.h>

#include <string>

#include "site/EbayHosts.h"
#include "site/EbayUrls.h"

TEST(EbayHosts, DefaultsAreTheRealHosts) {
  ResetEbayHosts();
  struct Case {
    int id;
    const char* key;
    const char* host;
  } cases[] = {
      {kHostMain, "Main", "www.ebay.com"},
      {kHostOffer, "Offer", "offer.ebay.com"},
      {kHostSignIn, "SignIn", "signin.ebay.com"},
      {kHostFrame, "Frame", "frame.ebay.com"},
      {kHostMobile, "Mobile", "m.ebay.com"},
      {kHostMyEbay, "MyEbay", "my.ebay.com"},
      {kHostUkDomain, "UkDomain", "ebay.co.uk"},
      {kHostTimeService, "TimeService", "tycho.usno.navy.mil"},
      {kHostRateService, "RateService", "www.x-rates.com"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetEbayHost(c.id), c.host);
    EXPECT_STREQ(GetEbayHostKey(c.id), c.key);
  }
  EXPECT_STREQ(GetEbayHost(kEbayHostCount), "");
  EXPECT_EQ(GetEbayHostKey(-1), nullptr);
  EXPECT_EQ(MobileSiteAddress(), "https://m.ebay.com");
  EXPECT_EQ(EbayHostAddress(kHostSignIn, "/ws/eBayISAPI.dll?SignIn"),
            "https://signin.ebay.com/ws/eBayISAPI.dll?SignIn");
}

// Accepted names are dot-separated labels such as a hyphenated name or a single word. A scheme,
// port, path, user part, empty label, leading or trailing dot, leading hyphen, space or line break
// is refused, as are null and a 300-character name. SetEbayHost gives the same verdict and on
// refusal keeps the current host.
TEST(EbayHosts, OnlyPlainHostNamesAreTaken) {
  struct Case {
    const char* host;
    bool plain;
  } cases[] = {
      {"www.ebay.com", true},
      {"test-host.example", true},
      {"localhost", true},
      {"", false},
      {"https://www.ebay.com", false},
      {"www.ebay.com:443", false},
      {"www.ebay.com/path", false},
      {"user@www.ebay.com", false},
      {"www..ebay.com", false},
      {".ebay.com", false},
      {"ebay.com.", false},
      {"-bad.ebay.com", false},
      {"bad host", false},
      {"evil.example\r\nHeader: x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(IsPlainHostName(c.host), c.plain);
    ResetEbayHosts();
    EXPECT_EQ(SetEbayHost(kHostMain, c.host), c.plain);
    EXPECT_STREQ(GetEbayHost(kHostMain), c.plain ? c.host : "www.ebay.com");
  }
  EXPECT_FALSE(IsPlainHostName(nullptr));
  EXPECT_FALSE(IsPlainHostName(std::string(300, 'a').c_str()));
  // The last case leaves an override or a reset table; resetting here keeps later tests on the
  // defaults.
  ResetEbayHosts();
}

// With a null site, item pages use the main host and bid history uses the offer host. Both are
// read from the table when the address is built, so overrides show up at once, and the mobile
// address follows its own entry.
TEST(EbayHosts, OverridesReachTheAddresses) {
  ResetEbayHosts();
  ASSERT_TRUE(SetEbayHost(kHostMain, "www.ebay.test"));
  ASSERT_TRUE(SetEbayHost(kHostOffer, "bids.ebay.test"));
  ASSERT_TRUE(SetEbayHost(kHostMobile, "mobile.ebay.test"));
  std::string text;
  EXPECT_EQ(BuildItemUrl(kUrlItemPage, nullptr, "1", "s", text),
            "https://www.ebay.test/itm/-/1?ViewItem=&item=1");
  EXPECT_EQ(BuildItemUrl(kUrlBidHistory, nullptr, "1", "s", text),
            "https://bids.ebay.test/ws/eBayISAPI.dll?ViewBids&item=1");
  EXPECT_EQ(MobileSiteAddress(), "https://mobile.ebay.test");
  ResetEbayHosts();
  EXPECT_EQ(BuildItemUrl(kUrlItemPage, nullptr, "1", "s", text),
            "https://www.ebay.com/itm/-/1?ViewItem=&item=1");
}
