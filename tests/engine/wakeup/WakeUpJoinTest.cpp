// The owner's wait for a waiter that is still at work (the network repair
// after a firing): what the waiter sends meanwhile is handled inside a wait
// of the window thread, marked as such, so that the handlers leave their
// work for the window's own loop as they do in the program's other waits.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/wakeup/WakeUp.h"
#include "framework/UiWaitGuard.h"

namespace {

std::atomic<int> g_fired{0};
std::atomic<int> g_firedInsideWait{0};
HANDLE g_repairing = nullptr;

LRESULT CALLBACK JoinOwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kWakeUpMessage) {
    if (wp == static_cast<WPARAM>(kWakeFired)) {
      ++g_fired;
      if (IsInsideUiWait()) ++g_firedInsideWait;
    }
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

void NoTool(const char*, const char*) {}

// The repair has begun: the waiter has taken the firing for its own.
void RepairBegins() {
  ::SetEvent(g_repairing);
}

}  // namespace

TEST(WakeUpJoinTest, TheFiringToldDuringACancelComesInsideAMarkedWait) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &JoinOwnerProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwWakeUpJoinOwner";
  ::RegisterClassA(&wc);
  HWND owner = ::CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  g_repairing = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_fired = 0;
  g_firedInsideWait = 0;
  GetWakeUpOptions().RunTool = &NoTool;
  GetWakeUpOptions().MonitorOn = &RepairBegins;
  {
    CWakeUp wake;
    ASSERT_EQ(wake.SetTime(owner, CTime::GetCurrentTime() + CTimeSpan(2)), 1);
    // This thread takes no message until the waiter has fired: its notice
    // can come only inside the cancel's wait for it.
    ASSERT_EQ(::WaitForSingleObject(g_repairing, 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsInsideUiWait());
    wake.Cancel(0, 0);
    EXPECT_EQ(g_fired.load(), 1);
    EXPECT_EQ(g_firedInsideWait.load(), 1) << "the waiter's notice came inside an unmarked wait";
    EXPECT_FALSE(IsInsideUiWait());
  }
  GetWakeUpOptions().RunTool = nullptr;
  GetWakeUpOptions().MonitorOn = nullptr;
  ::CloseHandle(g_repairing);
  ::DestroyWindow(owner);
}
