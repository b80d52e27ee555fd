// Points the program's connection options at a fake site: its host names
// resolved to the fake's loopback ports, its own CA trusted, no proxy.
#pragma once
#include <string>

class CAppSettings;
class FakeAuctionSite;

// The "ConnectTo" value for the fake's hosts.
std::string SiteConnectTo(const FakeAuctionSite& site);

// Writes "CaFile", "ConnectTo" and "UseProxy" under "Options\Internet", for
// a start that reads the options again.
void WriteSiteRouting(const FakeAuctionSite& site);

// The same in a loaded settings object.
void UseSiteRouting(CAppSettings& settings, const FakeAuctionSite& site);

// Removes what WriteSiteRouting wrote, so later tests of the process do
// not reach a stopped site.
void ForgetSiteRouting();
