// The pieces of a refresh fit together: the item address built for the
// site, fetched over HTTPS by the transport from the fake site under the
// real host name, and the answer read into the auction record.
#include <gtest/gtest.h>

#include <string>
#include "engine/pages/AuctionPageParsers.h"
#include "engine/http/HttpStream.h"
#include "engine/http/StreamRequest.h"
#include "auctions/AuctionItem.h"
#include "site/EbayUrls.h"
#include "base/SyncObjects.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeSitePages.h"
#include "tests/support/TestDataRoot.h"
#include "tests/support/TestPaths.h"

TEST(ItemRefreshOverFakeSite, ItemPageFetchedAndReadIntoTheRecord) {
  UseTestDataRoot();
  std::string scope = ".refresh" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  ASSERT_EQ(InitCurlGlobal(), 0);

  std::string address;
  BuildItemUrl(kUrlItemPage, nullptr, "110011223344", "lampseller", address);
  ASSERT_EQ(address.rfind("https://", 0), 0u) << address;
  size_t pathAt = address.find('/', 8);
  std::string host = address.substr(8, pathAt - 8);
  std::string path = address.substr(pathAt, address.find('?') - pathAt);

  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  const std::string page = LoadFixturePage("item_auction.html");
  site.On(host, path, [&page](const FakeRequest&, FakeSiteState&) { return FakeResponse::Html(page); });

  TempFolder temp, comm;
  CTransportOptions options;
  options.tempFolder = temp.Path();
  options.extraCaFile = site.CaFile();
  options.connectTo = site.ConnectToEntries();
  CHttpStream stream;
  stream.SetOptions(options);
  stream.SetCookieUser("Default", comm.Path().c_str());
  CStreamRequest request;
  request.PrepareStream(nullptr, "", 2, nullptr);
  request.url = address;
  ASSERT_EQ(stream.Perform(request), 0);

  auto seen = site.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].https);
  EXPECT_EQ(seen[0].host, host);  // the real host name travels; only the connection is routed

  CAuctionItem auction;
  CopyItemText(auction.ItemNumber, "110011223344");
  ASSERT_EQ(ProcessItemPage(request.response, &auction), 0);
  EXPECT_STREQ(auction.Title, "Brass Lamp & Shade");
  EXPECT_EQ(auction.CurrentPrice, 2350);
  EXPECT_STREQ(auction.Seller, "lampseller");
  EXPECT_EQ(auction.EndTime.GetTime(), CTime(2026, 12, 6, 5, 39, 19).GetTime());

  site.Stop();
  CleanupCurlGlobal();
  GetSyncObjects().CloseSyncObjects();
}
