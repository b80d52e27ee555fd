// The auction file's gate: recursive for its holder, serving in turn (a
// switch waits for the pass inside and goes before the passes that come
// after it, a looping holder cannot keep a waiter out), a wait that runs out
// says so and leaves the queue, and a waiting thread still handles what
// other threads send it, without waiting for the gate again inside.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

namespace {
using Step = CAuctionFileGate::Step;

// The gate's own record of who asked and who came in, in its order.
class OrderSeen {
public:
  explicit OrderSeen(CAuctionFileGate& gate) {
    gate.SetOrderSeam([this](Step step, const char* who) {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_steps.emplace_back(step, who);
    });
  }
  std::vector<std::pair<Step, std::string>> Steps() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_steps;
  }
  // Whether who has asked (it came in at once or waits its turn).
  bool Asked(const std::string& who) const {
    for (const auto& step : Steps())
      if (step.first == Step::kAsked && step.second == who) return true;
    return false;
  }
  // How often other came in after who asked and before who came in; -1 when
  // who never asked or never came in.
  int EnteredBetween(const std::string& who, const std::string& other) const {
    const auto steps = Steps();
    size_t asked = steps.size();
    for (size_t i = 0; i < steps.size(); ++i) {
      if (asked == steps.size()) {
        if (steps[i].first == Step::kAsked && steps[i].second == who) asked = i;
        continue;
      }
      if (steps[i].first == Step::kEntered && steps[i].second == who) {
        int count = 0;
        for (size_t j = asked + 1; j < i; ++j)
          if (steps[j].first == Step::kEntered && steps[j].second == other) ++count;
        return count;
      }
    }
    return -1;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<Step, std::string>> m_steps;
};
}  // namespace

// A thread that passes through the gate in a loop, 1 ms apart (and once
// more with no gap at all: it asks again as soon as it has left), and the
// window thread asking for a pass and then a switch: each is let in before
// the loop's next pass after it asked, well within its bound.
TEST_F(AuctionFileGateTest, AWaiterComesInBeforeTheNextPassOfALoopingHolder) {
  for (const DWORD gapMs : {1u, 0u}) {
    SCOPED_TRACE(gapMs);
    CAuctionFileGate gate;
    OrderSeen order(gate);
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread loop([&] {
      while (!stop) {
        if (gate.Enter("the loop", 10000)) {
          ++passes;
          ::Sleep(1);
          gate.Leave();
        }
        if (gapMs > 0) ::Sleep(gapMs);
      }
    });
    ASSERT_TRUE(Eventually([&] { return passes.load() >= 5; }));
    struct Case {
      const char* who;
      bool isSwitch;
    } cases[] = {
        {"the window's pass", false}, {"the window's switch", true}, {"the window's second pass", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.who);
      const int before = passes.load();
      ASSERT_TRUE(Eventually([&] { return passes.load() >= before + 3; }));
      const DWORD start = ::GetTickCount();
      const bool had = c.isSwitch ? gate.Close(c.who, 15000) : gate.Enter(c.who, 15000);
      const DWORD took = ::GetTickCount() - start;
      if (had) gate.Leave();
      EXPECT_TRUE(had);
      EXPECT_EQ(order.EnteredBetween(c.who, "the loop"), 0);
      EXPECT_LT(took, 5000u) << "a safety bound, far below the wait's";
    }
    stop = true;
    loop.join();
    EXPECT_EQ(gate.WaitingSwitches(), 0);
  }
}

// Passes and switches come in in the order they asked; one that gives up
// leaves its place to the next; a try comes in only when no one waits.
TEST_F(AuctionFileGateTest, TakersComeInInTheOrderTheyAskedAndOneThatGivesUpLeavesTheQueue) {
  CAuctionFileGate gate;
  OrderSeen order(gate);
  ASSERT_TRUE(gate.Enter("holder", 0));
  struct Taker {
    const char* who;
    bool isSwitch;
    DWORD timeoutMs;
    bool had;
  } takers[] = {{"first pass", false, 10000, true},
                {"a switch that gives up", true, 200, false},
                {"second pass", false, 10000, true},
                {"a switch", true, 10000, true},
                {"third pass", false, 10000, true}};
  std::vector<std::thread> threads;
  std::vector<int> results(std::size(takers), -1);
  for (size_t i = 0; i < std::size(takers); ++i) {
    threads.emplace_back([&, i] {
      const Taker& t = takers[i];
      const bool had = t.isSwitch ? gate.Close(t.who, t.timeoutMs) : gate.Enter(t.who, t.timeoutMs);
      results[i] = had ? 1 : 0;
      if (had) gate.Leave();
    });
    // Each waits in the queue before the next asks (its own ask: the step
    // of one that gives up meanwhile says nothing of it).
    ASSERT_TRUE(Eventually([&] { return order.Asked(takers[i].who); }));
  }
  bool tried = true;
  std::thread([&] { tried = gate.Enter("a try", 0); }).join();
  EXPECT_FALSE(tried) << "a try went ahead of the waiters";
  // The switch that gives up does so while the holder still holds.
  ASSERT_TRUE(Eventually([&] {
    for (const auto& step : order.Steps())
      if (step.first == Step::kGaveUp) return true;
    return false;
  }));
  gate.Leave();
  for (std::thread& thread : threads) thread.join();
  for (size_t i = 0; i < std::size(takers); ++i)
    EXPECT_EQ(results[i], takers[i].had ? 1 : 0) << takers[i].who;
  std::vector<std::string> entered;
  for (const auto& step : order.Steps())
    if (step.first == Step::kEntered) entered.push_back(step.second);
  EXPECT_EQ(entered,
            (std::vector<std::string>{"holder", "first pass", "second pass", "a switch", "third pass"}));
  EXPECT_EQ(gate.WaitingSwitches(), 0);
  EXPECT_EQ(gate.Holder(), "");
}

// The window thread waits for the gate; the holder sends it a message whose
// handler asks for the gate: it is answered not had at once (it would wait
// behind its own thread's wait), and both go on.
TEST_F(AuctionFileGateTest, AnAskInsideTheThreadsOwnWaitIsNotHadAndDoesNotWait) {
  CAuctionFileGate gate;
  OrderSeen order(gate);
  static CAuctionFileGate* s_gate = nullptr;
  static int s_answer = -1;
  s_gate = &gate;
  s_answer = -1;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = [](HWND window, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_APP + 7) {
      s_answer = s_gate->Enter("an add inside the wait", 10000) ? 1 : 0;
      if (s_answer == 1) s_gate->Leave();
      return 0;
    }
    return ::DefWindowProcA(window, msg, wp, lp);
  };
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwGateNestedAsk";
  ::RegisterClassA(&wc);
  const HWND window =
      ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  std::atomic<bool> entered{false};
  std::thread holder([&] {
    ASSERT_TRUE(gate.Enter("an import", 0));
    entered = true;
    ASSERT_TRUE(Eventually([&] { return gate.WaitingSwitches() == 1; }));
    ::SendMessageA(window, WM_APP + 7, 0, 0);
    gate.Leave();
  });
  while (!entered) ::Sleep(1);
  EXPECT_TRUE(gate.Close("File Open", 10000));
  gate.Leave();
  holder.join();
  ::DestroyWindow(window);
  EXPECT_EQ(s_answer, 0);
  for (const auto& step : order.Steps()) EXPECT_NE(step.second, "an add inside the wait") << "it waited";
}
