/*
 * Builds the fixed site records from one constant table. CreateSite turns a row into a CEbaySite:
 * it derives the cgi address from the domain and sets the domain, the UK style and the
 * daylight-saving rule. FillSiteTable makes one record per row for the settings' site list.
 */
#include "site/SiteTable.h"

#include <string>

#include "site/EbaySite.h"
#include "base/ObjectList.h"

namespace {
// Each kSites initialiser gives these fields in this order, so a change here has to be made in
// every row.
struct SiteRow {
  const char* Name;
  const char* Language;
  const char* Domain;
  int CurrencyId;
  int GmtHours;
  int DaylightSaving;
  int CountryId;
  int UkStyle;
  DstRule Rule;
};

// Both Belgian sites carry "fr-be"; India's offset is kept in whole hours.
const SiteRow kSites[kSiteCount] = {
    {"eBay US", "en-us", "ebay.com", 1, -8, 1, 1, 0, DstRule::NorthAmerica},
    {"eBay UK", "en-gb", "ebay.co.uk", 2, 0, 1, 3, 1, DstRule::Europe},
    {"eBay Canada", "en-ca", "ebay.ca", 6, -5, 1, 2, 0, DstRule::NorthAmerica},
    {"eBay Australia", "en-au", "ebay.com.au", 3, 10, 1, 15, 0, DstRule::Australia},
    {"eBay Germany", "de", "ebay.de", 4, 1, 1, 77, 1, DstRule::Europe},
    {"eBay Italy", "it", "ebay.it", 4, 1, 1, 101, 1, DstRule::Europe},
    {"eBay Austria", "de-at", "ebay.at", 4, 1, 1, 16, 1, DstRule::Europe},
    {"eBay France", "fr", "ebay.fr", 4, 1, 1, 71, 1, DstRule::Europe},
    {"eBay Belgium Dutch", "fr-be", "benl.ebay.be", 4, 1, 1, 23, 1, DstRule::Europe},
    {"eBay Belgiun French", "fr-be", "befr.ebay.be", 4, 1, 1, 23, 1, DstRule::Europe},
    {"eBay Netherlands", "nl", "ebay.nl", 4, 1, 1, 146, 1, DstRule::Europe},
    {"eBay Spain", "es", "ebay.es", 4, 1, 1, 186, 1, DstRule::Europe},
    {"eBay Switzerland", "de-ch", "ebay.ch", 5, 1, 1, 193, 1, DstRule::Europe},
    {"eBay Ireland", "en-ie", "ebay.ie", 4, 0, 1, 99, 1, DstRule::Europe},
    {"eBay Poland", "pl", "ebay.pl", 8, 1, 1, 163, 1, DstRule::Europe},
    {"eBay Singapore", "zh-sg", "ebay.com.sg", 17, 8, 0, 180, 0, DstRule::None},
    {"eBay China", "zh-cn", "ebay.cn", 10, 8, 0, 45, 0, DstRule::None},
    {"eBay Hong Kong", "zh-hk", "ebay.com.hk", 12, 8, 0, 92, 0, DstRule::None},
    {"eBay India", "hi", "ebay.in", 7, 5, 0, 95, 0, DstRule::None},
};
}  // namespace

CEbaySite* CreateSite(int index) {
  if (index < 0 || index >= kSiteCount) return nullptr;
  const SiteRow& row = kSites[index];
  std::string cgi = std::string("http://cgi.") + row.Domain + "/ws/eBayISAPI.dll";
  auto* site = new CEbaySite(row.CurrencyId, row.Name, row.Language, cgi.c_str(), row.GmtHours,
                             row.DaylightSaving, row.CountryId);
  site->SetDomain(row.Domain, row.UkStyle);
  site->SetDstRule(row.Rule);
  return site;
}

void FillSiteTable(CObjectList& sites) {
  // Every index here is in range, so no null record is added. The list receives the new pointers,
  // and each id equals the table index.
  for (int i = 0; i < kSiteCount; ++i) sites.Add(i, CreateSite(i));
}
