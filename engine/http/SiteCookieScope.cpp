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

// A domain as libcurl matches it: without the dots around it (a leading dot
// only widens a cookie to the hosts below, a trailing one names the same
// domain), in lower case.
std::string BareDomain(const std::string& domain) {
  size_t begin = domain.find_first_not_of('.');
  if (begin == std::string::npos) return std::string();
  size_t end = domain.find_last_not_of('.');
  return ToLower(domain.substr(begin, end - begin + 1));
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

constexpr char kHeaderPrefix[] = "set-cookie:";
constexpr char kHttpOnlyMark[] = "#HttpOnly_";

// The domain a cookie line is for, in either form libcurl takes a line in:
// the first field of a Netscape line ("#HttpOnly_" mark allowed), or the
// "domain" attribute of a line written as a "Set-Cookie:" header. False for
// a line that names none: libcurl would send a header line's cookie without
// a domain to every host, and takes no line without a field.
bool DomainOf(const std::string& line, std::string* domain) {
  domain->clear();
  if (ToLower(line.substr(0, sizeof(kHeaderPrefix) - 1)) == kHeaderPrefix) {
    const std::string attributes = line.substr(sizeof(kHeaderPrefix) - 1);
    size_t start = attributes.find(';');
    bool found = false;
    while (start != std::string::npos) {
      const size_t end = attributes.find(';', start + 1);
      const std::string part = Trimmed(
          attributes.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
      const size_t equals = part.find('=');
      // The last one counts, as in libcurl.
      if (equals != std::string::npos && ToLower(Trimmed(part.substr(0, equals))) == "domain") {
        *domain = BareDomain(Trimmed(part.substr(equals + 1)));
        found = true;
      }
      start = end;
    }
    return found && !domain->empty();
  }
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  std::string field = line.substr(0, tab);
  if (field.rfind(kHttpOnlyMark, 0) == 0) field.erase(0, sizeof(kHttpOnlyMark) - 1);
  *domain = BareDomain(field);
  return !domain->empty();
}

// True when a cookie line may not be kept: it names no domain, or one above
// a site's own; bare receives the domain it names.
bool IsPlanted(const std::string& line, std::string* bare) {
  if (!DomainOf(line, bare)) return true;
  return SiteCookieScope::IsAboveSite(*bare);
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
  const std::string target = BareDomain(host);
  std::string bare;
  for (const std::string& line : lines)
    if (IsPlanted(line, &bare) && (bare.empty() || target == bare || IsBelowDomain(target, bare)))
      return true;
  return false;
}
