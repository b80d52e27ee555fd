// The host names of the sites the program talks to: eBay's page hosts and
// domains, the public time service and the currency-rate service. Each has a
// built-in default and may be overridden from Options.ini ("Options\Hosts")
// by the settings when they load. Every address built for them is https.
// The table changes only at start-up, before any worker runs; any thread
// reads it afterwards.
#pragma once
#include <string>

enum EbayHostId : int {
  kHostMain = 0,     // item pages, the seller's account page
  kHostOffer,        // bid history
  kHostSignIn,       // the sign-in pages
  kHostFrame,        // shipping cost
  kHostMobile,       // the mobile item page
  kHostMyEbay,       // My eBay
  kHostSearch,       // search result pages
  kHostCgi,          // the cgi pages and the official time page
  kHostContact,      // contact the seller
  kHostUsDomain,     // eBay US's domain, replaced by a site's own
  kHostUkDomain,     // eBay UK's domain
  kHostTimeService,  // the public time service
  kHostRateService,  // the currency-rate service
  kEbayHostCount
};

// The host now in use; "" for an id outside the table.
const char* GetEbayHost(int id);
// The INI key of the host ("Main", "Offer", ...); null outside the table.
const char* GetEbayHostKey(int id);
// The built-in default.
const char* GetDefaultEbayHost(int id);
// Takes a plain host name (letters, digits, '-' and '.', labels not empty,
// no scheme, port, path or user part); false, and nothing changes, for
// anything else.
bool SetEbayHost(int id, const char* host);
// Every host back to its default.
void ResetEbayHosts();
bool IsPlainHostName(const char* host);

// "https://" + the host + pathAndQuery.
std::string EbayHostAddress(int id, const char* pathAndQuery);
// The mobile site's address ("https://" and the mobile host), put before
// relative paths of the mobile pages.
std::string MobileSiteAddress();
