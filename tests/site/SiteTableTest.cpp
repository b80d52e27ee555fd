// The fixed site table and the sites' daylight-saving periods.
#include <gtest/gtest.h>

#include <memory>

#include "site/EbaySite.h"
#include "base/ObjectList.h"
#include "site/SiteTable.h"

namespace {
// Each test owns the sites it makes, and a null from CreateSite becomes an empty pointer that
// ASSERT_TRUE catches.
std::unique_ptr<CEbaySite> Site(int index) {
  return std::unique_ptr<CEbaySite>(CreateSite(index));
}
}  // namespace

// Checks six rows field by field. Language is compared with EXPECT_STREQ as a C string, while the
// other text fields are compared with EXPECT_EQ.
TEST(SiteTable, RowsHoldTheirFields) {
  struct Case {
    int index;
    const char* name;
    const char* language;
    // In order: currency row id, hours from GMT, daylight-saving flag, country id and the UkStyle
    // flag.
    int currency, gmt, dst, country, uk;
    const char* cgi;
  } cases[] = {
      {0, "eBay US", "en-us", 1, -8, 1, 1, 0, "http://cgi.ebay.com/ws/eBayISAPI.dll"},
      {1, "eBay UK", "en-gb", 2, 0, 1, 3, 1, "http://cgi.ebay.co.uk/ws/eBayISAPI.dll"},
      {3, "eBay Australia", "en-au", 3, 10, 1, 15, 0, "http://cgi.ebay.com.au/ws/eBayISAPI.dll"},
      {9, "eBay Belgiun French", "fr-be", 4, 1, 1, 23, 1, "http://cgi.befr.ebay.be/ws/eBayISAPI.dll"},
      {12, "eBay Switzerland", "de-ch", 5, 1, 1, 193, 1, "http://cgi.ebay.ch/ws/eBayISAPI.dll"},
      {18, "eBay India", "hi", 7, 5, 0, 95, 0, "http://cgi.ebay.in/ws/eBayISAPI.dll"},
  };
  // ASSERT stops at a missing row, because the lines after it dereference the site; the message
  // names the index.
  for (const Case& c : cases) {
    auto site = Site(c.index);
    ASSERT_TRUE(site) << c.index;
    EXPECT_EQ(site->Name, c.name);
    EXPECT_STREQ(site->Language, c.language);
    EXPECT_EQ(site->CurrencyId, c.currency);
    EXPECT_EQ(site->GmtHours, c.gmt);
    EXPECT_EQ(site->DaylightSaving, c.dst);
    EXPECT_EQ(site->CountryId, c.country);
    EXPECT_EQ(site->UkStyle, c.uk);
    EXPECT_EQ(site->CgiAddress, c.cgi);
  }
  // Indexes below zero and at kSiteCount lie outside the table, and CreateSite returns null for
  // both rather than a site.
  EXPECT_EQ(CreateSite(-1), nullptr);
  EXPECT_EQ(CreateSite(kSiteCount), nullptr);
}

// FillSiteTable appends one CEbaySite per row to the list, which is made with true; the list holds
// base pointers, cast back here, and each entry's id equals its row index.
TEST(SiteTable, FillAppendsTheNineteenSitesInOrder) {
  CObjectList sites(true);
  FillSiteTable(sites);
  ASSERT_EQ(sites.GetSize(), kSiteCount);
  // The same order as the row indexes used elsewhere in these tests, for example 3, 12 and 18.
  const char* names[kSiteCount] = {
      "eBay US",          "eBay UK",      "eBay Canada",      "eBay Australia",     "eBay Germany",
      "eBay Italy",       "eBay Austria", "eBay France",      "eBay Belgium Dutch", "eBay Belgiun French",
      "eBay Netherlands", "eBay Spain",   "eBay Switzerland", "eBay Ireland",       "eBay Poland",
      "eBay Singapore",   "eBay China",   "eBay Hong Kong",   "eBay India"};
  for (int i = 0; i < kSiteCount; ++i) {
    EXPECT_EQ(static_cast<CEbaySite*>(sites.GetAt(i))->Name, names[i]);
    EXPECT_EQ(sites.GetIdAt(i), static_cast<uint32_t>(i));
  }
}

// A 100-character language keeps only its first 63 characters.
TEST(SiteTable, LanguageIsCutToSixtyThreeCharacters) {
  CEbaySite site(1, "x", std::string(100, 'a').c_str(), "", 0, 0, 1);
  EXPECT_EQ(std::string(site.Language), std::string(63, 'a'));
}

// Each switch is checked one second either side. At the spring switch the second before is outside
// and the switch moment inside; at the autumn switch the switch moment still counts as inside and
// one second later is outside. Canada switches with the US and Germany with the UK.
TEST(SiteDst, BoundariesOfUsAndUkIn2013And2026) {
  auto us = Site(kSiteUs), uk = Site(kSiteUk), canada = Site(2), germany = Site(4);
  struct Case {
    const CEbaySite* site;
    int y, mo, d, h, mi, s;
    int inDst;
  } cases[] = {
      {us.get(), 2013, 3, 10, 1, 59, 59, 0},   {us.get(), 2013, 3, 10, 2, 0, 0, 1},
      {us.get(), 2013, 11, 3, 2, 0, 0, 1},     {us.get(), 2013, 11, 3, 2, 0, 1, 0},
      {us.get(), 2026, 3, 8, 1, 59, 59, 0},    {us.get(), 2026, 3, 8, 2, 0, 0, 1},
      {us.get(), 2026, 11, 1, 2, 0, 0, 1},     {us.get(), 2026, 11, 1, 2, 0, 1, 0},
      {us.get(), 2026, 1, 15, 12, 0, 0, 0},    {us.get(), 2026, 7, 4, 12, 0, 0, 1},
      {uk.get(), 2013, 3, 31, 0, 59, 59, 0},   {uk.get(), 2013, 3, 31, 1, 0, 0, 1},
      {uk.get(), 2013, 10, 27, 1, 0, 0, 1},    {uk.get(), 2013, 10, 27, 1, 0, 1, 0},
      {uk.get(), 2026, 3, 29, 0, 59, 59, 0},   {uk.get(), 2026, 3, 29, 1, 0, 0, 1},
      {uk.get(), 2026, 10, 25, 1, 0, 0, 1},    {uk.get(), 2026, 10, 25, 1, 0, 1, 0},
      {canada.get(), 2013, 3, 10, 2, 0, 0, 1}, {germany.get(), 2013, 10, 27, 1, 0, 0, 1},
  };
  // Passing the same time as the first and last argument, with no changed flag, asks only whether
  // that moment lies inside the period.
  for (const Case& c : cases) {
    CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(c.site->IsInDst(t, nullptr, t), c.inDst)
        << c.site->Name << " " << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

// This period starts late in one year and ends in the next, so midsummer lies between the two
// switches; the end moment is still inside and one second later is outside.
TEST(SiteDst, AustralianSummerSpansTheNewYear) {
  auto au = Site(3);
  EXPECT_EQ(au->IsInDst(CTime(2012, 10, 7, 2, 0, 0), nullptr, CTime(2012, 10, 7, 2, 0, 0)), 1);
  EXPECT_EQ(au->IsInDst(CTime(2013, 1, 15, 12, 0, 0), nullptr, CTime(2013, 1, 15, 12, 0, 0)), 1);
  EXPECT_EQ(au->IsInDst(CTime(2013, 4, 7, 3, 0, 0), nullptr, CTime(2013, 4, 7, 3, 0, 0)), 1);
  EXPECT_EQ(au->IsInDst(CTime(2013, 4, 7, 3, 0, 1), nullptr, CTime(2013, 4, 7, 3, 0, 1)), 0);
  EXPECT_EQ(au->IsInDst(CTime(2013, 7, 1, 12, 0, 0), nullptr, CTime(2013, 7, 1, 12, 0, 0)), 0);
}

// Rows 15 to 18 have no daylight saving, so even midsummer is outside, and the changed flag keeps
// its sentinel value 7 because it is not written.
TEST(SiteDst, SitesWithoutDaylightSavingNeverAreInIt) {
  for (int index : {15, 16, 17, 18}) {
    auto site = Site(index);
    int changed = 7;
    CTime summer(2013, 7, 1, 12, 0, 0);
    EXPECT_EQ(site->IsInDst(summer, &changed, summer), 0) << site->Name;
    EXPECT_EQ(changed, 7) << "left alone";
  }
}

// changed is set to 1 only when the first time lies inside the period and the third does not. A
// midsummer end against a winter now gives 1, against a summer now gives 0, and a winter first
// time gives 0.
TEST(SiteDst, ChangedMarksAPeriodThatNowIsNotIn) {
  auto us = Site(kSiteUs);
  CTime end(2013, 7, 1, 12, 0, 0);
  int changed = -1;
  EXPECT_EQ(us->IsInDst(end, &changed, CTime(2013, 1, 10, 12, 0, 0)), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(us->IsInDst(end, &changed, CTime(2013, 6, 30, 12, 0, 0)), 1);
  EXPECT_EQ(changed, 0);
  changed = -1;
  EXPECT_EQ(us->IsInDst(CTime(2013, 1, 10, 12, 0, 0), &changed, end), 0);
  EXPECT_EQ(changed, 0);
}
