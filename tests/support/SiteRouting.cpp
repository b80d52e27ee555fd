/*
 * Routes the program to a fake site with the same three values, either through the stored profile
 * options or in a loaded settings object.
 */
#include "tests/support/SiteRouting.h"

#include "base/SafeText.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "tests/support/FakeAuctionSite.h"

namespace {
constexpr const char* kSection = "Options\\Internet";
}

std::string SiteConnectTo(const FakeAuctionSite& site) {
  std::string connect;
  // Every entry is followed by a separator, so entries a and b give "a;b;".
  for (const std::string& entry : site.ConnectToEntries()) connect += entry + ";";
  return connect;
}

void WriteSiteRouting(const FakeAuctionSite& site) {
  WriteProfileStringEx(kSection, "CaFile", site.CaFile().c_str());
  WriteProfileStringEx(kSection, "ConnectTo", SiteConnectTo(site).c_str());
  WriteProfileIntEx(kSection, "UseProxy", 0);
}

void UseSiteRouting(CAppSettings& settings, const FakeAuctionSite& site) {
  SafeFormat(settings.CaFile, sizeof(settings.CaFile), "%s", site.CaFile().c_str());
  SafeFormat(settings.ConnectTo, sizeof(settings.ConnectTo), "%s", SiteConnectTo(site).c_str());
  settings.UseProxy = 0;
}

void ForgetSiteRouting() {
  // Deletes exactly the three keys that WriteSiteRouting writes.
  for (const char* key : {"CaFile", "ConnectTo", "UseProxy"}) DeleteProfileValueEx(kSection, key);
}
