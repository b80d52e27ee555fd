// Runs the fake auction site by hand: prints its ports, the CA file to trust
// and the connect-to entries (what Options.ini's "Options\Internet" "CaFile"
// and "ConnectTo" take), serves every flow's pages (time, sign-in, items),
// answers other addresses with a status page, lists the requests it has
// seen and stops on Enter. Built from the test support library.
#include <cstdio>
#include <string>

#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSiteFlows.h"

int main() {
  FakeAuctionSite site;
  site.SetFallback([](const FakeRequest& r, FakeSiteState&) {
    FakeResponse resp = FakeResponse::Html("<html><body><p>Fake site: " + r.method + " " + r.host + r.target +
                                           "</p></body></html>");
    resp.status = 404;
    resp.reason = "Not Found";
    return resp;
  });
  RegisterAllFlows(site);
  if (!site.Start()) {
    std::fprintf(stderr, "fakesite: could not start\n");
    return 1;
  }
  std::printf("HTTP port  %d\nHTTPS port %d\nCA file    %s\n", site.HttpPort(), site.HttpsPort(),
              site.CaFile().c_str());
  std::string joined;
  for (const std::string& e : site.ConnectToEntries()) {
    std::printf("connect-to %s\n", e.c_str());
    joined += e + ";";
  }
  std::printf("Options.ini [Options\\Internet]: CaFile=%s ConnectTo=%s\n", site.CaFile().c_str(),
              joined.c_str());
  std::printf(
      "The program takes them only in a test start: with TARNWICK_DATA_ROOT set to a data folder of "
      "its own and TARNWICK_TEST_ROUTING=1.\n");
  std::printf("Press Enter to stop.\n");
  std::fflush(stdout);
  std::getchar();
  for (const FakeRequest& r : site.Requests())
    std::printf("%s %s%s %s\n", r.method.c_str(), r.https ? "https://" : "http://", r.host.c_str(),
                r.target.c_str());
  site.Stop();
  return 0;
}
