// The 19 fixed eBay country sites, in the order of the option
// "PreferredSite" (0 eBay US, 1 eBay UK). The settings object fills its
// owning site list from here when it loads.
#pragma once

class CEbaySite;
class CObjectList;

constexpr int kSiteCount = 19;
constexpr int kSiteUs = 0;
constexpr int kSiteUk = 1;

// A new record of site `index` (0 to 18), with its hosts, time zone and
// daylight-saving rule; null for any other index. The caller owns it.
CEbaySite* CreateSite(int index);

// Appends the 19 sites to the list, in table order, each with its index as id.
void FillSiteTable(CObjectList& sites);
