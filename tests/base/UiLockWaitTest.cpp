// A numbered lock wanted by the window thread while another thread holds
// it: the wait ends at its bound (or as soon as the lock is let go), and
// meanwhile the thread's windows answer the messages other threads send
// them, while what is posted to them waits until the wait is over; the wait
// that gives up is one line of the log. The test program's main thread is
// its registered UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/LockCapabilities.h"
#include "base/SyncObjects.h"
#include "base/UiLockWait.h"
#include "framework/UiWaitGuard.h"
#include "base/UiThread.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"
#include "tests/support/SentMessageWaiting.h"

namespace {
constexpr UINT kPosted = WM_APP + 502;
constexpr UINT kSent = WM_APP + 503;
int g_handled = 0;
int g_handledInWait = 0;
int g_handledPosted = 0;
int g_painted = 0;
LRESULT CALLBACK CountPosted(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT paint;
    ::BeginPaint(window, &paint);
    ::EndPaint(window, &paint);
    ++g_painted;
    return 0;
  }
  if (msg == kSent) {
    ++g_handled;
    if (IsInsideUiWait()) ++g_handledInWait;
    return 0;
  }
  if (msg == kPosted) {
    ++g_handledPosted;
    return 0;
  }
  return ::DefWindowProcA(window, msg, wp, lp);
}

class UiLockWaitTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string scope = ".uiw" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &CountPosted;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwUiLockWaitTest";
    ::RegisterClassA(&wc);
    window = ::CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    g_handled = 0;
    g_handledInWait = 0;
    g_handledPosted = 0;
    g_painted = 0;
  }
  void TearDown() override {
    if (window != nullptr) ::DestroyWindow(window);
    GetSyncObjects().CloseSyncObjects();
  }
  HWND window = nullptr;
};
}  // namespace

TEST_F(UiLockWaitTest, TheWaitEndsAtItsBoundOrWhenFreeAndOnlySentMessagesAreHandled) {
  ASSERT_TRUE(IsRegisteredUiThread());
  struct Case {
    // The other thread lets the lock go once its message was answered;
    // else the wait ends at its bound.
    bool letGo;
    DWORD boundMs;  // the window thread's bound (a safety net when let go)
    int taken;
  } cases[] = {{false, 800, 0}, {true, 60000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boundMs);
    g_handled = 0;
    g_handledInWait = 0;
    g_handledPosted = 0;
    ::ShowWindow(window, SW_SHOWNA);
    PumpUntil([] { return g_painted > 0; }, 5000);
    g_painted = 0;
    const int logged = LogLinesWith("was not had within");
    HeldLock busy(kLockSettings);
    ASSERT_TRUE(busy.Held());
    const int waits = UiWaitsBegun();
    std::atomic<bool> done{false};
    std::thread other([&] {
      // Its window to paint again, a message posted, one sent: while the
      // window thread waits, when the holder ends the wait; already waiting
      // as it begins, when its bound does (however late this thread runs,
      // they cannot come after the bound).
      if (c.letGo)
        for (int i = 0; i < 2000 && UiWaitsBegun() == waits; ++i) ::Sleep(5);
      ::InvalidateRect(window, nullptr, FALSE);
      ::PostMessageA(window, kPosted, 0, 0);
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutA(window, kSent, 0, 0, SMTO_NORMAL, 60000, &answer);
      if (c.letGo) busy.Release();
      done = true;
    });
    const bool queued = c.letGo || UntilSentMessageWaits();
    const DWORD start = ::GetTickCount();
    const int taken = AcquireLockLettingWindowsRun(kLockSettings, c.boundMs);
    const DWORD spent = ::GetTickCount() - start;
    const int postedInWait = g_handledPosted;
    const int sentInWait = g_handled;
    const int paintedInWait = g_painted;
    if (taken) ReleaseLock(kLockSettings);
    PumpUntil([&] { return done.load() && g_handledPosted > 0; }, 60000);
    other.join();
    EXPECT_TRUE(queued);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(sentInWait, 1) << "the sent message was answered during the wait";
    EXPECT_EQ(g_handledInWait, 1) << "the sent message was answered inside the wait";
    EXPECT_EQ(postedInWait, 0) << "a posted message was handled inside the wait";
    EXPECT_GE(paintedInWait, 1) << "the window was not painted during the wait";
    EXPECT_EQ(g_handledPosted, 1) << "the posted message was handled after the wait";
    if (c.taken) {
      EXPECT_LT(spent, c.boundMs) << "taken as soon as it was let go";
      EXPECT_EQ(LogLinesWith("was not had within"), logged);
    } else {
      EXPECT_GE(spent, c.boundMs - 50);
      EXPECT_EQ(LogLinesWith("was not had within"), logged + 1);
    }
  }
}

// LockSettingsOrLog on the window thread is bounded; on another thread it
// asks again until it has the lock.
TEST_F(UiLockWaitTest, TheWaitAndLogHelperIsBoundedOnlyOnTheWindowThread) {
  const char* line = "a planted step waits for the settings";
  const int logged = LogLinesWith(line);
  {
    HeldLock busy(kLockSettings, 8000);
    ASSERT_TRUE(busy.Held());
    const DWORD start = ::GetTickCount();
    const bool had = LockSettingsOrLog(line);
    if (had) UnlockSettings();
    EXPECT_FALSE(had);
    EXPECT_LT(::GetTickCount() - start, kUiLockBoundMs + 1500);
    EXPECT_FALSE(busy.LetGo());
  }
  EXPECT_EQ(LogLinesWith(line), logged + 1);
  HeldLock busy(kLockSettings, 1000);
  ASSERT_TRUE(busy.Held());
  bool had = false;
  std::thread other([&] {
    had = LockSettingsOrLog(line);
    if (had) UnlockSettings();
  });
  other.join();
  EXPECT_TRUE(had);
}
