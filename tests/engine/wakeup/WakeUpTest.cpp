// The wake-up timer against real waitable timers and a real owner window:
// the codes the owner hears for each step, the repair tools run on firing,
// the race between a cancel and the firing, keep-awake and the conversion of
// a local wake time to UTC across a daylight-saving change.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "base/DiagnosticFlags.h"
#include "base/EventLog.h"
#include "base/SyncObjects.h"
#include "engine/wakeup/WakeUp.h"
#include "tests/support/TestPaths.h"
#include "tests/support/MessagePump.h"

namespace {

std::mutex g_lock;
std::vector<int> g_codes;
std::vector<CTime> g_times;
std::vector<std::string> g_tools;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kWakeUpMessage) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_codes.push_back(static_cast<int>(wp));
    g_times.push_back(lp ? *reinterpret_cast<const CTime*>(lp) : CTime());
    return 0;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

void RecordTool(const char* program, const char* commandLine) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_tools.push_back(std::string(program) + "|" + commandLine);
}

void RecordMonitorOn() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_tools.push_back("monitor on");
}

std::vector<int> Codes() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_codes;
}

class WakeUpTest : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &OwnerProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwWakeUpTestOwner";
    ::RegisterClassA(&wc);
    m_owner = ::CreateWindowExA(0, "TwWakeUpTestOwner", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(m_owner, nullptr);
    Clear();
    GetWakeUpOptions().RunTool = &RecordTool;
    GetWakeUpOptions().MonitorOn = &RecordMonitorOn;
  }
  void TearDown() override {
    GetWakeUpOptions().RunTool = nullptr;
    GetWakeUpOptions().MonitorOn = nullptr;
    ::DestroyWindow(m_owner);
  }
  static void Clear() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_codes.clear();
    g_times.clear();
    g_tools.clear();
  }
  HWND m_owner = nullptr;
};

// Milliseconds since 1970 by the system clock.
int64_t NowMs() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  return static_cast<int64_t>(v.QuadPart / 10000) - 11644473600000LL;
}

TEST_F(WakeUpTest, ArmRearmFireAndCancelSendTheCodesInOrder) {
  CWakeUp wake;
  CTime first = CTime::GetCurrentTime() + CTimeSpan(60);
  CTime second = first + CTimeSpan(60);
  // arm, the same time again, a new time.
  EXPECT_EQ(wake.SetTime(m_owner, first), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed}));
  EXPECT_EQ(wake.GetArmedTime(), first);
  EXPECT_EQ(wake.SetTime(m_owner, first), 0);
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed}));
  EXPECT_EQ(wake.SetTime(m_owner, second), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed, kWakeCancelled, kWakeArmed}));
  {
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_EQ(g_times[1], first);
    EXPECT_EQ(g_times[2], second);
  }
  // The owner's own cancel; then a cancel with nothing armed says nothing.
  EXPECT_EQ(wake.Cancel(1, 0), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed, kWakeCancelled, kWakeArmed, kWakeCancelled}));
  EXPECT_FALSE(wake.IsArmed());
  EXPECT_EQ(wake.Cancel(1, 0), 0);
  EXPECT_EQ(Codes().size(), 4u);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_TRUE(g_tools.empty());
  }
}

TEST_F(WakeUpTest, FiringRepairsTheNetworkThenTellsTheOwnerAndLeavesItIdle) {
  CWakeUp wake;
  CTime due = CTime::GetCurrentTime() + CTimeSpan(2);
  ASSERT_EQ(wake.SetTime(m_owner, due), 1);
  // The bound only ends a test that never fires; a loaded machine may take long.
  ASSERT_TRUE(PumpUntil([] { return Codes().size() >= 2; }, 30000));
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed, kWakeFired}));
  {
    std::lock_guard<std::mutex> hold(g_lock);
    EXPECT_EQ(g_times[1], due);
    EXPECT_EQ(g_tools, (std::vector<std::string>{"monitor on", "ipconfig.exe|ipconfig /renew",
                                                 "arp.exe|arp -d *", "nbtstat.exe|nbtstat -R",
                                                 "nbtstat.exe|nbtstat -RR", "ipconfig.exe|ipconfig /flushdns",
                                                 "ipconfig.exe|ipconfig /registerdns"}));
  }
  EXPECT_FALSE(wake.IsArmed());
  EXPECT_EQ(wake.GetArmedTime(), CTime());
  // The fired arming is over: arming again is heard as an arming only, and
  // the signal the manual-reset timer still holds does not fire it at once.
  Clear();
  ASSERT_EQ(wake.SetTime(m_owner, CTime::GetCurrentTime() + CTimeSpan(30)), 1);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed}));
  EXPECT_TRUE(wake.IsArmed());
}

TEST_F(WakeUpTest, ACancelAtTheDueTimeEndsTheArmingExactlyOnce) {
  CWakeUp wake;
  // Cancel a little before, at and a little after the due moment.
  const int offsetsMs[] = {-40, -10, 0, 10, 40};
  for (int offset : offsetsMs) {
    // A cancel that was over 20 ms before the due moment must win. On a
    // loaded machine this thread may be run too late for that, so such a
    // case is tried again until its cancel was over in time.
    const bool mustCancel = offset < -20;
    bool checked = false;
    for (int attempt = 0; attempt < 5 && !checked; ++attempt) {
      Clear();
      CTime due = CTime::GetCurrentTime() + CTimeSpan(2);
      ASSERT_EQ(wake.SetTime(m_owner, due), 1);
      const int64_t dueMs = due.GetTime() * 1000;
      while (NowMs() < dueMs + offset) ::Sleep(1);
      wake.Cancel(1, 0);
      const bool inTime = NowMs() <= dueMs - 20;
      PumpUntil([] { return false; }, 200);
      std::vector<int> codes = Codes();
      ASSERT_EQ(codes.size(), 2u) << "offset " << offset;
      EXPECT_EQ(codes[0], kWakeArmed);
      EXPECT_TRUE(codes[1] == kWakeCancelled || codes[1] == kWakeFired) << codes[1];
      if (mustCancel && inTime) {
        EXPECT_EQ(codes[1], kWakeCancelled) << "offset " << offset;
      }
      EXPECT_FALSE(wake.IsArmed());
      checked = !mustCancel || inTime;
    }
    EXPECT_TRUE(checked) << "offset " << offset << ": no cancel was over in time in 5 tries";
  }
}

TEST_F(WakeUpTest, PastOrUnsetTimesArmNothing) {
  CWakeUp wake;
  EXPECT_EQ(wake.SetTime(m_owner, CTime::GetCurrentTime() - CTimeSpan(5)), 0);
  EXPECT_EQ(wake.SetTime(m_owner, CTime()), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_FALSE(wake.IsArmed());
}

TEST_F(WakeUpTest, DestructionCancelsWithoutTellingTheOwner) {
  {
    CWakeUp wake;
    ASSERT_EQ(wake.SetTime(m_owner, CTime::GetCurrentTime() + CTimeSpan(60)), 1);
  }
  EXPECT_EQ(Codes(), (std::vector<int>{kWakeArmed}));
}

TEST(KeepAwake, SwitchingOnTwiceAnswersOneThenZero) {
  CWakeUp wake;
  EXPECT_EQ(wake.SetKeepAwake(1), 1);
  EXPECT_EQ(wake.SetKeepAwake(1), 0);
  EXPECT_EQ(wake.SetKeepAwake(0), 1);
  EXPECT_EQ(wake.SetKeepAwake(0), 0);
}

// Central European rule: UTC+1, summer time +1 hour from the last Sunday of
// March 02:00 to the last Sunday of October 03:00.
TIME_ZONE_INFORMATION CentralEurope() {
  TIME_ZONE_INFORMATION zone = {};
  zone.Bias = -60;
  zone.StandardBias = 0;
  zone.DaylightBias = -60;
  zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  return zone;
}

TEST(LocalWakeTime, ConvertsByTheRuleOfItsOwnDate) {
  TIME_ZONE_INFORMATION zone = CentralEurope();
  struct Case {
    SYSTEMTIME local;
    SYSTEMTIME utc;
  };
  const Case cases[] = {
      // 2026: summer time from 29 March to 25 October.
      {{2026, 3, 0, 28, 12, 0, 0, 0}, {2026, 3, 0, 28, 11, 0, 0, 0}},
      {{2026, 3, 0, 29, 12, 0, 0, 0}, {2026, 3, 0, 29, 10, 0, 0, 0}},
      {{2026, 10, 0, 24, 12, 0, 0, 0}, {2026, 10, 0, 24, 10, 0, 0, 0}},
      {{2026, 10, 0, 26, 12, 0, 0, 0}, {2026, 10, 0, 26, 11, 0, 0, 0}},
      {{2026, 12, 0, 12, 23, 30, 15, 0}, {2026, 12, 0, 12, 22, 30, 15, 0}},
  };
  for (const Case& c : cases) {
    FILETIME got = {}, want = {};
    ASSERT_TRUE(LocalWakeTimeToUtc(c.local, &zone, &got));
    ASSERT_TRUE(::SystemTimeToFileTime(&c.utc, &want));
    EXPECT_EQ(got.dwLowDateTime, want.dwLowDateTime) << c.local.wMonth << "/" << c.local.wDay;
    EXPECT_EQ(got.dwHighDateTime, want.dwHighDateTime);
  }
}

}  // namespace

namespace {

TEST_F(WakeUpTest, TheTraceSwitchWritesTheTraceLinesToTheEventLog) {
  TempFolder temp;
  std::string scope = ".wk" + std::to_string(::GetCurrentProcessId());
  ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  CEventLog& log = GetEventLog();
  log.SetLogFolder(temp.Path().c_str());
  log.Init(nullptr, nullptr);
  CTime due = CTime(2030, 5, 6, 7, 8, 9);
  {
    CWakeUp wake;
    ASSERT_EQ(wake.SetTime(m_owner, due), 1);
    SetDiagnosticFlag(kTraceWakeUp, 1);  // as the trace dialog's "Wake UP" line sets it
    wake.SetTime(m_owner, due);
    ASSERT_EQ(wake.SetTime(m_owner, due + CTimeSpan(1)), 1);
    SetDiagnosticFlag(kTraceWakeUp, 0);
  }
  log.FlushFiles();
  std::string text = ReadWholeFile(log.GetLogPath());
  log.Close();
  log.SetLogFolder("");
  GetSyncObjects().CloseSyncObjects();
  // Two calls traced (the first ran before the switch), the second with its
  // system-time line.
  size_t first =
      text.find("CWakeUp::SetTime m_tTime=2030 05 06 07:08:09 - time=2030 05 06 07:08:09 - cCurrTime=");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("CWakeUp::SetTime m_tTime=2030 05 06 07:08:09 - time=2030 05 06 07:08:10"),
            std::string::npos);
  EXPECT_NE(text.find("CWakeUp::SetTime SystemTime 2030 05 06 07:08:10"), std::string::npos);
  EXPECT_EQ(text.find("SystemTime 2030 05 06 07:08:09"), std::string::npos);
}

}  // namespace

namespace {
HANDLE g_toolRelease = nullptr;
// A repair tool that hangs until the test lets it go (20 s at most).
void HangingTool(const char* program, const char* commandLine) {
  RecordTool(program, commandLine);
  ::WaitForSingleObject(g_toolRelease, 20000);
}
size_t ToolCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_tools.size();
}
}  // namespace

TEST_F(WakeUpTest, CancelAndRearmDoNotWaitForARepairThatHangsAndTheWaiterStillEndsOnItsOwn) {
  g_toolRelease = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(g_toolRelease, nullptr);
  GetWakeUpOptions().RunTool = &HangingTool;
  bool cancelReturnedWhileHanging = false;
  bool rearmedWhileHanging = false;
  {
    CWakeUp wake;
    ASSERT_EQ(wake.SetTime(m_owner, CTime::GetCurrentTime() + CTimeSpan(2)), 1);
    // The timer fires; the first tool hangs.
    ASSERT_TRUE(PumpUntil([] { return ToolCount() >= 2; }, 30000));
    wake.Cancel(1, 0);
    cancelReturnedWhileHanging = ::WaitForSingleObject(g_toolRelease, 0) == WAIT_TIMEOUT && ToolCount() == 2;
    EXPECT_EQ(wake.SetTime(m_owner, CTime::GetCurrentTime() + CTimeSpan(60)), 1);
    rearmedWhileHanging = ToolCount() == 2;
    EXPECT_TRUE(wake.IsArmed());
    // The object goes while the old waiter still hangs.
  }
  EXPECT_TRUE(cancelReturnedWhileHanging);
  EXPECT_TRUE(rearmedWhileHanging);
  ::SetEvent(g_toolRelease);
  // The old waiter runs the rest of the repair and ends by itself.
  EXPECT_TRUE(PumpUntil([] { return ToolCount() == 7; }, 30000)) << ToolCount();
  EXPECT_TRUE(PumpUntil([] { return !Codes().empty() && Codes().back() == kWakeFired; }, 10000));
  ::CloseHandle(g_toolRelease);
  g_toolRelease = nullptr;
}
