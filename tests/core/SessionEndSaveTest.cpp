// The save at the end of the Windows session runs wherever the window
// thread happens to wait when the system's message comes (a file command's
// wait in the auction file's queue, a wait for a numbered lock) while
// another thread holds the auction file: it is not refused there, as the
// process ends right after it, but waits within its bound and writes the
// file once the holder leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "auctions/AuctionFileGate.h"
#include "base/UiLockWait.h"
#include "framework/UiWaitGuard.h"
#include "settings/SettingsSaveNotice.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/HeldLock.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestPaths.h"

namespace {
constexpr UINT kSessionEnds = WM_APP + 41;
constexpr char kSessionEndSave[] = "the save at the session's end";

CAppCore* g_core = nullptr;
std::atomic<int> g_answer{-1};

// Stands in for the main window's end-of-session handler.
LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == kSessionEnds) {
    g_answer = g_core->SaveAtSessionEnd();
    return 0;
  }
  return ::DefWindowProcA(window, message, wp, lp);
}

HWND MakeSessionWindow() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = SessionWindowProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TwSessionEndSave";
  ::RegisterClassA(&wc);
  return ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                           nullptr);
}

class SessionEndSaveTest : public CoreFixture {
protected:
  void TearDown() override {
    GetAuctionFileGate().SetOrderSeam(nullptr);
    RestartSettingsNotices();
    CoreFixture::TearDown();
  }
};
}  // namespace

TEST_F(SessionEndSaveTest, TheSaveInsideAWaitOfTheWindowThreadWritesTheFileOnceTheHolderLeaves) {
  enum class Outer { kFileCommand, kNumberedLock };
  struct Case {
    const char* name;
    Outer outer;
    const char* number;
  } cases[] = {
      {"a file command waiting in the auction file's queue", Outer::kFileCommand, "110000000091"},
      {"a wait for a numbered lock", Outer::kNumberedLock, "110000000092"},
  };
  const HWND window = MakeSessionWindow();
  ASSERT_NE(window, nullptr);
  g_core = m_core.get();
  CAuctionFileGate& gate = GetAuctionFileGate();
  const std::string name = GetAuctionFile().GetFileName();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileA(name.c_str());
    AddAuction(c.number);
    g_answer = -1;
    // The holder leaves once the session's save has asked for the file.
    HANDLE asked = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    gate.SetOrderSeam([asked](CAuctionFileGate::Step step, const char* who) {
      if (step == CAuctionFileGate::Step::kAsked && std::strcmp(who, kSessionEndSave) == 0) ::SetEvent(asked);
    });
    HANDLE holding = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> held{false};
    std::thread holder([&] {
      held = gate.Enter("an import's merge", 0);
      ::SetEvent(holding);
      // A safety bound only: the session's save asks well before.
      ::WaitForSingleObject(asked, 10000);
      if (held) gate.Leave();
    });
    ASSERT_EQ(::WaitForSingleObject(holding, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(held);
    std::unique_ptr<HeldLock> lock;
    if (c.outer == Outer::kNumberedLock) lock = std::make_unique<HeldLock>(kLockRequestQueue);
    // The system's message comes once the window thread waits.
    const int waitsBefore = UiWaitsBegun();
    std::thread system([&] {
      for (int i = 0; i < 2000 && UiWaitsBegun() == waitsBefore; ++i) ::Sleep(5);
      ::SendMessageA(window, kSessionEnds, 0, 0);
      if (lock) lock->Release();
    });
    bool outerHad = false;
    if (c.outer == Outer::kFileCommand) {
      CAuctionFileSwitch command("File Open", 3);
      outerHad = command.Held();
    } else {
      outerHad = AcquireLockLettingWindowsRun(kLockRequestQueue, 20000) != 0;
      if (outerHad) ReleaseLock(kLockRequestQueue);
    }
    system.join();
    holder.join();
    gate.SetOrderSeam(nullptr);
    ::CloseHandle(asked);
    ::CloseHandle(holding);
    EXPECT_TRUE(outerHad) << "the wait it ran inside went on";
    EXPECT_EQ(g_answer.load(), 0) << LogTextsWith("ettings") << LogTextsWith("ock #");
    EXPECT_NE(ReadWholeFile(name).find(c.number), std::string::npos) << "the auctions were not written";
    EXPECT_EQ(gate.Holder(), "");
  }
  ::DestroyWindow(window);
}
