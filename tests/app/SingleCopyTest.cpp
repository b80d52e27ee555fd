// Two starts of the real program at the same moment on one data folder:
// one copy runs its core, the other hands over and ends, and the snipe in
// the auction file is bid once.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "app/MainApp.h"
#include "app/SingleCopy.h"
#include "settings/ProfileStore.h"
#include "tests/app/ProgramHarness.h"
#include "tests/core/SnipeScenario.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeBidFlow.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/TestDataRoot.h"

namespace {

struct Started {
  PROCESS_INFORMATION process = {};
  bool Ended() const { return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }
  int ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
  }
  HWND Window() const { return FindProgramWindow(process.dwProcessId); }
  // Closes the copy the way the harness does; killed when it does not end.
  void End() {
    if (process.hProcess == nullptr) return;
    if (!Ended()) {
      if (HWND window = Window(); window != nullptr)
        ::PostMessageA(window, GetExternalMessage(), kExternalClose, 0);
      if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 99);
        ::WaitForSingleObject(process.hProcess, 5000);
      }
    }
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = {};
  }
};

}  // namespace

TEST(SingleCopyName, OnePerUserAndDataFolder) {
  EXPECT_EQ(SingleCopyName("Ann", ""), SingleCopyName("ann", ""));
  EXPECT_NE(SingleCopyName("ann", ""), SingleCopyName("bob", ""));
  EXPECT_EQ(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", "c:\\data\\one"));
  EXPECT_NE(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", "C:\\Data\\Two"));
  EXPECT_NE(SingleCopyName("ann", "C:\\Data\\One"), SingleCopyName("ann", ""));
  EXPECT_EQ(SingleCopyName("ann", "").find('\\'), std::string::npos);
}

TEST(SingleCopyMutex, TheSecondTakerWaitsForTheFirstsWindowOrTakesOver) {
  const std::string name = SingleCopyName("single-copy-test", std::to_string(::GetCurrentProcessId()));
  // The first copy on a thread of its own: a mutex belongs to its thread.
  std::atomic<int> firstTook{-1};
  std::atomic<bool> endFirst{false};
  std::thread first([&] {
    CSingleCopy copy;
    firstTook = copy.Take(name) ? 1 : 0;
    while (!endFirst) ::Sleep(20);
  });
  while (firstTook.load() < 0) ::Sleep(10);
  ASSERT_EQ(firstTook.load(), 1);
  CSingleCopy second;
  EXPECT_FALSE(second.Take(name));
  // No window of the first copy carries the property: the wait runs out.
  const ATOM atom = ::GlobalAddAtomA("Tarnwick.SingleCopyTest");
  EXPECT_EQ(second.WaitForFirstWindow(atom, 500), nullptr);
  EXPECT_FALSE(second.Held());
  // A window of the first copy's process with the property is found.
  HWND window =
      ::CreateWindowExA(0, "STATIC", "first", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ::SetPropA(window, MAKEINTATOM(atom), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(second.WaitForFirstWindow(atom, 5000), window);
  EXPECT_FALSE(second.Held());
  ::RemovePropA(window, MAKEINTATOM(atom));
  ::DestroyWindow(window);
  // The first copy ends: the waiting start becomes the first.
  endFirst = true;
  first.join();
  EXPECT_EQ(second.WaitForFirstWindow(atom, 5000), nullptr);
  EXPECT_TRUE(second.Held());
  ::GlobalDeleteAtom(atom);
}

TEST(SingleCopyProgram, TwoStartsAtOnceRunOneCoreAndBidOnce) {
  ProgramDataScope keepSettings;
  FakeAuctionSite site;
  ASSERT_TRUE(site.Start());
  RegisterAllFlowsWithBids(site);
  const char* number = "220000000071";
  const std::time_t end = site.WithState([&](FakeSiteState& s) {
    s.AddAccount("sniper", "hunter2");
    FakeItem& item = s.AddItem(number, "Sea chest", 1000, s.Now() + 80);
    item.fields["competing"] = "2000";
    return item.endTime;
  });
  PrepareProgramData(site, true, [&] { AddSnipe(number, 5000, 5); });
  WriteProfileIntEx("Options\\Advanced", "KeepMinimizedOnImport", 0);

  Started copies[2];
  ASSERT_TRUE(LaunchProgram("", &copies[0].process));
  ASSERT_TRUE(LaunchProgram("", &copies[1].process));

  // One copy comes up; the other ends, having handed over. Never both
  // windows at once.
  bool bothWindows = false;
  int running = -1;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 90000) {
    const HWND a = copies[0].Window(), b = copies[1].Window();
    if (a != nullptr && b != nullptr) bothWindows = true;
    if (a != nullptr && copies[1].Ended()) running = 0;
    if (b != nullptr && copies[0].Ended()) running = 1;
    if (running >= 0) break;
    ::Sleep(100);
  }
  ASSERT_GE(running, 0) << "ended: " << copies[0].Ended() << " " << copies[1].Ended();
  EXPECT_FALSE(bothWindows);
  EXPECT_EQ(copies[1 - running].ExitCode(), 0);

  // The snipe goes in once, by the one core.
  const long long left = end - site.WithState([](FakeSiteState& s) { return s.Now(); });
  const DWORD waitMs = static_cast<DWORD>((left > 0 ? left : 0) + 20) * 1000;
  const DWORD waited = ::GetTickCount();
  while (CountKind(site.Requests(), number, "confirm") == 0 && ::GetTickCount() - waited < waitMs) {
    // A second core would show as a second window now.
    if (copies[1 - running].Window() != nullptr) bothWindows = true;
    ::Sleep(200);
  }
  ::Sleep(5000);
  EXPECT_FALSE(copies[running].Ended());
  copies[0].End();
  copies[1].End();
  EXPECT_FALSE(bothWindows);
  EXPECT_EQ(CountKind(site.Requests(), number, "confirm"), 1);
  EXPECT_EQ(site.WithState([&](FakeSiteState& s) { return s.items[number].fields["acceptedBids"]; }), "1");
  site.Stop();
}
