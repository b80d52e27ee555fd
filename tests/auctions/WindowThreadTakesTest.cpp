// Every way the window thread takes lock #1 (the numbered call, a record's
// Lock, the collection's list lock, the accessors' lock switch) while
// another thread holds it: the thread answers what other threads send it
// before the take gives up, and a take asked once the program's end has
// begun (as the exit's second save asks) still waits its bound and is had
// when the holder lets go within it. The test program's main thread is its
// registered window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "auctions/AuctionList.h"
#include "base/LockSwitch.h"
#include "base/Lockable.h"
#include "base/SyncObjects.h"
#include "base/UiThread.h"
#include "tests/support/HeldLock.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMessageWaiting.h"

namespace {
constexpr UINT kSent = WM_APP + 611;
std::atomic<bool> g_taking{false};
int g_answeredWhileTaking = 0;
int g_answeredAfter = 0;

LRESULT CALLBACK CountAnswers(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kSent) {
    ++(g_taking.load() ? g_answeredWhileTaking : g_answeredAfter);
    return 0;
  }
  return ::DefWindowProcA(window, msg, wp, lp);
}

// One way to take lock #1: whether it was had (and then given back).
struct Take {
  const char* name;
  std::function<bool()> take;
};

class WindowThreadTakesTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".wtt" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CountAnswers;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwWindowThreadTakesTest";
    ::RegisterClassA(&wc);
    window = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    ClearProgramExit();
    if (window != nullptr) ::DestroyWindow(window);
    GetSyncObjects().CloseSyncObjects();
  }

  // Runs take with lock #1 held by another thread and a message of another
  // thread waiting to be answered as it begins; with letGo the holder lets
  // go once that message was answered. Whether the take had the lock.
  bool TakeWhileHeld(const Take& take, bool letGo) {
    g_answeredWhileTaking = 0;
    g_answeredAfter = 0;
    HeldLock holder(kLockData);
    EXPECT_TRUE(holder.Held());
    std::atomic<bool> done{false};
    std::thread other([&] {
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutA(window, kSent, 0, 0, SMTO_NORMAL, 60000, &answer);
      if (letGo) holder.Release();
      done = true;
    });
    EXPECT_TRUE(UntilSentMessageWaits());
    g_taking = true;
    const bool had = take.take();
    g_taking = false;
    PumpUntil([&] { return done.load(); }, 60000);
    other.join();
    return had;
  }

  HWND window = nullptr;
};
}  // namespace

TEST_F(WindowThreadTakesTest, EveryTakeAnswersSentMessagesAndKeepsItsBoundOnceTheEndHasBegun) {
  ASSERT_TRUE(IsRegisteredUiThread());
  CLockable record;
  CAuctionList list;
  const Take takes[] = {
      {"AcquireLock",
       [] {
         if (AcquireLock(kLockData) == 0) return false;
         ReleaseLock(kLockData);
         return true;
       }},
      {"CLockable::Lock",
       [&record] {
         if (record.Lock() == 0) return false;
         record.Unlock();
         return true;
       }},
      // The collection's list lock (CLockableList::Lock), as a file switch
      // takes it to empty the lists.
      {"LockList", [&list] { return list.ClearAll(0).Done(); }},
      {"CLockSwitch",
       [&record] {
         CLockSwitch guard(&record, 1);
         return guard.Held();
       }},
  };
  for (const Take& take : takes) {
    SCOPED_TRACE(take.name);
    // Held past the bound: the take gives up, after it has answered.
    EXPECT_FALSE(TakeWhileHeld(take, false));
    EXPECT_EQ(g_answeredWhileTaking, 1) << "the sent message was not answered while the take waited";
    EXPECT_EQ(g_answeredAfter, 0);
    // The end has begun: the holder lets go once answered, well within the
    // bound, and the take has the lock.
    SignalProgramExit();
    EXPECT_TRUE(TakeWhileHeld(take, true));
    EXPECT_EQ(g_answeredWhileTaking, 1) << "the sent message was not answered while the take waited";
    ClearProgramExit();
  }
}
