/*
 * Registers the time, sign-in, item and item-side pages in one call.
 */
#include "tests/support/FakeSiteFlows.h"

void RegisterAllFlows(FakeAuctionSite& site) {
  RegisterTimePages(site);
  RegisterSignInPages(site);
  RegisterItemPages(site);
  RegisterItemSidePages(site);
}
