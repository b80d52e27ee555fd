// The transport under the workers' load: eight threads, each with its own
// worker as the pool gives it, refresh, pre-bid and bid on auctions of two
// accounts against the fake site over TLS with kept connections, thousands
// of transfers in all. Each thread works on auctions of its own, so that the
// site's record says which thread sent a request: no connection may carry
// the requests of two threads (libcurl does not support a connection cache
// used by two threads at once), no request may carry the cookies of the
// other account, and every operation must end with an answer of the site,
// never with a transport failure.
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "auctions/ResultCodes.h"
#include "base/RequestCodes.h"
#include "engine/executor/BidOperations.h"
#include "tests/engine/executor/ExecutorFixture.h"
#include "tests/support/FakeBidFlow.h"

namespace {

constexpr int kThreads = 8;
constexpr int kAuctionsPerThread = 4;
constexpr int kRounds = 160;
const char* const kAccounts[] = {"anna", "bruno"};

// Thread t's auction a: "44" + t (2 digits) + a (8 digits).
std::string NumberOf(int thread, int auction) {
  char text[32];
  std::snprintf(text, sizeof(text), "44%02d%08d", thread, auction);
  return text;
}

// The thread an item number belongs to; -1 for another number.
int ThreadOf(const std::string& number) {
  if (number.size() != 12 || number.compare(0, 2, "44") != 0) return -1;
  return std::atoi(number.substr(2, 2).c_str());
}

// The item a request names, in its address or its form body.
std::string ItemOf(const FakeRequest& r) {
  for (const char* field : {"item", "aid", "itemId"}) {
    std::string value = r.QueryValue(field);
    if (value.empty()) value = r.FormValue(field);
    if (!value.empty()) return value;
  }
  const size_t at = r.path.find("/itm/-/");
  return at == std::string::npos ? std::string() : r.path.substr(at + 7);
}

class TransportStressTest : public ExecutorTest {
public:
  void SetUp() override {
    ExecutorTest::SetUp();
    RegisterBidPages(site);
    for (const char* account : kAccounts) AddAccount(account, "secret", 0);
    site.WithState([](FakeSiteState& s) {
      for (int t = 0; t < kThreads; ++t)
        for (int a = 0; a < kAuctionsPerThread; ++a)
          s.AddItem(NumberOf(t, a), "Barometer", 1000, s.Now() + 7200).seller = "oldsalt";
      return 0;
    });
    // Both accounts signed in: their jars hold their sessions.
    for (const char* account : kAccounts) {
      CEbayWorker signIn;
      CEbayAccount* known = GetAppSettings().FindAccount(account, 0, nullptr);
      ASSERT_NE(known, nullptr);
      ASSERT_EQ(signIn.IntSignIn(nullptr, known), 0) << account;
    }
    site.ClearRequests();
  }
};

}  // namespace

TEST_F(TransportStressTest, EightThreadsKeepTheirConnectionsAndTheirAccountsCookiesApart) {
  std::atomic<int> transportFailures{0}, operations{0};
  std::vector<std::string> firstFailure(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      CEbayWorker worker(t, nullptr);
      std::vector<std::unique_ptr<CAuctionItem>> auctions;
      for (int a = 0; a < kAuctionsPerThread; ++a) {
        auto auction = std::make_unique<CAuctionItem>(0);
        CopyItemText(auction->ItemNumber, NumberOf(t, a).c_str());
        CopyItemText(auction->BidUserId, kAccounts[a % 2]);
        auction->MaxBid = 5000;
        auction->BidQuantity = 1;
        auctions.push_back(std::move(auction));
      }
      for (int round = 0; round < kRounds; ++round) {
        CAuctionItem* auction = auctions[static_cast<size_t>(round % kAuctionsPerThread)].get();
        // A refresh, a pre-bid and a bid on every other round.
        const int types[] = {kRequestRefresh, kRequestPreBid, kRequestBid};
        for (int type : types) {
          if (type != kRequestRefresh && round % 2 == 1) continue;
          const int result = worker.ExecuteRequest(nullptr, type, auction, 0, 0, 0);
          ++operations;
          if (result < kResultTransportBase) continue;
          ++transportFailures;
          std::string& first = firstFailure[static_cast<size_t>(t)];
          if (first.empty())
            first =
                "type " + std::to_string(type) + " on " + auction->ItemNumber + ": " + std::to_string(result);
        }
      }
    });
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(transportFailures.load(), 0);
  for (const std::string& failure : firstFailure) EXPECT_TRUE(failure.empty()) << failure;
  const std::vector<FakeRequest> record = site.Requests();
  EXPECT_GE(record.size(), 2000u) << operations.load() << " operations";
  const std::string sessions[] = {
      site.WithState([](FakeSiteState& s) { return s.accounts[kAccounts[0]].session; }),
      site.WithState([](FakeSiteState& s) { return s.accounts[kAccounts[1]].session; })};
  const std::string cookieName = site.WithState([](FakeSiteState& s) { return s.sessionCookieName; });
  std::map<int, std::set<int>> threadsOnConnection;
  int attributed = 0, withSession = 0, bids = 0;
  for (const FakeRequest& r : record) {
    const std::string item = ItemOf(r);
    const int thread = ThreadOf(item);
    if (thread < 0) continue;
    ++attributed;
    threadsOnConnection[r.connection].insert(thread);
    if (r.QueryValue("MfcISAPICommand") == "MakeBid" && r.QueryValue("fp") != "2") ++bids;
    // The auction's account is fixed by its number; its requests carry
    // that account's session or none, never the other's.
    const std::string own = sessions[std::atoi(item.substr(4).c_str()) % 2];
    const std::string cookie = r.Cookie(cookieName);
    if (cookie.empty()) continue;
    ++withSession;
    EXPECT_EQ(cookie, own) << r.method << " " << r.target << " on connection " << r.connection;
  }
  EXPECT_GT(attributed, 2000);
  EXPECT_GT(withSession, 0);
  EXPECT_GT(bids, 0);
  std::printf("%d operations, %zu requests (%d naming a thread's auction, %d bids) on %zu connections\n",
              operations.load(), record.size(), attributed, bids, threadsOnConnection.size());
  for (const auto& [connection, users] : threadsOnConnection)
    EXPECT_EQ(users.size(), 1u) << "connection " << connection << " carried the requests of " << users.size()
                                << " threads";
}
