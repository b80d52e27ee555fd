// One eBay country site: its hosts, time zone, daylight-saving rule,
// currency and country. The settings object owns the 19 records of its site
// table (FillSiteTable); they do not change after start-up, so any thread
// may read them.
#pragma once
#include <string>

#include "framework/Object.h"
#include "framework/Time.h"
#include "site/DstRule.h"

class CEbaySite : public CObject {
public:
  CEbaySite(int currencyId, const char* name, const char* language, const char* cgiAddress, int gmtHours,
            int daylightSaving, int countryId);

  void SetDomain(const char* domain, int ukStyle);
  void SetDstRule(DstRule rule) { DaylightRule = rule; }

  // The daylight-saving period that begins in `year`, as local times of the
  // site's clock; false when the site keeps none.
  bool GetDstPeriod(int year, CTime* begin, CTime* end) const;

  // 1 when `time` lies in a daylight-saving period of the site (its bounds
  // included), else 0. When `changed` is given it is set to 1 when `time` is
  // in a period that `now` is not in (a change lies between them), else 0.
  int IsInDst(const CTime& time, int* changed, const CTime& now) const;
  int IsInDst(const CTime& time, int* changed = nullptr) const;

  char Language[64] = "";  // language tag
  std::string Name;        // display name
  std::string CgiAddress;  // "http://cgi.<domain>/ws/eBayISAPI.dll"
  std::string Domain;      // put in place of "ebay.com" in the address templates
  int GmtHours = 0;        // offset from GMT in whole hours
  int DaylightSaving = 0;  // 1 when the site keeps daylight saving
  int CurrencyId = 0;      // row of the currency table
  int CountryId = 0;       // eBay's country number
  int UkStyle = 0;         // 1: contact and account pages go to the UK hosts
  DstRule DaylightRule = DstRule::None;
};
