/*
 * Sets up and tears down the client side of the transport tests in a fixed order: locks, libcurl,
 * the fake site and its two routes, then the stream's options and cookie jar. StopSiteClient
 * undoes these steps in reverse order.
 */
#include "tests/support/SiteClient.h"

#include "base/SyncObjects.h"

::testing::AssertionResult StartSiteClient(const std::string& scope, FakeAuctionSite& site,
                                           CTransportOptions& options, CHttpStream& stream,
                                           const TempFolder& temp, const TempFolder& comm) {
  // Each step returns a failure at once and leaves the earlier steps in place for StopSiteClient
  // to give back.
  if (GetSyncObjects().CreateSyncObjects(scope.c_str()) != 0)
    return ::testing::AssertionFailure() << "the locks of scope " << scope << " were not made";
  if (InitCurlGlobal() != 0) return ::testing::AssertionFailure() << "libcurl did not start";
  if (!site.Start()) return ::testing::AssertionFailure() << "the fake site did not start";
  site.On("", "/page", [](const FakeRequest& r, FakeSiteState&) {
    // Echoes the method and the body, so a test can see what the stream sent.
    return FakeResponse::Html("<p>page " + r.method + " " + r.body + "</p>");
  });
  site.On("", "/setcookie", [](const FakeRequest& r, FakeSiteState&) {
    FakeResponse resp = FakeResponse::Html("set");
    resp.SetCookie(r.QueryValue("name"), r.QueryValue("value"));
    return resp;
  });
  options.tempFolder = temp.Path();
  options.extraCaFile = site.CaFile();
  options.connectTo = site.ConnectToEntries();
  stream.SetOptions(options);
  stream.SetCookieUser("Default", comm.Path().c_str());
  return ::testing::AssertionSuccess();
}

bool HostUnderDomain(const std::string& host, const std::string& domain) {
  return host == domain || (host.size() > domain.size() &&
                            host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                            host[host.size() - domain.size() - 1] == '.');
}

void StopSiteClient(FakeAuctionSite& site) {
  site.Stop();
  CleanupCurlGlobal();
  GetSyncObjects().CloseSyncObjects();
}
