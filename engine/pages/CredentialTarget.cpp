/*
 * Decides whether an address belongs to the auction sites by comparing its host with a list of
 * domains built once from the site table. A form action is first made absolute by
 * ResolveFormAddress; IsSiteHttpsAddress then checks its scheme, user part and host. SameSiteHosts
 * compares two hosts by the longest site domain each one lies under.
 */
#include "engine/pages/CredentialTarget.h"

#include <memory>
#include <vector>
#include "engine/pages/PageTextTools.h"
#include "site/EbaySite.h"
#include "site/SiteTable.h"

const std::vector<std::string>& SiteDomains() {
  // Built on the first call; C++ makes this static initialisation happen once even across threads.
  // Sites with an empty domain are skipped, and the unique_ptr deletes each site created.
  static const std::vector<std::string> domains = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kSiteCount; ++i) {
      std::unique_ptr<CEbaySite> site(CreateSite(i));
      if (site && !site->Domain.empty()) out.push_back(ToLower(site->Domain));
    }
    return out;
  }();
  return domains;
}

namespace {
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// "scheme://authority" of an absolute address, empty when it has none.
std::string Origin(const std::string& address) {
  size_t scheme = address.find("://");
  if (scheme == std::string::npos) return std::string();
  size_t end = address.find_first_of("/?#", scheme + 3);
  return address.substr(0, end);
}
}  // namespace

bool ResolveFormAddress(std::string& action, const char* pageAddress) {
  std::string lower = ToLower(action);
  if (StartsWith(lower, "https://") || StartsWith(lower, "http://")) return true;
  if (StartsWith(action, "//")) {
    action = "https:" + action;
    return true;
  }
  if (StartsWith(action, "/") && pageAddress != nullptr) {
    std::string origin = Origin(pageAddress);
    if (origin.empty()) return false;
    action = origin + action;
    return true;
  }
  return false;
}

bool IsSiteHttpsAddress(const std::string& address) {
  std::string lower = ToLower(address);
  if (!StartsWith(lower, "https://")) return false;
  size_t end = lower.find_first_of("/?#", 8);
  std::string authority = lower.substr(8, end == std::string::npos ? std::string::npos : end - 8);
  // "https://www.ebay.com@evil.example/" would go to evil.example.
  if (authority.find('@') != std::string::npos || authority.find('\\') != std::string::npos) return false;
  // The port, if any, is cut off before the host is checked.
  return IsSiteHost(authority.substr(0, authority.find(':')));
}

bool IsBelowDomain(const std::string& host, const std::string& domain) {
  // The dot check rejects "evilebay.co.uk" as a host below "ebay.co.uk", while "signin.ebay.co.uk"
  // passes.
  return host.size() > domain.size() &&
         host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

std::string SiteDomainOf(const std::string& hostText) {
  const std::string host = ToLower(hostText);
  std::string found;
  for (const std::string& domain : SiteDomains())
    if ((host == domain || IsBelowDomain(host, domain)) && domain.size() > found.size()) found = domain;
  return found;
}

bool IsSiteHost(const std::string& host) {
  return !SiteDomainOf(host).empty();
}

bool SameSiteHosts(const std::string& a, const std::string& b) {
  const std::string domain = SiteDomainOf(a);
  // A host of no site matches only a host with exactly the same name, letter case ignored.
  if (!domain.empty()) return domain == SiteDomainOf(b);
  return ToLower(a) == ToLower(b);
}
