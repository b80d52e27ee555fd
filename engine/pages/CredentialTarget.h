// Where a form that carries the user's credentials may be posted: only to
// the auction site's own hosts over HTTPS. A page is outside input, so a form
// whose action points anywhere else is refused before any password is added.
// Pure functions; any thread.
#pragma once
#include <string>
#include <vector>

// Makes the form's action absolute against the address of the page it came
// from: "//host/..." takes https, "/path" takes the page's scheme and host.
// Returns false when the action cannot be resolved (relative without a page
// address, or another scheme).
bool ResolveFormAddress(std::string& action, const char* pageAddress);

// The domains of the site table, lower case ("ebay.com", "ebay.co.uk", ...,
// "befr.ebay.be"), made once.
const std::vector<std::string>& SiteDomains();

// True when host is a host below domain ("signin.ebay.co.uk" below
// "ebay.co.uk", not "evilebay.co.uk"); both lower case.
bool IsBelowDomain(const std::string& host, const std::string& domain);

// True when host (no scheme, no port) is one of the sites' domains or a host
// below one, letter case ignored.
bool IsSiteHost(const std::string& host);

// The site domain a host is or lies below ("signin.ebay.co.uk" ->
// "ebay.co.uk"), lower case; empty for a host of no site.
std::string SiteDomainOf(const std::string& host);

// Whether a form body may follow a redirect from host a to host b: two site
// hosts are the same site when they lie below the same site domain (never
// merely under the same public suffix, as "ebay.co.uk" and "evil.co.uk");
// any other host (the web snipe server) only when it is the very same name.
// Letter case ignored.
bool SameSiteHosts(const std::string& a, const std::string& b);

// True when the address is https:// on one of the sites' domains (the domain
// itself or a host below it), with no user part in its authority.
bool IsSiteHttpsAddress(const std::string& address);
