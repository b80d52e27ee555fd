// The wake-up timer's notice and the power notices that come while the
// window thread waits for a lock of a command: neither waits for the
// auction data (lock #1) inside that wait, which another thread may hold;
// what they do with the auctions is done after the command.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "base/DiagnosticFlags.h"
#include "base/LockCapabilities.h"
#include "base/SyncObjects.h"
#include "engine/wakeup/WakeUp.h"
#include "framework/UiWaitGuard.h"
#include "resources/resource.h"
#include "site/EbayClock.h"
#include "tests/app/program/MainWindowFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/MessagePump.h"

namespace {

constexpr const char* kDataNotHad = "Lock #1 (data) was not had";
constexpr const char* kFiredTraced = "WaitTimer Signaled";

struct NoticeCase {
  const char* name;
  // Sends the notice to the window from another thread.
  std::function<void(HWND)> send;
};

const NoticeCase kNotices[] = {
    {"the wake-up timer fired",
     [](HWND window) {
       CTime wake = CTime::GetCurrentTime();
       ::SendMessageA(window, kWakeUpMessage, kWakeFired, reinterpret_cast<LPARAM>(&wake));
     }},
    {"the computer asks to sleep",
     [](HWND window) { ::SendMessageA(window, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0); }},
    {"the computer goes to sleep",
     [](HWND window) { ::SendMessageA(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0); }},
};

}  // namespace

TEST_F(MainWindowTest, WakeAndPowerNoticesInsideAWaitDoNotWaitForTheAuctions) {
  Open();
  CEbayClock& clock = GetEbayClock();
  clock.SetNowSource([this] { return localNow; });
  clock.SyncLocalTime = localNow;
  clock.SyncEbayTime = localNow - CTimeSpan(7 * 3600);
  const std::string number = "480000000600";
  AddAuction(number.c_str(), kStateOpen, 10, 2000 + 10);
  // The wake-up's trace tells when the fired notice was handled.
  SetDiagnosticFlag(kTraceWakeUp, 1);
  for (const NoticeCase& c : kNotices) {
    SCOPED_TRACE(c.name);
    // The next bid is known: the wake-up is armed for it.
    armed.clear();
    ::SendMessageA(dlg->m_hWnd, WM_COMMAND, ID_CMD_CHECK_SUSPEND, 0);
    ASSERT_EQ(armed.size(), 1u);
    armed.clear();
    const int firedBefore = LogLinesWith(kFiredTraced);
    const int notHadBefore = LogLinesWith(kDataNotHad);

    HeldLock data(kLockData);
    HeldLock settings(kLockSettings);
    ASSERT_TRUE(data.Held());
    ASSERT_TRUE(settings.Held());
    const int waitsBefore = UiWaitsBegun();
    std::atomic<bool> told{false};
    std::thread notifier([&] {
      // Once the window thread waits for the settings.
      for (int i = 0; i < 2000 && UiWaitsBegun() == waitsBefore; ++i) ::Sleep(5);
      c.send(dlg->m_hWnd);
      told = true;
      settings.Release();
    });
    const bool had = LockSettingsOrLog("a step of the test waits for the settings");
    if (had) UnlockSettings();
    notifier.join();
    const int firedInWait = LogLinesWith(kFiredTraced);
    const int notHadInWait = LogLinesWith(kDataNotHad);
    data.Release();

    EXPECT_TRUE(told.load());
    EXPECT_EQ(notHadInWait, notHadBefore) << "a notice waited for the auction data inside the wait";
    EXPECT_EQ(firedInWait, firedBefore) << "the fired notice was handled inside the wait";
    // After the command, with the auctions free again: the fired notice is
    // handled, and the wake-up is checked again.
    Pump();
    ::SendMessageA(dlg->m_hWnd, WM_TIMER, 0, 0);
    if (std::string(c.name) == "the wake-up timer fired")
      EXPECT_EQ(LogLinesWith(kFiredTraced), firedBefore + 1);
    else
      EXPECT_FALSE(armed.empty()) << "the wake-up was not checked again";
  }
  SetDiagnosticFlag(kTraceWakeUp, 0);
}
