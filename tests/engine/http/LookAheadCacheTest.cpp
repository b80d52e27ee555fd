// The look-up ahead of a bid against the fake auction site reached through
// host names (not address literals), with the resolver's starts counted: the
// bid's server keeps its answer in the shared DNS cache through the look-up
// ahead (however long that look-up takes), the other hosts keep theirs, and
// the confirmation that follows looks nothing up.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/http/HttpStream.h"
#include "engine/http/LookAhead.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SiteClient.h"
#include "tests/support/TestPaths.h"

namespace {
std::string Scope() {
  return ".lookahead" + std::to_string(::GetCurrentProcessId());
}

// The look-ahead's look-up waits here while the gate is shut.
std::atomic<bool> g_gateShut{false};
std::atomic<int> g_waitingAtGate{0};
void WaitAtGate() {
  g_waitingAtGate.fetch_add(1);
  for (int i = 0; i < 2000 && g_gateShut.load(); ++i) ::Sleep(5);
}

const char kBidUrl[] = "https://offer.ebay.com/page";
const char kOtherUrl[] = "https://signin.ebay.com/page";

class LookAheadCacheTest : public ::testing::Test {
protected:
  void SetUp() override {
    site.UseOwnAuthority();
    ASSERT_TRUE(StartSiteClient(Scope(), site, options, stream, temp, comm));
    // Each host of the site under a name of its own (".localhost" names are
    // answered by libcurl itself, but through its resolver's start and its
    // DNS cache like any other); the rest by address.
    const std::string port = std::to_string(site.HttpsPort());
    options.connectTo.insert(options.connectTo.begin(), {"offer.ebay.com:443:localhost:" + port,
                                                         "signin.ebay.com:443:signin.localhost:" + port});
    for (CHttpStream* s : {&stream, &bid, &ahead}) {
      s->SetOptions(options);
      s->SetCookieUser("Default", comm.Path().c_str());
    }
  }
  void TearDown() override {
    LookAhead::SetResolveSeam(nullptr);
    g_gateShut = false;
    StopSiteClient(site);
  }

  // The stream's transfer to the address; the look-ups it made. A
  // confirmation goes out on a new connection, so it needs the address.
  int LookUpsOf(CHttpStream& on, const std::string& url, bool confirmation = false) {
    CStreamRequest r;
    r.PrepareStream(nullptr, "", 1, nullptr);
    r.url = url;
    if (confirmation) {
      r.postBody = "confirm=1";
      r.commits = 1;
    }
    EXPECT_EQ(on.Perform(r), 0) << url;
    return on.LookUpsOfLastTransfer();
  }

  TempFolder temp;
  TempFolder comm;
  FakeAuctionSite site;
  CTransportOptions options;
  CHttpStream stream;  // the refreshes' and the pre-bid's
  CHttpStream bid;     // the bid thread's
  CHttpStream ahead;   // the look-ahead's
};
}  // namespace

TEST_F(LookAheadCacheTest, TheConfirmationAfterTheLookAheadLooksNothingUpAndOtherHostsKeepTheirAnswers) {
  // The pre-bid and another host's refresh fill the shared cache.
  ASSERT_EQ(LookUpsOf(stream, kBidUrl), 1);
  ASSERT_EQ(LookUpsOf(stream, kOtherUrl), 1);
  ASSERT_EQ(LookUpsOf(stream, kBidUrl), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ahead.ResolveOnly(std::string(kBidUrl) + "?MfcISAPICommand=MakeBid");
    EXPECT_EQ(ahead.LookUpsOfLastTransfer(), 1) << "the look-ahead took the cached answer";
    site.ClearRequests();
    EXPECT_EQ(LookUpsOf(bid, kBidUrl, true), 0) << "the confirmation looked its server up";
    EXPECT_EQ(LookUpsOf(stream, kOtherUrl, true), 0) << "another host lost its cached answer";
    EXPECT_EQ(site.Requests().size(), 2u);
  }
}

// While the look-ahead's look-up hangs, the confirmation still finds the
// server's answer in the shared cache.
TEST_F(LookAheadCacheTest, AConfirmationDuringAHangingLookAheadFindsTheCachedAnswer) {
  ASSERT_EQ(LookUpsOf(stream, kBidUrl), 1);
  ASSERT_EQ(LookUpsOf(stream, kOtherUrl), 1);
  g_gateShut = true;
  g_waitingAtGate = 0;
  LookAhead::SetResolveSeam(&WaitAtGate);
  const int done = LookAhead::Done();
  stream.ResolveAhead(std::string(kBidUrl) + "?MfcISAPICommand=MakeBid");
  ASSERT_TRUE(PumpUntil([] { return g_waitingAtGate.load() > 0; }, 20000));
  EXPECT_EQ(LookUpsOf(bid, kBidUrl, true), 0) << "the confirmation looked its server up";
  EXPECT_EQ(LookUpsOf(stream, kOtherUrl, true), 0);
  g_gateShut = false;
  ASSERT_TRUE(PumpUntil([&] { return LookAhead::Done() > done; }, 20000));
  EXPECT_EQ(LookUpsOf(bid, kBidUrl, true), 0);
  EXPECT_EQ(LookUpsOf(stream, kOtherUrl, true), 0);
}
