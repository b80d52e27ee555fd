#include "core/AppCore.h"

#include <atomic>

#include "base/HookCensus.h"
#include <algorithm>
#include <string>

#include "framework/App.h"
#include "engine/http/HttpStream.h"
#include "engine/executor/SignInRecord.h"
#include "engine/http/StreamRequest.h"
#include "engine/requests/AuctionQueueLink.h"
#include "engine/requests/RequestQueue.h"
#include "settings/AppSettings.h"
#include "settings/ConnectionOptions.h"
#include "settings/CurrencyRates.h"
#include "settings/EbayAccount.h"
#include "settings/TestRouting.h"
#include "settings/FileCleanup.h"
#include "settings/SettingsSaveNotice.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionList.h"
#include "site/EbayClock.h"
#include "base/AppEvent.h"
#include "base/BackgroundTask.h"
#include "base/EventLog.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "base/StartupTrace.h"
#include "base/SyncObjects.h"
#include "base/UiLockWait.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "core/ChangedFlags.h"
#include "core/CoreImportLink.h"
#include "core/CoreServices.h"
#include "core/DocumentCommands.h"
#include "core/SignInQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "engine/workers/ThreadWaits.h"

namespace {

int64_t SecondsBetween(const CTime& later, const CTime& earlier) {
  return (later - earlier).GetTotalSeconds();
}

CTime LocalNow() {
  return GetEbayClock().Now();
}

CTime SiteTimeForLog() {
  CTime result = TimeNotSet;
  CEbayClock& clock = GetEbayClock();
  clock.GetSiteTime(result);
  return result;
}

// The clock request of the housekeeping thread and of the clock command.
void AddClockRequest(uint32_t source, HWND window, int message) {
  GetRequestQueue().AddRequest(source, kRequestClockSync, &GetEbayClock(), window, kPriorityClockSync, -1,
                               nullptr, message, 0, 0, 1);
}

}  // namespace

CAppCore::CAppCore()
    : HeldSince(TimeNotSet), StartTime(CTime::GetCurrentTime()), m_workers(&GetRequestThreadPool()) {
  m_sleep = [](DWORD ms) { return WaitForProgramExit(ms) != 0; };
}

CAppCore::~CAppCore() {
  UnlinkImportServicesFromCore(this);
}

namespace {
std::atomic<bool> g_threadsEndedByForce{false};
}  // namespace

CAppCore& GetAppCore() {
  static CAppCore core;
  return core;
}

bool ThreadsEndedByForce() {
  return g_threadsEndedByForce.load();
}

bool CAppCore::Sleep(DWORD ms) {
  return m_sleep(ms);
}

// ---- Start-up and shut-down ----

int CAppCore::Start(HWND mainWindow, HWND secondWindow, HWND listWindow) {
  MainWindow = mainWindow;
  SecondWindow = secondWindow;
  ListWindow = listWindow;

  CWinApp* app = GetApp();
  CAppSettings& settings = GetAppSettings();
  InitCurlGlobal();
  CBackgroundTask::AllowNewWork();
  RestartSettingsNotices();
  // The housekeeping thread's balloons come through this thread's window.
  m_balloon.Open();
  DeleteCookieJars();
  DeleteOldDumps();
  StartupMark("core: libcurl, cookies and dumps");

  const int syncError = GetSyncObjects().CreateSyncObjects(SyncScope.empty() ? nullptr : SyncScope.c_str());
  if (syncError != 0) return syncError;

  settings.Collaborators.ClearImportsChanged = [] { SetImportsChanged(0, 0); };
  settings.Collaborators.MarkImportsChanged = [] { SetImportsChanged(1, 1); };
  settings.Collaborators.ClearColumnsChanged = [] { SetColumnsChanged(0, 0); };
  settings.Init(app, mainWindow);
  StartupMark("core: settings");
  if (settings.WorkingThreads < 1) settings.WorkingThreads = 4;
  if (m_workers != nullptr) m_workers->SaveImportLists = &SaveImportsIfChanged;

  CEventLog::SetEbayTimeSource(&SiteTimeForLog);
  GetEventLog().Init(app, secondWindow);
  LogTransportSettings(settings.ConnectTo, settings.CaFile);
  LogIgnoredTestRouting();

  CAuctionList& list = GetAuctionList();
  list.Init(app, mainWindow);
  list.NoticeWindow = listWindow;
  LinkAuctionsWithRequestQueue();

  CAuctionFile& file = GetAuctionFile();
  file.Init(app, mainWindow);
  StartupMark("core: event log and auction list");
  // Nothing else runs yet, so lock #1 is had at once; a load that still
  // found the lists busy read nothing, says so and keeps the file as it is.
  const AuctionFileResult loaded = file.LoadAtStart();
  if (loaded.NotCleared())
    NotifyMainWindow(kAppShowBalloon, 0, 0,
                     "The auction file %s was not loaded: the auction data were busy. It will not be saved "
                     "over; open it again with File Open.",
                     file.GetFileName().c_str());
  StartupMark("core: auction file loaded");
  m_lastRunReport = m_runMark.Begin(settings.GetDataRoot(), file.GetFileName());
  // The window is not shown yet: a balloon says what the load could not
  // take (the event log has it too).
  if (!file.GetLoadMessage().empty())
    NotifyMainWindow(kAppShowBalloon, 0, 0, "%s", file.GetLoadMessage().c_str());

  CoreInitializeAlerts(app, mainWindow);
  LinkImportServicesToCore(this);
  StartupMark("core: alerts");
  return 0;
}

int CAppCore::StartCycleThread() {
  ClearProgramExit();
  RunCycle.store(1);
  CycleThread = ::CreateThread(nullptr, 0, &CAppCore::CycleThreadProc, this, CREATE_SUSPENDED, nullptr);
  if (CycleThread == nullptr) return 211;
  ::ResumeThread(CycleThread);
  const int result = m_workers != nullptr ? m_workers->StartThreads() : 0;
  // The program goes on without its scheduled imports (Start has logged
  // why); the user is told, since no task of the list will run.
  if (ScheduledImports.Start() != 0)
    NotifyMainWindow(kAppShowBalloon, 0, 0, "%s",
                     "Scheduled imports could not be started; no scheduled task runs until the program "
                     "starts again.");
  CoreStartAlertThread();
  if (MainWindow != nullptr) ::PostMessageA(MainWindow, WM_APP_EVENT, kAppEngineStarted, 0);
  return result;
}

void CAppCore::StopCycleThread() {
  SignalProgramExit();
  if (CycleThread != nullptr) {
    if (!WaitLettingSentMessagesThrough(CycleThread, kCycleThreadWaitMs)) {
      // The last resort: a pass that never comes back must not keep the
      // program from ending.
      ::TerminateThread(CycleThread, 1);
      m_terminated.fetch_add(1);
      ++m_threadsForcedDown;
    }
    ::CloseHandle(CycleThread);
    CycleThread = nullptr;
  }
  StopScheduledImports();
  if (m_workers != nullptr) m_workers->StopThreads();
  // A terminated alert thread counts as the others do: Shutdown then leaves
  // the second save and the transfer library's clean-up.
  if (CoreStopAlertThread() != 0) {
    m_terminated.fetch_add(1);
    ++m_threadsForcedDown;
  }
}

int CAppCore::Shutdown() {
  // The exit has begun: a settings save left for later opens nothing now.
  EndSettingsNotices();
  // Saved first while the threads still run, so that a thread that never
  // stops costs nothing already saved.
  int fileResult = SaveAuctionsAtExit(GateWait::kBounded).Code();
  int settingsSaved = GetAppSettings().SaveSettings(1, 1).Saved() ? 1 : 0;
  const int terminatedBefore = m_terminated.load();
  // Counted before the exit event is set: a work that sees it and ends while
  // the threads below are stopped was still ended by the exit.
  const int backgroundAtExit = CBackgroundTask::RunningCount();
  StopCycleThread();
  m_balloon.Close();
  const bool backgroundEnded = StopBackgroundWork(backgroundAtExit);
  // After a terminated thread a lock may be held for ever and libcurl may be
  // in the middle of a transfer: the second save and the clean-up are left.
  const bool forced = m_terminated.load() != terminatedBefore || m_threadsForcedDown != 0 ||
                      (m_workers != nullptr && m_workers->GetTerminatedCount() != 0);
  if (forced) g_threadsEndedByForce = true;
  if (!forced) {
    // Saved again once the threads stopped: what they changed in their last
    // seconds (a refresh's result, an account's cookie state) is kept.
    fileResult = SaveAuctionsAtExit(GateWait::kBounded).Code();
    settingsSaved = GetAppSettings().SaveSettings(1, 1).Saved() ? 1 : 0;
    // Never while a background work may still be inside the library.
    if (backgroundEnded) CleanupCurlGlobal();
  }
  const int result = FinishRun(fileResult, settingsSaved);
  if (MainWindow != nullptr) ::PostMessageA(MainWindow, WM_APP_EVENT, kAppEngineStopped, 0);
  return result;
}

AuctionFileResult CAppCore::SaveAuctionsAtExit(GateWait wait, const std::function<void(bool had)>& inGate) {
  // The exit's save closes the gate: an import's merge in flight ends first
  // and is saved with the rest.
  CAuctionFileSwitch gate(
      wait == GateWait::kAtSessionEnd ? "the save at the session's end" : "the save at exit",
      kExitGateAttempts, wait);
  if (inGate) inGate(gate.Held());
  if (!gate.Held()) return kAuctionFileBusy;
  return GetAuctionFile().SaveFile(1);
}

int CAppCore::SaveAtSessionEnd(const std::function<void(bool had)>& inGate) {
  EndSettingsNotices();
  // The system's message may come while the window thread waits for the
  // auction file or a lock (a file command, Options OK): the save is made
  // all the same, as nothing is saved after it.
  const int fileResult = SaveAuctionsAtExit(GateWait::kAtSessionEnd, inGate).Code();
  return FinishRun(fileResult, GetAppSettings().SaveSettings(1, 1).Saved() ? 1 : 0);
}

int CAppCore::FinishRun(int fileResult, int settingsSaved) {
  // A save that failed here may have left no trace at all (a full disk
  // takes the log line too): the mark stays and the next start says so.
  if (fileResult != 0 || !settingsSaved) return fileResult != 0 ? fileResult : 1;
  m_runMark.Clear();
  return 0;
}

// The exit event ends the scheduled imports' thread, or the run it is in
// with the transfer it cancels; a thread that had to be terminated counts as
// the others do.
void CAppCore::StopScheduledImports() {
  if (ScheduledImports.Stop()) return;
  m_terminated.fetch_add(1);
  ++m_threadsForcedDown;
}

bool CAppCore::StopBackgroundWork(int runningAtExit) {
  // The exit event is set: every transfer of a background work ends at its
  // next piece of data or progress call. No work started since the count:
  // the waits for the threads let only sent messages through, and the
  // events that start one are left for the window's own loop when sent.
  const int running = runningAtExit;
  // A download tells its progress window by sent messages: they go through
  // while this waits.
  const int left = CBackgroundTask::StopAll(kBackgroundWorkWaitMs, &WaitLettingSentMessagesThrough);
  if (left > 0) {
    LogEvent(
        kLogSystem, 0, nullptr, -1, 0, 0,
        "Shut-down: %d background task(s) still running after %lu ms; the transfer library is left as it is",
        left, static_cast<unsigned long>(kBackgroundWorkWaitMs));
  } else if (running > 0) {
    LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "Shut-down: %d background task(s) ended", running);
  }
  return left == 0;
}

// ---- Pausing ----

int CAppCore::PauseCycle(int steps) {
  RunCycle.store(0);
  if (CycleBusy.load() == 0) return 1;
  // The windows paint and answer what other threads send meanwhile, and
  // nothing else starts (the wait is the UI thread's); a message that comes
  // ends a slice early, so the bound is kept on the clock.
  const CUiThreadWait windows("the housekeeping thread's pass");
  const DWORD limit = static_cast<DWORD>(steps + 1) * kPauseStepMs;
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < limit) {
    if (!WaitPumping(nullptr, kPauseLookMs)) break;
    if (CycleBusy.load() == 0) return 1;
  }
  RunCycle.store(1);
  return 0;
}

int CAppCore::CancelQueuedRequests(const CObjectList* auctions, int lock) {
  (void)lock;  // the queue takes its own lock; the collection's walk takes lock #1
  CObjectList all(false);
  if (auctions == nullptr) {
    GetAuctionList().VisitAuctions([&all](CAuctionItem* auction) { all.Add(auction); });
    auctions = &all;
  }
  CObjectList collected(false);
  const int result = GetRequestQueue().CancelItemRequests(*auctions, collected);
  std::lock_guard<std::mutex> guard(m_heldMutex);
  HeldSince = LocalNow();
  for (CObject* object : collected)
    if (HeldAuctions.IndexOf(object) < 0) HeldAuctions.Add(object);
  return result;
}

void CAppCore::ReleaseHeldAuctions(CTime now) {
  std::lock_guard<std::mutex> guard(m_heldMutex);
  if (!IsTimeSet(HeldSince) || HeldAuctions.GetSize() == 0) return;
  if (SecondsBetween(now, HeldSince) < kHeldSeconds) return;
  HeldAuctions.RemoveAll();
  HeldSince = TimeNotSet;
}

// ---- The housekeeping thread ----

namespace {
int64_t FloorDiv1000(int64_t ms) {
  return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
}

// eBay's time now to the millisecond, read under the clock's lock; false
// before the first sync or without the lock.
bool ReadEbayNowMs(int64_t* ms) {
  CEbayClock& clock = GetEbayClock();
  if (!clock.Lock()) return false;
  const bool synced = clock.IsSynchronised();
  if (synced) *ms = clock.GetEbayTimeMs();
  clock.Unlock();
  return synced;
}
}  // namespace

DWORD CAppCore::PassDelayMs(bool synchronised, int64_t ebayNowMs, int64_t lastPassSecond) {
  if (!synchronised) return 1000;
  int64_t next = (FloorDiv1000(ebayNowMs - kPassPhaseMs) + 1) * 1000 + kPassPhaseMs;
  while (FloorDiv1000(next) <= lastPassSecond) next += 1000;
  const int64_t delay = next - ebayNowMs;
  // A clock that jumped (a new sync) never makes the thread sleep for long.
  return static_cast<DWORD>(delay < 1 ? 1 : delay > 2000 ? 1000 : delay);
}

DWORD WINAPI CAppCore::CycleThreadProc(void* param) {
  auto* core = static_cast<CAppCore*>(param);
  CycleState state;
  core->BeginCycle(state);
  int64_t lastPassSecond = INT64_MIN;
  for (;;) {
    // Between passes or paused: sleep, then mark the pass busy and look at
    // the pause again, so that PauseCycle never answers for an idle thread
    // that then starts a pass. Once the clock is synchronised the passes
    // keep step with eBay's seconds.
    bool go = false;
    while (!go) {
      core->CycleBusy.store(0);
      int64_t ebayMs = 0;
      const bool synced = ReadEbayNowMs(&ebayMs);
      core->Sleep(PassDelayMs(synced, ebayMs, lastPassSecond));
      if (WaitForProgramExit(0)) break;
      if (core->RunCycle.load() == 0) continue;
      core->CycleBusy.store(1);
      go = core->RunCycle.load() != 0;
    }
    int64_t passMs = 0;
    if (go && ReadEbayNowMs(&passMs)) lastPassSecond = FloorDiv1000(passMs);
    const int result = go ? core->RunPass(state) : kPassExit;
    core->CycleBusy.store(0);
    if (result == kPassExit) break;
  }
  core->CycleBusy.store(0);
  return 0;
}

namespace {
// The minutes of the ending-soon alert kinds as the alert engine holds them
// now.
void ReadAlertMinutes(CCyclePass& pass) {
  if (GetCoreServices().FindAlertKind == nullptr) {
    pass.LookUpAlertKinds();
    return;
  }
  for (int i = 0; i < 4; ++i) {
    const AlertKindRecord* record = CoreFindAlertKind(CCyclePass::kAlertKinds[i]);
    pass.AlertMinutes[i] = record != nullptr ? record->MinutesBeforeEnd : 0;
  }
}
}  // namespace

void CAppCore::BeginCycle(CycleState& state) {
  state.Pass.MainWindow = MainWindow;
  state.Pass.ListWindow = ListWindow;
  ReadAlertMinutes(state.Pass);
  CAppSettings& settings = GetAppSettings();
  settings.StartTime = LocalNow();
  state.IeSignInDone = settings.IEAutoLogin ? 0 : 1;
  state.LastShutdownFlag = settings.ShutdownWhenDone;
  state.ClockRequestStamp = TimeNotSet;
  state.LastWakeNotice = TimeNotSet;
}

void CAppCore::QueueClockRequest(CycleState& state, CTime now) {
  if (IsTimeSet(state.ClockRequestStamp) &&
      SecondsBetween(now, state.ClockRequestStamp) <= kClockRequestSeconds)
    return;
  state.ClockRequestStamp = now;
  AddClockRequest(1, nullptr, kUiRequestDone);
}

int CAppCore::RunPass(CycleState& state) {
  CAppSettings& settings = GetAppSettings();
  CAuctionList& list = GetAuctionList();
  CEbayClock& clock = GetEbayClock();
  CCyclePass& pass = state.Pass;

  QueueClockRequest(state, LocalNow());
  if (WaitForProgramExit(0)) return kPassExit;

  bool synced = false;
  if (clock.Lock()) {
    synced = clock.IsSynchronised();
    clock.Unlock();
  }
  if (!synced) return kPassClockNotSynced;

  state.WholePass.SetBegin();
  if (settings.ShutdownWhenDone != state.LastShutdownFlag) {
    state.LastShutdownFlag = settings.ShutdownWhenDone;
    state.ShutdownNoticeSent = 0;
  }
  ++pass.PassCount;
  ++PassesRun;

  if (!state.SignInDone) {
    state.SignInDone = 1;
    SignInOnce(state);
    if (WaitForProgramExit(0)) return kPassExit;
  }
  if (!state.IeSignInDone) {
    state.IeSignInDone = 1;
    CEbayAccount account;
    if (settings.CopyDefaultAccount(1, &account) == CAppSettings::kAccountFound &&
        account.UserName[0] != '\0' && account.Password[0] != '\0') {
      // The request names the account by its user name (it may be deleted
      // while the request waits); the pool frees the record.
      auto* record = new CSignInRecord(nullptr, nullptr, 1);
      record->AccountName = account.UserName;
      if (GetRequestQueue().AddRequest(1, kRequestBrowserSignIn, record, nullptr, kPriorityBrowserSignIn, -1,
                                       nullptr, kUiRequestDone, 0, 0, 1) == nullptr)
        delete record;
    }
  }
  if (!state.StartRefreshDone) {
    state.StartRefreshDone = 1;
    if (settings.RefreshItemsOnStart) list.RefreshAll(256, nullptr, 1);
    if (settings.RandomizeRefreshTime) list.RescheduleRefresh(nullptr);
  }

  // Read again at every pass: the options page and a settings import change
  // them while the program runs.
  ReadAlertMinutes(pass);
  state.BidPass.SetBegin();
  list.CheckAuctionsTick(pass);
  state.BidPass.SetEnd();
  const CTime now = pass.LocalNow;

  if (clock.ShouldResync(pass.NextBidSeconds)) AddClockRequest(1, nullptr, kUiRequestDone);

  ReleaseHeldAuctions(now);

  RunAutosave(state, now);

  if (!state.ShutdownNoticeSent && pass.SnipeCount == 0 && settings.ShutdownWhenDone) {
    PostUiMessageTo(MainWindow, kUiNoSnipeLeft, nullptr, 0);
    state.ShutdownNoticeSent = 1;
  }

  RunCleanups(state, now);

  if (!IsTimeSet(state.LastWakeNotice) || SecondsBetween(now, state.LastWakeNotice) > kWakeNoticeSeconds) {
    state.LastWakeNotice = now;
    PostUiMessageTo(MainWindow, kUiRearmWakeUp, nullptr, 0);
  }

  CheckForUpdate(state, now);
  state.WholePass.SetEnd();
  return kPassDone;
}

void CAppCore::SignInOnce(CycleState& state) {
  (void)state;
  QueueAccountSignIns();
  // Give the sign-ins their time, bounded: one that hangs must not stop
  // every bid.
  // Not copied only when the program ends meanwhile.
  ConnectionOptions connection;
  if (!CopyConnectionOptions(GetAppSettings(), &connection)) return;
  const int timeOut = connection.HTTPTimeOut;
  const int limit =
      (timeOut > 0 ? timeOut : CStreamRequest::kDefaultTimeoutSeconds) + kSignInWaitExtraSeconds;
  for (int waited = 0; waited <= limit; ++waited) {
    if (Sleep(1000) && WaitForProgramExit(0)) return;
    int running = 0;
    if (LockRequestQueue()) {
      running = GetRequestQueue().Running().GetSize();
      UnlockRequestQueue();
    }
    if (running == 0) break;
  }
  GetRequestQueue().ReleaseDeferredRequests();
  if (AcquireLock(kLockSettings)) {
    LoadCurrencyRates();
    ReleaseLock(kLockSettings);
  }
}

void CAppCore::RunCleanups(CycleState& state, CTime now) {
  (void)now;
  CCyclePass& pass = state.Pass;
  if (pass.PassCount > kPassCountWrap) {
    pass.PassCount = 0;
    return;
  }
  CAuctionList& list = GetAuctionList();
  if (pass.PassCount < kCleanupFirstPass || list.CleanupAllowed != 1) return;
  // The clean-ups take auctions out of the collection: through the gate, or
  // on a later pass.
  CAuctionFileTry gate;
  if (!gate.Held()) {
    NoteGateBusy(state, "the clean-ups");
    return;
  }
  const CTime cleanupNow = LocalNow();
  if (pass.NextBidSeconds / 60 > 6) {
    if (!IsTimeSet(list.LastPurge) || SecondsBetween(cleanupNow, list.LastPurge) > 86400)
      list.PurgeDeletedItems();
    if (!IsTimeSet(list.LastRemovedSweep) || SecondsBetween(cleanupNow, list.LastRemovedSweep) > 300)
      list.SweepRemovedItems();
  }
  if (GetAppSettings().AutoDelete && pass.NextBidSeconds / 60 > 8 &&
      (!IsTimeSet(list.LastAutoDelete) || SecondsBetween(cleanupNow, list.LastAutoDelete) > 86400))
    list.AutoDeleteClosed(1);
}

void CAppCore::NoteGateBusy(CycleState& state, const char* what) {
  // One line when the wait starts and one a minute after: a gate held for
  // long is seen in the log without a line a second.
  if (state.GateBusyPasses++ % kGateBusyLogPasses != 0) return;
  const std::string holder = GetAuctionFileGate().Holder();
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "The auction file is busy (%s): %s waits for a later pass",
           holder.empty() ? "a switch" : holder.c_str(), what);
}

void CAppCore::RunAutosave(CycleState& state, CTime now) {
  // The interval runs on the pass's clock from the last save of any kind
  // (every SaveFile call stamps the file's save time).
  CAuctionFile& file = GetAuctionFile();
  if (file.SavedTime != state.FileSavedTimeSeen || !IsTimeSet(state.LastSave)) {
    state.FileSavedTimeSeen = file.SavedTime;
    state.LastSave = now;
  }
  // Written by another (File > Save): that ends a spell of failed tries too.
  // A load or File New stamps the time but writes nothing: the spell goes on.
  if (file.WrittenSaves() != state.WritesSeen) {
    state.WritesSeen = file.WrittenSaves();
    EndAutosaveSpell(state);
  }
  // A file whose content could not be loaded is not saved over (the save
  // refuses, and says so): no pass tries until a load takes a file.
  if (SecondsBetween(now, state.LastSave) <= kAutosaveSeconds || file.IsSaveRefused()) return;
  // After a save that did not write, the next pass tries again, and then
  // passes wait longer and longer (up to the interval) for a disk that keeps
  // failing: a full save at every pass would cost the bid pass's thread
  // tens of milliseconds a second.
  if (!state.Autosave.TryDue(now)) return;
  // A switch of the file or an import's merge holds the gate: the save is
  // made by a later pass (the bid pass never waits for the gate).
  CAuctionFileTry gate;
  if (!gate.Held()) {
    NoteGateBusy(state, "the autosave");
    return;
  }
  state.GateBusyPasses = 0;
  // A save that wrote nothing (lock #1 busy, a write that failed) moves no
  // stamp; the spell's lines say why.
  const AuctionFileResult saved = file.SaveFile(1, CAuctionFile::FailureLog::kCallerLogs);
  ++AutosaveCount;
  if (saved.Code() == 0) {
    state.FileSavedTimeSeen = file.SavedTime;
    state.WritesSeen = file.WrittenSaves();
    state.LastSave = now;
    EndAutosaveSpell(state);
    return;
  }
  ++AutosaveMisses;
  if (!state.Autosave.Missed(now)) return;
  // Told once a spell, by a balloon that is posted: this thread never
  // waits for the window thread.
  std::string text = DescribeAuctionSaveFailure(saved.Code(), file.GetFileName().c_str());
  text += "\nThe autosave tries again, at least every 3 minutes, until a save is made.";
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0, "%s", line.c_str());
  m_balloon.Post(text);
}

void CAppCore::EndAutosaveSpell(CycleState& state) {
  const int misses = state.Autosave.Saved();
  if (misses == 0) return;
  LogEvent(kLogSystem, 0, nullptr, -1, 0, 0,
           "The auctions were saved to %s again, after %d autosave tries that did not write them.",
           GetAuctionFile().GetFileName().c_str(), misses);
}

void CAppCore::CheckForUpdate(CycleState& state, CTime now) {
  const CAppSettings& settings = GetAppSettings();
  if (settings.AutoUpdateDays == 0) return;
  int pending = 1;
  if (LockRequestQueue()) {
    pending = GetRequestQueue().GetPendingCount();
    UnlockRequestQueue();
  }
  if (pending != 0) return;
  if (SecondsBetween(now, settings.StartTime) < static_cast<int64_t>(settings.AutoUpdateDays) * 86400) return;
  if (now.GetHour() == state.LastUpdateHour || state.Pass.NextBidSeconds <= 20 * 60) return;
  state.LastUpdateHour = now.GetHour();
  if (MainWindow != nullptr) ::PostMessageA(MainWindow, WM_APP_EVENT, kAppUpdateCheckDue, 0);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CAppCore", [](CHookCensus& census) {
  TW_HOOK_NAMED(census, "CAppCore", "m_sleep", GetAppCore().HasSleep(), LinkSource::kOwner,
                "the core itself: a wait on the program's exit event unless a test steps its time");
});
}  // namespace
