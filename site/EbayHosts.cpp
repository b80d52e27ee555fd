/*
 * Holds a writable copy of each host name, indexed by host id and filled from built-in defaults.
 * SetEbayHost replaces one name after checking that it is a plain dotted name, and ResetEbayHosts
 * restores all of them. EbayHostAddress puts the https scheme before the current name.
 */
#include "site/EbayHosts.h"

#include <cstring>

#include "base/SafeText.h"

namespace {
struct HostRow {
  const char* key;
  const char* fallback;
};

// The row index is the host id. The key names the setting, and the fallback fills the table.
const HostRow kHosts[kEbayHostCount] = {
    {"Main", "www.ebay.com"},           {"Offer", "offer.ebay.com"}, {"SignIn", "signin.ebay.com"},
    {"Frame", "frame.ebay.com"},        {"Mobile", "m.ebay.com"},    {"MyEbay", "my.ebay.com"},
    {"Search", "shop.ebay.com"},        {"Cgi", "cgi.ebay.com"},     {"Contact", "contact.ebay.com"},
    {"UsDomain", "ebay.com"},           {"UkDomain", "ebay.co.uk"},  {"TimeService", "tycho.usno.navy.mil"},
    {"RateService", "www.x-rates.com"},
};

constexpr size_t kHostSize = 254;

// Filled with the defaults on first use (a function-local static, so the
// first use is safe from any thread).
struct HostTable {
  char names[kEbayHostCount][kHostSize];
  // Constructed once, on the first call to Table(), with every slot filled from the defaults.
  HostTable() { Fill(); }
  void Fill() {
    for (int i = 0; i < kEbayHostCount; ++i) SafeFormat(names[i], kHostSize, "%s", kHosts[i].fallback);
  }
};

HostTable& Table() {
  static HostTable table;
  return table;
}

bool InTable(int id) {
  return id >= 0 && id < kEbayHostCount;
}
}  // namespace

const char* GetEbayHost(int id) {
  // An id outside 0 to kEbayHostCount-1 gives an empty text here and in GetDefaultEbayHost, but
  // null from GetEbayHostKey.
  if (!InTable(id)) return "";
  return Table().names[id];
}

const char* GetEbayHostKey(int id) {
  return InTable(id) ? kHosts[id].key : nullptr;
}

const char* GetDefaultEbayHost(int id) {
  return InTable(id) ? kHosts[id].fallback : "";
}

bool IsPlainHostName(const char* host) {
  if (host == nullptr) return false;
  size_t length = std::strlen(host);
  // Accepts only letters, digits, hyphens and dots, in labels of 1 to 63 characters that do not
  // start with a hyphen, with a total length under 254. "a..b", "-x.y" and a trailing dot all
  // fail.
  if (length == 0 || length >= kHostSize) return false;
  size_t label = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = host[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
      continue;
    }
    if (!letter && c != '-') return false;
    if (c == '-' && label == 0) return false;
    if (++label > 63) return false;
  }
  return label != 0;
}

bool SetEbayHost(int id, const char* host) {
  if (!InTable(id) || !IsPlainHostName(host)) return false;
  SafeFormat(Table().names[id], kHostSize, "%s", host);
  return true;
}

void ResetEbayHosts() {
  Table().Fill();
}

std::string EbayHostAddress(int id, const char* pathAndQuery) {
  // An id out of range leaves only the scheme and the path.
  return std::string("https://") + GetEbayHost(id) + (pathAndQuery ? pathAndQuery : "");
}

std::string MobileSiteAddress() {
  return EbayHostAddress(kHostMobile, "");
}
