// The auction file's gate: recursive for its holder, a switch waits for the
// pass inside and goes before the passes that come after it, a wait that
// runs out says so, and a waiting thread still handles what other threads
// send it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "auctions/AuctionFileGate.h"
#include "base/SyncObjects.h"

namespace {
class AuctionFileGateTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".gate" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  void TearDown() override { GetSyncObjects().CloseSyncObjects(); }

  // Waits (a bounded while) until done says yes.
  static bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      ::Sleep(5);
    }
    return done();
  }
};
}  // namespace

TEST_F(AuctionFileGateTest, HolderEntersAgainAndOthersWaitUntilTheLastLeave) {
  CAuctionFileGate gate;
  ASSERT_TRUE(gate.Enter("outer", 0));
  ASSERT_TRUE(gate.Close("inner switch", 0));
  EXPECT_EQ(gate.Holder(), "outer");
  gate.Leave();
  EXPECT_TRUE(gate.IsHeldByThisThread());
  bool other = true;
  std::thread([&] { other = gate.Enter("other", 50); }).join();
  EXPECT_FALSE(other);
  gate.Leave();
  EXPECT_FALSE(gate.IsHeldByThisThread());
  EXPECT_EQ(gate.Holder(), "");
  std::thread([&] {
    other = gate.Enter("other", 50);
    if (other) gate.Leave();
  }).join();
  EXPECT_TRUE(other);
}

// A switch waits for the pass inside; a pass that comes while the switch
// waits goes after it, so the switch cannot be starved by a stream of
// passes.
TEST_F(AuctionFileGateTest, SwitchGoesBeforeLaterPasses) {
  CAuctionFileGate gate;
  std::vector<std::string> order;
  std::mutex orderMutex;
  auto note = [&](const std::string& who) {
    std::lock_guard<std::mutex> hold(orderMutex);
    order.push_back(who);
  };
  ASSERT_TRUE(gate.Enter("first pass", 0));
  std::thread switcher([&] {
    ASSERT_TRUE(gate.Close("switch", 10000));
    note("switch");
    gate.Leave();
  });
  ASSERT_TRUE(Eventually([&] { return gate.WaitingSwitches() == 1; }));
  std::thread later([&] {
    ASSERT_TRUE(gate.Enter("later pass", 10000));
    note("later pass");
    gate.Leave();
  });
  ::Sleep(50);
  note("first pass");
  gate.Leave();
  switcher.join();
  later.join();
  EXPECT_EQ(order, (std::vector<std::string>{"first pass", "switch", "later pass"}));
  EXPECT_EQ(gate.WaitingSwitches(), 0);
}

// A switch that gives up lets the passes it held back go.
TEST_F(AuctionFileGateTest, SwitchThatTimesOutOpensTheGateAgain) {
  CAuctionFileGate gate;
  std::atomic<bool> release{false};
  std::thread holder([&] {
    ASSERT_TRUE(gate.Enter("holder", 0));
    while (!release) ::Sleep(5);
    gate.Leave();
  });
  ASSERT_TRUE(Eventually([&] { return gate.Holder() == "holder"; }));
  EXPECT_FALSE(gate.Close("switch", 100));
  EXPECT_EQ(gate.WaitingSwitches(), 0);
  release = true;
  holder.join();
  EXPECT_TRUE(gate.Enter("pass", 1000));
  gate.Leave();
}

// The user-interface thread waits for the gate while the holder sends it a
// message (an import telling the list of its adds): the message is handled
// during the wait and both go on.
TEST_F(AuctionFileGateTest, WaiterHandlesMessagesSentToItsThread) {
  CAuctionFileGate gate;
  const HWND window =
      ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  std::atomic<bool> entered{false};
  std::atomic<bool> sent{false};
  std::thread holder([&] {
    ASSERT_TRUE(gate.Enter("an import", 0));
    entered = true;
    ::SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("told"));
    sent = true;
    gate.Leave();
  });
  while (!entered) ::Sleep(1);
  EXPECT_TRUE(gate.Close("File Open", 10000));
  EXPECT_TRUE(sent);
  gate.Leave();
  holder.join();
  char text[16] = {};
  ::GetWindowTextA(window, text, sizeof(text));
  EXPECT_STREQ(text, "told");
  ::DestroyWindow(window);
}

// The entered seam runs once per coming in, on the thread that came in.
TEST_F(AuctionFileGateTest, EnteredSeamNamesWhoCameIn) {
  CAuctionFileGate gate;
  std::vector<std::string> seen;
  gate.SetEnteredSeam([&](const char* who) { seen.emplace_back(who); });
  ASSERT_TRUE(gate.Enter("a scheduled import", 0));
  ASSERT_TRUE(gate.Enter("a save", 0));
  gate.Leave();
  gate.Leave();
  ASSERT_TRUE(gate.Close("File Open", 0));
  gate.Leave();
  EXPECT_EQ(seen, (std::vector<std::string>{"a scheduled import", "File Open"}));
}
