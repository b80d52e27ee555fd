// The pre-bid, the bid and Buy It Now against the fake site: their exact
// addresses and bodies, the bounded repeats, and the rulings that keep a bid
// from reporting "ready" without posting, from bidding an old amount and
// from posting a second confirmation after eBay answered one.
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/executor/BidOperations.h"
#include "engine/executor/BidRequestTexts.h"
#include "tests/engine/executor/ExecutorFixture.h"
#include "tests/support/FakeBidFlow.h"

namespace {

constexpr char kItem[] = "330000000001";

class BidOperationsTest : public ExecutorTest {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    RegisterBidPages(site);
    AddAccount("sniper", "hunter 2&");
    site.WithState([](FakeSiteState& s) {
      FakeItem& item = s.AddItem(kItem, "Brass sextant", 1000, s.Now() + 3600);
      item.fields["competing"] = "2000";
      return 0;
    });
    auction = std::make_unique<CAuctionItem>(0);
    CopyItemText(auction->ItemNumber, kItem);
    auction->MaxBid = 5000;
    auction->BidQuantity = 1;
    CEbayWorker signIn;
    ASSERT_EQ(signIn.IntSignIn(nullptr, nullptr), 0);
    site.ClearRequests();
    workerHolder = std::make_unique<CEbayWorker>();
  }

  void SetField(const char* name, const std::string& value) {
    site.WithState([&](FakeSiteState& s) {
      s.items[kItem].fields[name] = value;
      return 0;
    });
  }
  std::string GetField(const char* name) {
    return site.WithState([&](FakeSiteState& s) { return s.items[kItem].fields[name]; });
  }
  // "prebid" / "confirm" / "binreview" / "binconfirm" for each bid page request.
  std::vector<std::string> BidTrail() {
    std::vector<std::string> kinds;
    for (const FakeRequest& r : site.Requests()) {
      if (r.QueryValue("MfcISAPICommand") == "MakeBid")
        kinds.push_back(r.QueryValue("fp") == "2" ? "prebid" : "confirm");
      if (r.QueryValue("MfcISAPICommand") == "BinConfirm")
        kinds.push_back(r.method == "GET" ? "binreview" : "binconfirm");
    }
    return kinds;
  }

  std::unique_ptr<CAuctionItem> auction;
  std::unique_ptr<CEbayWorker> workerHolder;
  CEbayWorker& worker() { return *workerHolder; }
};

using Kinds = std::vector<std::string>;

}  // namespace

TEST(BidRequestTexts, AddressesAndBodiesAreTheOfferPagesOwn) {
  BidTexts pre = PreBidTexts("123", 12.5, 2, "a%40b");
  EXPECT_EQ(pre.path,
            "/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&fp=2&co_partnerid=&item=123&maxbid=12.50&quant=2");
  EXPECT_EQ(
      pre.body,
      "MfcISAPICommand=MakeBid&fp=2&co_partnerid=&item=123&maxbid=12.50&quant=2&siteid=0&co_partnerId=2&"
      "UsingSSL=1&user=a%40b");
  EXPECT_EQ(PreBidTexts("123", 12.5, 2, "u", "77").body.substr(pre.body.size() - 5), "u&firedFilterId=77");
  BidTexts confirm = ConfirmBidTexts("123", "K", 12.5, 1, "U", "u", "p%26");
  EXPECT_EQ(confirm.path, "/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=123&maxbid=12.50&quant=1");
  EXPECT_EQ(confirm.body,
            "MfcISAPICommand=MakeBid&item=123&key=K&maxbid=12.50&quant=1&uiid=U&mode=1&javascriptenabled=0&"
            "fromreg=1&user=u&pass=p%26");
  EXPECT_EQ(
      BuyItNowReviewTexts("123", 1).path,
      "/ws/eBayISAPI.dll?MfcISAPICommand=BinConfirm&fb=1&co_partnerid=&item=123&quantity=1&input_bin=Buy+"
      "It+Now+%3E");
  EXPECT_TRUE(BuyItNowReviewTexts("123", 1).body.empty());
  BidTexts bin = BuyItNowConfirmTexts("123", 9.99, 1, "U", "u");
  EXPECT_EQ(bin.path, "/ws/eBayISAPI.dll?MfcISAPICommand=BinConfirm&fb=1&item=123&price=9.99&quantity=1");
  EXPECT_EQ(
      bin.body,
      "MfcISAPICommand=BinConfirm&item=123&maxbid=9.99&quant=1&uiid=U&acceptbinbid=0&mode=1&userid=default&"
      "javascriptenabled=1&siteid=0&co_partnerId=2&UsingSSL=1&user=u");
  EXPECT_EQ(
      BuyItNowFilterTexts("123", 9.99, 1, "u", "7").body,
      "MfcISAPICommand=BinConfirm&fp=2&co_partnerid=&item=123&maxbid=9.99&quant=1&siteid=0&co_partnerId=2&"
      "UsingSSL=1&user=u&firedFilterId=7");
}

TEST_F(BidOperationsTest, PreBidPreparesTheConfirmationWithoutThePassword) {
  EXPECT_EQ(PreBid(worker(), auction.get()), 400);
  EXPECT_EQ(auction->PreparedResult, 400);
  EXPECT_EQ(std::string(auction->PreparedKey), GetField("bid.key"));
  EXPECT_EQ(std::string(auction->PreparedUiid), GetField("bid.uiid"));
  const std::vector<FakeRequest> record = site.Requests();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].method, "POST");
  EXPECT_EQ(record[0].host, "offer.ebay.com");
  EXPECT_EQ(record[0].FormValue("user"), "sniper");
  EXPECT_EQ(record[0].FormValue("maxbid"), "50.00");
  EXPECT_EQ(record[0].body.find("pass="), std::string::npos);
}

TEST_F(BidOperationsTest, BidWithoutPreBidRunsItAndConfirmsInOneRequest) {
  EXPECT_EQ(PlaceBid(worker(), auction.get()), 500);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "confirm"}));
  const std::vector<FakeRequest> record = site.Requests();
  EXPECT_EQ(record.back().FormValue("pass"), "hunter 2&");
  EXPECT_EQ(record.back().FormValue("mode"), "1");
  EXPECT_EQ(GetField("acceptedBids"), "1");
  EXPECT_STREQ(auction->HighBidder, "sniper");
  EXPECT_EQ(auction->PreparedKey[0], '\0');  // used once
}

TEST_F(BidOperationsTest, ChangedMaximumBidPreparesAgain) {
  ASSERT_EQ(PreBid(worker(), auction.get()), 400);
  auction->MaxBid = 6000;
  EXPECT_EQ(PlaceBid(worker(), auction.get()), 500);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "prebid", "confirm"}));
  EXPECT_EQ(site.Requests().back().FormValue("maxbid"), "60.00");
}

TEST_F(BidOperationsTest, PreBidTechnicalProblemThriceAnswersItAndPostsNothing) {
  SetField("prebid.450", "3");
  EXPECT_EQ(PlaceBid(worker(), auction.get()), 450);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "prebid", "prebid"}));
  EXPECT_EQ(GetField("acceptedBids"), "");
}

TEST_F(BidOperationsTest, PreBidTechnicalProblemTwiceIsRepeated) {
  SetField("prebid.450", "2");
  EXPECT_EQ(PreBid(worker(), auction.get()), 400);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "prebid", "prebid"}));
}

TEST_F(BidOperationsTest, FilterFormIsAnsweredOnce) {
  SetField("prebid.444", "1");
  EXPECT_EQ(PreBid(worker(), auction.get()), 400);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "prebid"}));
  EXPECT_EQ(site.Requests().back().FormValue("firedFilterId"), "77");
}

struct ConfirmCase {
  const char* name;
  const char* field;
  int times;
  int result;
  std::vector<std::string> trail;
  const char* accepted;
};

class ConfirmRepeatTest : public BidOperationsTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmRepeatTest, RepeatsAreBounded) {
  const ConfirmCase& c = GetParam();
  SetField(c.field, std::to_string(c.times));
  EXPECT_EQ(PlaceBid(worker(), auction.get()), c.result);
  EXPECT_EQ(BidTrail(), c.trail);
  EXPECT_EQ(GetField("acceptedBids"), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmRepeatTest,
    ::testing::Values(
        ConfirmCase{"543 once", "confirm.543", 1, 500, {"prebid", "confirm", "prebid", "confirm"}, "1"},
        ConfirmCase{"543 twice", "confirm.543", 2, 543, {"prebid", "confirm", "prebid", "confirm"}, ""},
        ConfirmCase{"550 once", "confirm.550", 1, 500, {"prebid", "confirm", "prebid", "confirm"}, "1"},
        ConfirmCase{"550 twice", "confirm.550", 2, 550, {"prebid", "confirm", "prebid", "confirm"}, ""},
        // The re-post is read: eBay took it, so nothing more is posted.
        ConfirmCase{"544 once", "confirm.544", 1, 500, {"prebid", "confirm", "confirm"}, "1"},
        ConfirmCase{"544 three times",
                    "confirm.544",
                    3,
                    500,
                    {"prebid", "confirm", "confirm", "prebid", "confirm", "confirm"},
                    "1"},
        ConfirmCase{
            "544 always",
            "confirm.544",
            9,
            544,
            {"prebid", "confirm", "confirm", "prebid", "confirm", "confirm", "prebid", "confirm", "confirm"},
            ""}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(BidOperationsTest, OutbidAndEndedAreFinal) {
  auction->MaxBid = 1500;
  EXPECT_EQ(PlaceBid(worker(), auction.get()), 560);
  SetField("ended", "1");
  EXPECT_EQ(PlaceBid(worker(), auction.get()), 430);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "confirm", "prebid"}));
}

TEST_F(BidOperationsTest, TransportFailureOfTheConfirmationIsNotRetried) {
  ASSERT_EQ(PreBid(worker(), auction.get()), 400);
  FakeFaultRule rule;
  rule.fault = FakeFault::ResetAfterHandling;
  rule.method = "POST";
  rule.field = "mode";
  rule.value = "1";
  site.AddFault(rule);
  const int result = PlaceBid(worker(), auction.get());
  EXPECT_GE(result, 7000);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "confirm"}));
  EXPECT_EQ(GetField("acceptedBids"), "1");
}

TEST_F(BidOperationsTest, BuyItNowReviewsThenConfirms) {
  EXPECT_EQ(BuyItNow(worker(), auction.get()), 500);
  EXPECT_EQ(BidTrail(), (Kinds{"binreview", "binconfirm"}));
  EXPECT_EQ(site.Requests().back().FormValue("maxbid"), "50.00");
  EXPECT_EQ(GetField("acceptedBids"), "1");
}

TEST_F(BidOperationsTest, SignInIsAskedForOnceThenTheReviewIsRepeated) {
  // The site forgets the session: the review asks for a sign-in.
  site.WithState([](FakeSiteState& s) {
    s.accounts["sniper"].session.clear();
    return 0;
  });
  EXPECT_EQ(PreBid(worker(), auction.get()), 400);
  EXPECT_EQ(auction->PreparedSignIn, 1);
  EXPECT_EQ(BidTrail(), (Kinds{"prebid", "prebid"}));
}

// Another auction's pre-bid waits for an answer that does not come while
// the account is signed in anew and this auction's pre-bid prepares its
// confirmation in the new session. When the waiting pre-bid gives up, the
// confirmation still goes in once, in the session it was prepared in, with
// no further sign-in.
TEST_F(BidOperationsTest, APreBidThatOutlivesASignInLeavesTheNewSessionToTheBid) {
  const char other[] = "330000000002";
  site.WithState([&](FakeSiteState& s) {
    s.AddItem(other, "Ship's bell", 1000, s.Now() + 3600);
    return 0;
  });
  FakeFaultRule hang;
  hang.fault = FakeFault::Hang;
  hang.method = "POST";
  hang.field = "item";
  hang.value = other;
  hang.times = 1;
  site.AddFault(hang);
  CAuctionItem otherAuction(0);
  CopyItemText(otherAuction.ItemNumber, other);
  otherAuction.MaxBid = 5000;
  otherAuction.BidQuantity = 1;
  CEbayWorker waiting;
  int waitingResult = 0;
  std::thread waitingPreBid([&] { waitingResult = PreBid(waiting, &otherAuction); });
  const DWORD start = ::GetTickCount();
  while (site.HangingCount() == 0 && ::GetTickCount() - start < 20000) ::Sleep(10);
  const bool hanging = site.HangingCount() == 1;
  EXPECT_TRUE(hanging);
  if (hanging) {
    // The site ends the session the waiting pre-bid went out with.
    CEbayWorker signIn;
    EXPECT_EQ(signIn.IntSignIn(nullptr, nullptr), 0);
    EXPECT_EQ(PreBid(worker(), auction.get()), 400);
  }
  site.ReleaseHangs();
  waitingPreBid.join();
  if (!hanging) return;
  EXPECT_GE(waitingResult, 7000);
  const std::string session = site.WithState([](FakeSiteState& s) { return s.accounts["sniper"].session; });

  EXPECT_EQ(PlaceBid(worker(), auction.get()), 500);
  EXPECT_EQ(GetField("acceptedBids"), "1");
  int confirms = 0, signIns = 0;
  for (const FakeRequest& r : site.Requests()) {
    if (r.QueryValue("MfcISAPICommand") == "MakeBid" && r.QueryValue("fp") != "2" &&
        r.QueryValue("item") == kItem) {
      ++confirms;
      EXPECT_EQ(r.Cookie("tw_session"), session);
    }
    if (r.query.rfind("SignInWelcome", 0) == 0) ++signIns;
  }
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(signIns, 1) << "only the sign-in that made the new session";
}

// The site closes connections idle for 500 ms, and a request that comes in
// the last 60 ms before that close crossed it on the line (as on a real
// line, where the close reaches the program only after its one-way delay):
// the connection is closed under it, unanswered. A confirmation sent at any
// moment around that close is taken once: it goes out on the connection the
// pre-bid has just used, or on a new one that resumes the TLS session, never
// on one the site may be closing.
TEST_F(BidOperationsTest, AConfirmationSentAroundTheSitesIdleCloseIsTakenOnce) {
  site.SetIdleDropMilliseconds(500, 60);
  struct Case {
    const char* name;
    DWORD idleMs;        // from the pre-bid's answer to the confirmation
    bool ownConnection;  // the confirmation surely goes on a connection of its own
  } cases[] = {
      {"right after the pre-bid", 0, false}, {"well before the close", 300, true},
      {"just before the close", 450, true},  {"as the close comes", 480, true},
      {"just after the close", 520, true},   {"long after the close", 800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no kept connection: the pre-bid is not what
    // is tried here.
    site.DropIdleConnections();
    ::Sleep(100);
    const int acceptedBefore = std::atoi(GetField("acceptedBids").c_str());
    site.ClearRequests();
    ASSERT_EQ(PreBid(worker(), auction.get()), 400);
    ::Sleep(c.idleMs);
    EXPECT_EQ(PlaceBid(worker(), auction.get()), 500);
    EXPECT_EQ(std::atoi(GetField("acceptedBids").c_str()), acceptedBefore + 1);
    int confirms = 0;
    for (const FakeRequest& r : site.Requests()) {
      if (r.QueryValue("MfcISAPICommand") != "MakeBid" || r.QueryValue("fp") == "2") continue;
      ++confirms;
      if (c.ownConnection) {
        EXPECT_EQ(r.onConnection, 0);
        EXPECT_TRUE(r.tlsResumed);
      }
    }
    EXPECT_EQ(confirms, 1);
  }
}
