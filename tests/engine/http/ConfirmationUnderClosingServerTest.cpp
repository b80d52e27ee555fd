// Bid and Buy It Now confirmations against servers that close connections
// under the client: one that closes right after every answer without saying
// so ("Connection: close" missing), one that closes connections idle for
// 100 ms. Four threads, each with its own worker and item, buy and bid by
// turns, eight hundred confirmations for each server. Every confirmation goes
// out as the first request on a new connection, none is lost (no
// confirmation transfer fails) and none reaches the site twice (every
// confirmation the transport saw go through is one the site took, once).
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "auctions/ResultCodes.h"
#include "base/RequestCodes.h"
#include "engine/executor/BidOperations.h"
#include "engine/http/HttpStream.h"
#include "tests/engine/executor/ExecutorFixture.h"
#include "tests/support/FakeBidFlow.h"

namespace {

constexpr int kThreads = 4;
constexpr int kOperationsPerThread = 200;  // half purchases, half bids

std::string NumberOf(int thread) {
  char text[32];
  std::snprintf(text, sizeof(text), "4700000000%02d", thread);
  return text;
}

// A confirmation's request: the bid's post without the review flag, or the
// purchase's post.
bool IsConfirmation(const std::string& url, const std::string& method) {
  if (method != "POST") return false;
  if (url.find("MfcISAPICommand=BinConfirm") != std::string::npos) return true;
  return url.find("MfcISAPICommand=MakeBid") != std::string::npos && url.find("fp=2") == std::string::npos;
}

std::atomic<int> g_confirmationsSent{0};
std::atomic<int> g_confirmationsFailed{0};
std::atomic<int> g_firstFailure{0};
void CountConfirmations(const CTransferTiming& timing) {
  if (!IsConfirmation(timing.url, timing.postBody.empty() ? "GET" : "POST")) return;
  if (timing.result == 0) {
    ++g_confirmationsSent;
  } else {
    ++g_confirmationsFailed;
    int none = 0;
    g_firstFailure.compare_exchange_strong(none, kCommErrorBase + timing.result);
  }
}

struct ServerCase {
  const char* name;
  bool closeSilently;
  int idleDropMs;
};

class ConfirmationUnderClosingServerTest : public ExecutorTest,
                                           public ::testing::WithParamInterface<ServerCase> {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    RegisterBidPages(site);
    AddAccount("anna", "secret", 1);
    site.WithState([](FakeSiteState& s) {
      for (int t = 0; t < kThreads; ++t)
        s.AddItem(NumberOf(t), "Sextant", 1000, s.Now() + 7200).seller = "oldsalt";
      return 0;
    });
    CEbayWorker signIn;
    ASSERT_EQ(signIn.IntSignIn(nullptr, GetAppSettings().FindAccount("anna", 0, nullptr)), 0);
    site.ClearRequests();
  }
  void TearDown() override {
    SetTransferTimingObserver(nullptr);
    site.SetCloseSilentlyAfterEachAnswer(false);
    site.SetIdleDropMilliseconds(0);
    ExecutorTest::TearDown();
  }
};

}  // namespace

TEST_P(ConfirmationUnderClosingServerTest, EveryConfirmationGoesOnceOnANewConnection) {
  const ServerCase& c = GetParam();
  site.SetCloseSilentlyAfterEachAnswer(c.closeSilently);
  site.SetIdleDropMilliseconds(c.idleDropMs);
  g_confirmationsSent = 0;
  g_confirmationsFailed = 0;
  g_firstFailure = 0;
  SetTransferTimingObserver(&CountConfirmations);

  std::atomic<int> operations{0}, otherFailures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      CEbayWorker worker(t, nullptr);
      CAuctionItem auction(0);
      CopyItemText(auction.ItemNumber, NumberOf(t).c_str());
      CopyItemText(auction.BidUserId, "anna");
      auction.BidQuantity = 1;
      for (int i = 0; i < kOperationsPerThread; ++i) {
        const bool buy = i % 2 == 0;
        // The listing as new for each purchase; a bid above the last.
        site.WithState([&](FakeSiteState& s) {
          FakeItem& item = s.items[NumberOf(t)];
          item.fields["ended"] = "";
          item.endTime = s.Now() + 7200;
          return 0;
        });
        auction.MaxBid = 100000 + i * 100;
        const int result =
            worker.ExecuteRequest(nullptr, buy ? kRequestBuyItNow : kRequestBid, &auction, 0, 0, 0);
        ++operations;
        // A read that crossed the server's close may fail (nothing was
        // committed by it); the confirmations are counted apart.
        if (result >= kResultTransportBase) ++otherFailures;
      }
    });
  for (std::thread& thread : threads) thread.join();
  SetTransferTimingObserver(nullptr);

  int onKept = 0, received = 0;
  for (const FakeRequest& r : site.Requests()) {
    if (!IsConfirmation(r.target, r.method)) continue;
    ++received;
    if (r.onConnection != 0) ++onKept;
  }
  int accepted = 0;
  for (int t = 0; t < kThreads; ++t)
    accepted += site.WithState(
        [&](FakeSiteState& s) { return std::atoi(s.items[NumberOf(t)].fields["acceptedBids"].c_str()); });
  std::printf("[ %s ] %d operations, %d confirmations sent, %d received, %d taken, %d other failures\n",
              c.name, operations.load(), g_confirmationsSent.load(), received, accepted,
              otherFailures.load());

  EXPECT_EQ(g_confirmationsFailed.load(), 0) << "first lost: " << g_firstFailure.load();
  EXPECT_EQ(received, g_confirmationsSent.load()) << "a confirmation reached the site twice, or was lost";
  EXPECT_EQ(accepted, received);
  EXPECT_EQ(onKept, 0) << "confirmations on a kept connection";
  EXPECT_GE(received, kThreads * kOperationsPerThread * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Servers, ConfirmationUnderClosingServerTest,
                         ::testing::Values(ServerCase{"CloseAfterEveryAnswerUnannounced", true, 0},
                                           ServerCase{"IdleCloseAfter100ms", false, 100}),
                         [](const ::testing::TestParamInfo<ServerCase>& info) { return info.param.name; });
