// The scheduled imports against the fake site: the tasks that run at the
// program's start and each period after their last scheduled start, on a
// simulated clock, as scheduled runs (no dialog, no page dump, the scheduled
// source); a failed run's log line; periods that break the rule; the stamp
// of the run's own task at its start; a run that another's Cancel ended; and
// the runner's own thread, which runs one task at a time, makes a look that
// could not have the lock again, logs a start that could not make it, and
// stops with the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ScheduledImports.h"
#include "engine/http/HttpStream.h"
#include "engine/imports/ImportRun.h"
#include "engine/imports/ImportServices.h"
#include "settings/ImportTask.h"
#include "settings/ProfileStore.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/SnipeSiteTest.h"
#include "tests/support/FakeAuctionSite.h"
#include "tests/support/FakeImportPages.h"
#include "tests/support/FakeSiteFlows.h"
#include "tests/support/HeadlessCore.h"
#include "tests/support/LogLines.h"
#include "tests/support/SiteRouting.h"

namespace {

// What each run looked like when it reached its work.
struct RunSeen {
  std::string name;
  int shown;  // the progress dialog asked for
  int sheduled;
  int source;
  DWORD thread;
};

std::mutex g_mutex;
std::vector<RunSeen> g_runs;
std::atomic<int> g_running{0};
std::atomic<int> g_mostAtOnce{0};

int RecordRun(ImportWorkFunction work, CImportTask& job, int show) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_runs.push_back({job.Name, show, job.Sheduled, job.Source, ::GetCurrentThreadId()});
  }
  const int now = ++g_running;
  for (int most = g_mostAtOnce.load(); now > most && !g_mostAtOnce.compare_exchange_weak(most, now);) {}
  const int result = work(job);
  --g_running;
  return result;
}

std::vector<std::string> RunNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> names;
  for (const RunSeen& run : g_runs) names.push_back(run.name);
  return names;
}

int DumpCount(const std::string& folder) {
  int count = 0;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((folder + "\\*.zip").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do ++count;
  while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return count;
}

class ScheduledImportsTest : public CoreFixture {
protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_EQ(InitCurlGlobal(), 0);
    ASSERT_TRUE(site.Start());
    RegisterAllFlows(site);
    RegisterImportPages(site);
    UseSiteRouting(GetAppSettings(), site);
    site.WithState([](FakeSiteState& s) {
      s.values["list.items"] = "120000000001,120000000002";
      return 0;
    });
    GetImportServices() = ImportServices();
    GetImportServices().RunProgress = &RecordRun;
    g_runs.clear();
    g_running = 0;
    g_mostAtOnce = 0;
    ClearProcessExit();
    ClearProgramExit();
  }
  void TearDown() override {
    m_runner.reset();
    ClearProgramExit();
    GetImportServices() = ImportServices();
    GetAppSettings().Scheduled.DeleteAllObjects();
    site.ReleaseHangs();
    CoreFixture::TearDown();
    site.Stop();
    CleanupCurlGlobal();
  }

  // A seller import in the scheduled list.
  CImportTask* AddTask(const char* name, int hours, int minutes, int onStart) {
    auto* task = new CImportTask;
    task->Name = name;
    task->Type = kImportSeller;
    task->Url = name;
    task->TimeHour = hours;
    task->TimeMin = minutes;
    task->ImportOnStart = onStart;
    task->Sheduled = 1;
    GetAppSettings().Scheduled.Add(task);
    return task;
  }

  // The seller pages the site was asked for, by seller.
  int PagesOf(const std::string& seller) {
    int n = 0;
    for (const FakeRequest& r : site.Requests()) n += r.path.find("/sch/" + seller + "/") == 0 ? 1 : 0;
    return n;
  }

  FakeAuctionSite site;
  std::unique_ptr<CScheduledImports> m_runner = std::make_unique<CScheduledImports>();
};

}  // namespace

TEST_F(ScheduledImportsTest, TasksRunAtTheStartAndEachPeriodSinceTheirLastScheduledStart) {
  AddTask("startonly", 0, 0, 1);
  AddTask("halfhourly", 0, 30, 0);
  AddTask("hourlyfromstart", 1, 0, 1);
  CImportTask* manual = AddTask("runbyhand", 0, 45, 0);
  AddTask("never", 0, 0, 0);
  const std::string temp = GetAppSettings().GetTempFolder();
  const int dumpsBefore = DumpCount(temp);

  const CTime start = m_now;
  m_runner->SetClock([this] { return m_now; });
  m_runner->StampStart(start);
  using Names = std::vector<std::string>;
  // The program's start: the tasks that import on it.
  EXPECT_EQ(m_runner->RunDue(start, true), 2);
  EXPECT_EQ(RunNames(), (Names{"startonly", "hourlyfromstart"}));
  // The user ran one by hand 20 minutes in: its period counts from then.
  m_now = start + CTimeSpan(20 * 60);
  manual->LastScheduledStart = m_now;

  struct Step {
    int minutes;  // after the start
    Names ran;
  };
  const Step steps[] = {
      {29, {}},
      {30, {"halfhourly"}},
      {45, {}},  // by hand at 20: due at 65
      {59, {}},
      {60, {"halfhourly", "hourlyfromstart"}},
      {65, {"runbyhand"}},
      {89, {}},
      {90, {"halfhourly"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.minutes);
    const size_t before = RunNames().size();
    m_now = start + CTimeSpan(step.minutes * 60);
    m_runner->RunDue(m_now, false);
    const Names names = RunNames();
    EXPECT_EQ(Names(names.begin() + static_cast<long>(before), names.end()), step.ran);
  }
  EXPECT_EQ(PagesOf("startonly"), 1);
  EXPECT_EQ(PagesOf("halfhourly"), 3);
  EXPECT_EQ(PagesOf("hourlyfromstart"), 2);
  EXPECT_EQ(PagesOf("runbyhand"), 1);
  EXPECT_EQ(PagesOf("never"), 0);

  // Each a scheduled run: no dialog, the scheduled source, no page dump.
  for (const RunSeen& run : g_runs) {
    EXPECT_EQ(run.shown, 0);
    EXPECT_EQ(run.sheduled, 1);
    EXPECT_NE(run.source & static_cast<int>(kImportSourceScheduled), 0);
  }
  EXPECT_EQ(DumpCount(temp), dumpsBefore);
  // The auctions came in; the tasks carry their last run.
  EXPECT_NE(GetAuctionList().FindAuction("120000000001", nullptr), nullptr);
  auto* halfhourly = static_cast<CImportTask*>(GetAppSettings().Scheduled.GetAt(1));
  EXPECT_EQ(halfhourly->LastRun.GetTime(), (start + CTimeSpan(90 * 60)).GetTime());
  EXPECT_EQ(halfhourly->LastScheduledStart.GetTime(), (start + CTimeSpan(90 * 60)).GetTime());
}

TEST_F(ScheduledImportsTest, AFailedRunWritesALogLine) {
  AddTask("broken", 0, 0, 1);
  AddTask("fine", 0, 0, 1);
  site.SetFault(FakeFault::Reset, 0, "/sch/broken/");
  m_runner->SetClock([this] { return m_now; });
  EXPECT_EQ(m_runner->RunDue(m_now, true), 2);
  EXPECT_EQ(LogLinesWith("Scheduled import \"broken\" failed: Import failed (Comunication error "), 1)
      << LogTextsWith("Scheduled import");
  EXPECT_EQ(LogLinesWith("Scheduled import \"fine\""), 0);
  // The other task ran all the same.
  EXPECT_NE(GetAuctionList().FindAuction("120000000002", nullptr), nullptr);
}

TEST_F(ScheduledImportsTest, RunsOnAThreadOfItsOwnOneAtATimeAndStopsWithTheProgram) {
  AddTask("slow", 0, 3, 1);
  // Its first run hangs on the site until the test lets it go.
  site.SetFault(FakeFault::Hang, 0, "/sch/slow/", 1);
  // A simulated minute a look.
  static std::atomic<long long> simulated{0};
  simulated = m_now.GetTime();
  m_runner->SetClock([] { return CTime(simulated.load()); });
  m_runner->SetSleep([](DWORD) {
    if (WaitForProgramExit(5)) return true;
    simulated += 60;
    return false;
  });
  ASSERT_EQ(m_runner->Start(), 0);

  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) ::Sleep(10);
    return done();
  };
  ASSERT_TRUE(waitFor([this] { return site.HangingCount() > 0; }));
  // Many periods pass while the first run hangs: none starts beside it.
  simulated += 30 * 60;
  site.ReleaseHangs();
  ASSERT_TRUE(waitFor([] { return RunNames().size() >= 2; }));
  EXPECT_EQ(g_mostAtOnce.load(), 1);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const RunSeen& run : g_runs) EXPECT_NE(run.thread, ::GetCurrentThreadId());
  }

  // The program ends while a run hangs: the exit event ends it and the
  // thread with it, not a termination.
  site.SetFault(FakeFault::Hang, 0, "/sch/slow/", -1);
  ASSERT_TRUE(waitFor([this] { return site.HangingCount() > 0; }));
  SignalProgramExit();
  EXPECT_EQ(m_runner->Stop(), 1);
  EXPECT_EQ(m_runner->GetTerminatedCount(), 0);
}

TEST_F(ScheduledImportsTest, StoredPeriodsThatBreakTheRuleKeepTheirTasksButNeverRunByPeriod) {
  // As stored in the profile, hand-edited or by an older copy: each text as
  // it stands in the file.
  struct Stored {
    const char* name;
    const char* hours;
    const char* minutes;
  } stored[] = {
      {"oneminute", "0", "1"},    {"neghours", "-1", "61"},     {"negminutes", "1", "-59"},
      {"neghours63", "-1", "63"}, {"negminutes57", "1", "-57"}, {"hugehours", "99999999999", "1"},
      {"twoabc", "0", "2abc"},
  };
  AddTask("every3", 0, 3, 0);
  for (const Stored& s : stored) AddTask(s.name, 0, 30, 0);
  CAppSettings& settings = GetAppSettings();
  SetProfileFolder(settings.GetSettingsFolder().c_str());
  ASSERT_EQ(settings.SaveImportLists(1, CAppSettings::kSaveScheduled, 1), 1);
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(WriteProfileStringIdx("Scheduled", "TimeHour", i + 1, stored[i].hours), 1);
    ASSERT_EQ(WriteProfileStringIdx("Scheduled", "TimeMinute", i + 1, stored[i].minutes), 1);
  }
  // Read back entry by entry as a start reads them.
  settings.Scheduled.DeleteAllObjects();
  for (int i = 0; i < 8; ++i) {
    auto* task = new CImportTask;
    task->LoadFromProfile("Scheduled", i);
    task->Sheduled = 1;
    settings.Scheduled.Add(task);
  }
  ASSERT_EQ(static_cast<CImportTask*>(settings.Scheduled.GetAt(7))->Name, "twoabc");

  const CTime start = m_now;
  m_runner->SetClock([this] { return m_now; });
  m_runner->StampStart(start);
  m_runner->RunDue(start, true);
  for (int minute = 1; minute <= 60; ++minute) {
    m_now = start + CTimeSpan(minute * 60);
    m_runner->RunDue(m_now, false);
  }

  // The control ran every 3 minutes; the others never, and each is named
  // once in the log, and kept.
  EXPECT_EQ(PagesOf("every3"), 20);
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(PagesOf(s.name), 0);
    const std::string named = std::string("Scheduled import \"") + s.name + "\" has the period";
    EXPECT_EQ(LogLinesWith(named.c_str()), 1) << LogTextsWith("has the period");
  }
  EXPECT_EQ(settings.Scheduled.GetSize(), 8);
  settings.Scheduled.DeleteAllObjects();
  settings.SaveImportLists(1, CAppSettings::kSaveScheduled, 1);
}

namespace {
std::atomic<long long> g_simulated{0};
// A run that takes five simulated minutes.
int SlowRun(ImportWorkFunction work, CImportTask& job, int show) {
  const int result = RecordRun(work, job, show);
  g_simulated += 5 * 60;
  return result;
}
}  // namespace

TEST_F(ScheduledImportsTest, ARunStampsItsOwnTaskAtItsStart) {
  // Two tasks of one name: only the second imports on the start.
  CImportTask* first = AddTask("twin", 0, 0, 0);
  CImportTask* second = AddTask("twin", 0, 0, 1);
  GetImportServices().RunProgress = &SlowRun;
  g_simulated = m_now.GetTime();
  const CTime start(g_simulated.load());
  m_runner->SetClock([] { return CTime(g_simulated.load()); });
  EXPECT_EQ(m_runner->RunDue(start, true), 1);
  EXPECT_EQ(PagesOf("twin"), 1);
  EXPECT_FALSE(IsTimeSet(first->LastRun));
  ASSERT_TRUE(IsTimeSet(second->LastRun));
  EXPECT_EQ(second->LastRun.GetTime(), start.GetTime());
  EXPECT_EQ(second->LastScheduledStart.GetTime(), start.GetTime());
}

namespace {
std::atomic<int> g_cancelledRuns{0};
// The first run is ended by a Cancel (of another import) before its work.
int CancelledOnce(ImportWorkFunction work, CImportTask& job, int show) {
  if (g_cancelledRuns.fetch_add(1) == 0) return -1;
  return RecordRun(work, job, show);
}
}  // namespace

TEST_F(ScheduledImportsTest, ARunThatACancelNotItsOwnEndedRunsAgainAtOnce) {
  AddTask("again", 0, 30, 1);
  g_cancelledRuns = 0;
  GetImportServices().RunProgress = &CancelledOnce;
  m_runner->SetClock([this] { return m_now; });
  EXPECT_EQ(m_runner->RunDue(m_now, true), 1);
  EXPECT_EQ(g_cancelledRuns.load(), 2);
  EXPECT_EQ(PagesOf("again"), 1);
  EXPECT_NE(GetAuctionList().FindAuction("120000000001", nullptr), nullptr);
  EXPECT_EQ(LogLinesWith("Scheduled import \"again\" was stopped by a Cancel not its own"), 1);
  EXPECT_EQ(LogLinesWith("Scheduled import \"again\" failed"), 0);
}

TEST_F(ScheduledImportsTest, AFirstLookThatCannotHaveTheLockIsMadeAgainWithTheStartTasks) {
  AddTask("onstart", 0, 0, 1);
  m_runner->SetClock([this] { return m_now; });
  m_runner->SetSleep([](DWORD) { return WaitForProgramExit(20) != 0; });
  // Another thread holds the settings over the runner's first look.
  HANDLE held = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    if (AcquireLock(kLockSettings)) {
      ::SetEvent(held);
      ::WaitForSingleObject(release, 60000);
      ReleaseLock(kLockSettings);
    }
  });
  ASSERT_EQ(::WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
  ASSERT_EQ(m_runner->Start(), 0);
  auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) ::Sleep(10);
    return done();
  };
  const bool logged = waitFor([] { return LogLinesWith("the look at the schedule is made again") > 0; });
  ::SetEvent(release);
  holder.join();
  EXPECT_TRUE(logged);
  EXPECT_TRUE(waitFor([this] { return PagesOf("onstart") > 0; }));
  SignalProgramExit();
  EXPECT_EQ(m_runner->Stop(), 1);
  EXPECT_EQ(PagesOf("onstart"), 1);
  ::CloseHandle(held);
  ::CloseHandle(release);
}

TEST_F(ScheduledImportsTest, AStartThatCannotMakeItsThreadIsLoggedAndTriedAgain) {
  struct Case {
    int failures;  // tries that fail before one succeeds
    int result;
    int logged;
  } cases[] = {{0, 0, 0}, {2, 0, 0}, {CScheduledImports::kStartTries, 211, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    const int before = LogLinesWith("Scheduled imports: their thread could not be started");
    CScheduledImports runner;
    runner.SetSleep([](DWORD) { return true; });
    int tries = 0;
    runner.SetThreadMaker([&](LPTHREAD_START_ROUTINE proc, void* self) -> HANDLE {
      if (tries++ < c.failures) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      return ::CreateThread(nullptr, 0, proc, self, 0, nullptr);
    });
    EXPECT_EQ(runner.Start(), c.result);
    EXPECT_EQ(tries, std::min(c.failures + 1, CScheduledImports::kStartTries));
    EXPECT_EQ(LogLinesWith("Scheduled imports: their thread could not be started") - before, c.logged);
    EXPECT_EQ(runner.Stop(), 1);
  }
}

namespace {
class CoreScheduledImportTest : public SnipeSiteTest {
protected:
  void TearDown() override {
    // Later starts in this process must not find the task.
    GetAppSettings().Scheduled.DeleteAllObjects();
    GetAppSettings().SaveImportLists(1, CAppSettings::kSaveScheduled, 1);
    SnipeSiteTest::TearDown();
  }
};
}  // namespace

// The core's start runs the scheduled imports: a task that imports on the
// program's start brings its auctions in, and the shut-down stops the runner.
TEST_F(CoreScheduledImportTest, ATaskThatImportsOnStartRunsWhenTheCoreStarts) {
  RegisterImportPages(site);
  site.WithState([](FakeSiteState& s) {
    s.values["list.items"] = "120000000011,120000000012";
    return 0;
  });
  HeadlessCore core(site);
  core.Prepare(HeadlessOptions(), [] {
    auto* task = new CImportTask;
    task->Name = "onstart";
    task->Type = kImportSeller;
    task->Url = "onstart";
    task->TimeHour = 0;
    task->TimeMin = 0;
    task->ImportOnStart = 1;
    task->Sheduled = 1;
    GetAppSettings().Scheduled.Add(task);
    GetAppSettings().SaveImportLists(1, CAppSettings::kSaveScheduled, 1);
  });
  ASSERT_TRUE(core.Start());
  const bool imported = WaitForRecord(
      [](const std::vector<FakeRequest>& record) {
        for (const FakeRequest& r : record)
          if (r.path.rfind("/sch/onstart/", 0) == 0) return true;
        return false;
      },
      60000);
  // Its auctions were added (and their first refresh asked for) by then.
  const bool added = WaitForRecord(
      [](const std::vector<FakeRequest>& record) {
        for (const FakeRequest& r : record)
          if (r.path.rfind("/itm/", 0) == 0 && r.QueryValue("item") == "120000000012") return true;
        return false;
      },
      60000);
  core.Shutdown();
  EXPECT_TRUE(imported);
  EXPECT_TRUE(added);
  EXPECT_EQ(core.Core().GetTerminatedThreads(), 0);
  EXPECT_NE(core.ReloadAndFind("120000000011"), nullptr);
}
