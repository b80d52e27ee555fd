// Which cookies an account's jar keeps and a transfer may send on. libcurl
// here has no list of public suffixes, so it takes a cookie for all of
// "co.uk" from any host under it (evil.co.uk, reached by a redirect) and
// would send it with every request to the site's hosts there. The site sets
// cookies only for its own domain (".ebay.co.uk") and its hosts; a cookie
// for a domain above that can only come from another owner, and is dropped.
// libcurl itself refuses a cookie for a domain that the host setting it does
// not lie under, so no other host can set one for the site's own domain.
// Pure functions; any thread.
#pragma once
#include <string>
#include <vector>

namespace SiteCookieScope {
// True when domain (dots around it allowed, letter case ignored) lies above
// the own domain of a site of the site table: "co.uk" and "uk" above
// "ebay.co.uk", "be" above "befr.ebay.be" (whose own domain is "ebay.be").
bool IsAboveSite(const std::string& domain);

// The cookie lines without those for such a domain, whatever form a line
// has: a Netscape line ("#HttpOnly_" mark allowed) by its domain field, a
// line written as a "Set-Cookie:" header by its domain attribute. A line
// that names no domain (a header line without one, which libcurl would
// send to every host, or a line without fields) is dropped too.
std::vector<std::string> WithoutPlanted(const std::vector<std::string>& lines);

// True when a request to host would carry one of the cookies among the
// lines that WithoutPlanted drops.
bool ReachesHost(const std::vector<std::string>& lines, const std::string& host);
}  // namespace SiteCookieScope
