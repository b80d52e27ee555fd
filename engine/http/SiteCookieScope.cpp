#include "engine/http/SiteCookieScope.h"

#include "engine/pages/CredentialTarget.h"
#include "engine/pages/PageTextTools.h"

namespace {
// Each site of the table is the site's name under a country's public suffix
// ("ebay.co.uk", "ebay.com.au"), or a regional host under that
// ("befr.ebay.be").
constexpr char kSiteLabel[] = "ebay.";

// The site's own domain: the table's domain from the site's name on; the
// whole domain when it has no such label.
std::string OwnDomain(const std::string& siteDomain) {
  if (siteDomain.rfind(kSiteLabel, 0) == 0) return siteDomain;
  const size_t at = siteDomain.find(std::string(".") + kSiteLabel);
  return at == std::string::npos ? siteDomain : siteDomain.substr(at + 1);
}

std::string BareDomain(const std::string& domain) {
  return ToLower(!domain.empty() && domain[0] == '.' ? domain.substr(1) : domain);
}

// True when a Netscape cookie line is for a domain above a site's own; bare
// receives that domain without its dot, in lower case.
bool IsPlanted(const std::string& line, std::string* bare) {
  size_t tabs = 0;
  for (char c : line) tabs += c == '\t' ? 1 : 0;
  if (tabs < 6) return false;
  std::string domain = line.substr(0, line.find('\t'));
  if (domain.rfind("#HttpOnly_", 0) == 0) domain.erase(0, 10);
  if (!SiteCookieScope::IsAboveSite(domain)) return false;
  *bare = BareDomain(domain);
  return true;
}
}  // namespace

bool SiteCookieScope::IsAboveSite(const std::string& domain) {
  const std::string bare = BareDomain(domain);
  if (bare.empty()) return false;
  for (const std::string& site : SiteDomains())
    if (IsBelowDomain(OwnDomain(site), bare)) return true;
  return false;
}

std::vector<std::string> SiteCookieScope::WithoutPlanted(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  std::string bare;
  for (const std::string& line : lines)
    if (!IsPlanted(line, &bare)) kept.push_back(line);
  return kept;
}

bool SiteCookieScope::ReachesHost(const std::vector<std::string>& lines, const std::string& host) {
  std::string bare;
  for (const std::string& line : lines)
    if (IsPlanted(line, &bare) && (host == bare || IsBelowDomain(host, bare))) return true;
  return false;
}
