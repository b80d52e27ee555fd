// CAppCore: the one object through which the main window starts and stops
// the engine (GetAppCore). Start brings the shared services up in a fixed
// order; StartCycleThread starts the housekeeping thread, the request
// workers and the alert thread; Shutdown saves everything and stops them.
// The housekeeping thread is the program's heartbeat: once a second it asks
// for clock syncs, signs the accounts in once, runs the bid pass, saves the
// auction file every 180 s, runs the collection's clean-ups and posts the
// few notices the main window acts on. The document commands (File New,
// Open, Save As, Restore, adding auctions by number) pause it while the
// auction file is switched.
//
// Threads: Start, the thread control, the document commands and PauseCycle
// run on the UI thread; CycleThreadProc on the housekeeping thread. RunCycle
// and CycleBusy are atomics that make PauseCycle a real handshake: once it
// answered 1, no pass and no autosave starts until ResumeCycle. HeldAuctions
// has a mutex of its own (lock #1 cannot be held across the queue's lock #2).
// The UI thread's waits here let sent messages through, so a worker that
// tells a window of its result is never stuck behind them.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "framework/Time.h"
#include "framework/Win.h"
#include "auctions/AuctionAddResult.h"
#include "auctions/AuctionFileGate.h"
#include "auctions/AuctionFileResult.h"
#include "auctions/CyclePass.h"
#include "core/ScheduledImports.h"
#include "base/ObjectList.h"
#include "base/ThreadControl.h"
#include "base/TimeRange.h"
#include "core/AutosaveBackoff.h"
#include "core/LastRunMark.h"
#include "core/PostedBalloon.h"

class CBackupEntry;
class CRequestThreadPool;
class CWinApp;

class CAppCore {
public:
  static constexpr int kPauseSteps = 30;  // File New / Open wait about 15 s
  static constexpr DWORD kPauseStepMs = 500;
  // How often the pause looks at the thread while it waits.
  static constexpr DWORD kPauseLookMs = 50;
  static constexpr DWORD kCycleThreadWaitMs = 2500;
  // How long the shut-down waits for the windows' background work (a test
  // mail, a connection test, an update or web snipe exchange) once the exit
  // event has cut its transfer short.
  static constexpr DWORD kBackgroundWorkWaitMs = 5000;
  static constexpr int64_t kClockRequestSeconds = 300;
  static constexpr int64_t kHeldSeconds = 300;
  static constexpr int64_t kAutosaveSeconds = 180;
  static constexpr int64_t kWakeNoticeSeconds = 600;
  static constexpr int kPassCountWrap = 100000;
  static constexpr int kCleanupFirstPass = 100;
  static constexpr int kSignInWaitExtraSeconds = 20;
  // Passes start this long after eBay's clock turned a second, so that a
  // pass sees each eBay second once and a bid due "at -1 s" is queued within
  // a few milliseconds of that moment, not up to a second later.
  static constexpr int64_t kPassPhaseMs = 20;

  // What one housekeeping pass answers.
  enum PassResult : int {
    kPassExit = 0,            // the exit event is set: the thread ends
    kPassClockNotSynced = 1,  // nothing runs before the first clock sync
    kPassDone = 2,            // a whole pass ran
  };

  // The housekeeping thread's own values, kept from pass to pass.
  struct CycleState {
    CCyclePass Pass;
    CTimeRange WholePass;
    CTimeRange BidPass;
    int SignInDone = 0;
    int IeSignInDone = 0;
    int StartRefreshDone = 0;
    int LastShutdownFlag = 0;
    int ShutdownNoticeSent = 0;
    CTime ClockRequestStamp;  // when the periodic clock request was last queued
    CTime LastWakeNotice;
    int LastUpdateHour = -1;
    CTime LastSave;           // on the pass's clock
    CTime FileSavedTimeSeen;  // the file's own save stamp when LastSave was taken
    uint64_t WritesSeen = 0;  // the file's count of saves that wrote it, as last seen
    int GateBusyPasses = 0;   // passes in a row that found the auction file's gate busy
    // When the autosave tries again after tries that did not write.
    CAutosaveBackoff Autosave{kAutosaveSeconds};
  };

  CAppCore();
  ~CAppCore();
  CAppCore(const CAppCore&) = delete;
  CAppCore& operator=(const CAppCore&) = delete;

  // ---- Start-up and shut-down (UI thread) ----
  // Brings up the shared services in order. Returns 0, or the Windows
  // error when the synchronisation objects cannot be made (nothing else is
  // started then: every lock would fail).
  int Start(HWND mainWindow, HWND secondWindow, HWND listWindow);
  // 211 when the thread cannot be created (nothing else starts), else the
  // worker pool's start result.
  int StartCycleThread();
  void StopCycleThread();
  // Saves the auction file and the settings, stops the threads and saves
  // both again (what the threads changed last is kept). Returns 0 when the
  // final save reached the disk (this run's mark is then removed,
  // CLastRunMark), else non-zero: the next start tells the user.
  int Shutdown();
  // The end of the Windows session: the process is ended without the
  // window's own end, so the auction file and the settings are saved here
  // as Shutdown saves them (the threads keep running). Shutdown's answer.
  // inGate runs first, with the auction file had for the save (what the
  // window accepted goes into the file saved); it is told whether the file
  // was had.
  int SaveAtSessionEnd(const std::function<void(bool had)>& inGate = nullptr);
  // What Start found of the last run: the text the user is told when it
  // ended without its final save, else empty.
  const std::string& GetLastRunReport() const { return m_lastRunReport; }
  // The worker pool that StartCycleThread starts and StopCycleThread stops:
  // the program's pool unless set otherwise (null: none, for tests of the
  // housekeeping thread alone). Set before StartCycleThread; not owned.
  void SetWorkerPool(CRequestThreadPool* pool) { m_workers = pool; }

  // ---- Pausing (UI thread) ----
  // 1 once no pass runs (the thread stays paused until ResumeCycle); 0 when
  // the pass did not end within about steps x 500 ms (the thread is let go).
  int PauseCycle(int steps);
  void ResumeCycle() { RunCycle.store(1); }
  // Takes back the queued requests of auctions (every auction of the
  // collection when null) and holds the auctions for 300 s. Returns the
  // queue's answer (-1 without its lock).
  int CancelQueuedRequests(const CObjectList* auctions, int lock);

  // ---- Document commands (UI thread) ----
  // The commands' answers: the file's result, with Message() set when the
  // command was not done (which file was not opened, started, saved or
  // restored, and why); the command has shown it to the user in one
  // message box, except SaveAuctionFileUnder, whose caller shows it. Not
  // done changes nothing: the open file, its name and its auctions stay. A
  // load that was done but could not take all of the file is told too
  // (TellFileLoadProblem).
  // File New / Open: the file dialog, then SwitchAuctionFile. 0 when the
  // dialog was cancelled.
  AuctionFileResult NewAuctionFile(HWND owner);
  AuctionFileResult OpenAuctionFile(HWND owner);
  // Pause, save the current file (a failed save ends the command with its
  // code, switching nothing), take the requests back, start or load path,
  // tell the list window, resume. The file's result; kAuctionFileBusy when
  // the thread could not be paused or the gate was not had in its wait,
  // kAuctionFileNotCleared when the lists could not be emptied.
  AuctionFileResult SwitchAuctionFile(const char* path, int newFile, int pauseSteps = kPauseSteps);
  // The save dialog and the save under the chosen name; 0 when cancelled.
  AuctionFileResult SaveAuctionFileAs(HWND owner);
  // Paused, the save under path (SaveFile's result); a save that failed
  // keeps the previous name. kAuctionFileBusy when the thread could not be
  // paused or the gate not had (nothing saved).
  AuctionFileResult SaveAuctionFileUnder(const char* path, int pauseSteps = kPauseSteps);
  // File > Restore: the backup loaded in place of the current content with
  // the housekeeping thread paused (RestoreBackup's result), or
  // kAuctionFileBusy when it could not be paused or the gate not had, or
  // kAuctionFileNotCleared (nothing changed).
  AuctionFileResult RestoreAuctionBackup(const CBackupEntry& entry, int pauseSteps = kPauseSteps);
  // After a file was loaded by a command: tells the user, with a message box,
  // what the load could not take (the file, or lines of it), when anything.
  void TellFileLoadProblem();
  // The adds' answers: how many were added, or busy (nothing added: the
  // caller keeps what the user chose and says why). Only a done add that
  // found its one auction listed already tells the user so.
  // Ready-made records (imports).
  AuctionAddResult AddAuctions(uint32_t source, const CObjectList& items, CObjectList* out, int flags);
  // CItemEntry records.
  AuctionAddResult AddAuctionEntries(uint32_t source, const CObjectList& entries, CObjectList* out,
                                     int showExisting, int notify);
  // The same with the window that receives the new auctions' first refresh
  // (the list window when null) and the account they are added for (the
  // import runs: the user of a My eBay list; null or empty for none).
  AuctionAddResult AddAuctionEntries(uint32_t source, HWND window, const CObjectList& entries,
                                     const char* user, CObjectList* out, int showExisting, int notify);
  // One auction from what the user typed (an item number or an eBay
  // address): NotItemNumber for any other text; busy when it could not be
  // added now (the user was told why). quiet: nothing is shown at all (the
  // end of the Windows session, where nothing may be asked): an auction
  // listed already is not pointed out, and a busy add is only logged.
  AuctionAddResult AddAuctionByNumber(const char* text, int groupId, int notify, bool quiet = false);

  // ---- The housekeeping thread ----
  static DWORD WINAPI CycleThreadProc(void* core);
  // Sets up the thread's values (alert kinds, program start time).
  void BeginCycle(CycleState& state);
  // One pass from the clock request on (the thread's steps after its
  // one-second wait).
  int RunPass(CycleState& state);
  // Milliseconds from eBay time ebayNowMs to the next pass: kPassPhaseMs
  // past eBay's next second, and never a second time in the eBay second of
  // the last pass (lastPassSecond, whole seconds; a wait that ended a little
  // early does not run that second twice). 1000 before the first sync.
  static DWORD PassDelayMs(bool synchronised, int64_t ebayNowMs, int64_t lastPassSecond);
  // How the thread waits: true when the exit event came instead. Tests
  // replace it to step a simulated clock.
  void SetSleep(std::function<bool(DWORD)> sleep) { m_sleep = std::move(sleep); }
  bool HasSleep() const { return static_cast<bool>(m_sleep); }

  // Text appended to the names of the synchronisation objects (tests run
  // side by side); empty for the program.
  std::string SyncScope;
  // Threads that had to be terminated (the housekeeping thread here; the
  // worker pool counts its own).
  int GetTerminatedThreads() const { return m_terminated.load(); }

  HWND MainWindow = nullptr;
  HWND SecondWindow = nullptr;
  HWND ListWindow = nullptr;
  // Not owning: the records are freed by the collection's own removal.
  CObjectList HeldAuctions{false};
  CTime HeldSince;
  std::atomic<int> RunCycle{1};
  std::atomic<int> CycleBusy{0};
  HANDLE CycleThread = nullptr;
  CTime StartTime;
  // Passes that got past the clock check, and autosaves made (diagnostics
  // and tests).
  std::atomic<int> PassesRun{0};
  // Autosaves tried, and those of them that did not write (tried again at
  // the next pass, then at growing intervals: CAutosaveBackoff).
  std::atomic<int> AutosaveCount{0};
  std::atomic<int> AutosaveMisses{0};
  // The balloons the housekeeping thread asks for (opened by Start on the
  // window thread; tests open it themselves).
  CPostedBalloon& PostedBalloons() { return m_balloon; }
  // The scheduled imports' runner: started with the housekeeping thread,
  // stopped with it.
  CScheduledImports ScheduledImports;

private:
  // The same commands without their message box.
  AuctionFileResult SwitchFileSilently(const char* path, int newFile, int pauseSteps);
  AuctionFileResult RestoreSilently(const CBackupEntry& entry, int pauseSteps);
  // The exit's saves of the auction file wait this many of the gate's waits.
  static constexpr int kExitGateAttempts = 3;
  // A busy gate is logged once every this many passes (a minute).
  static constexpr int kGateBusyLogPasses = 60;

  // The auction file's save at exit, with the gate closed.
  // wait: kBounded at the program's exit, kAtSessionEnd at the end of the
  // Windows session (which may come inside a wait of the window thread).
  // inGate (when set) runs first, told whether the gate was had.
  AuctionFileResult SaveAuctionsAtExit(GateWait wait, const std::function<void(bool had)>& inGate = nullptr);
  void NoteGateBusy(CycleState& state, const char* what);
  // The pass's autosave, every kAutosaveSeconds, and its back-off after
  // tries that did not write: one log line and one balloon when a spell of
  // them begins, one line with their count when it ends.
  void RunAutosave(CycleState& state, CTime now);
  void EndAutosaveSpell(CycleState& state);
  // The end of the run's saves: the mark goes once both reached the disk.
  int FinishRun(int fileResult, int settingsSaved);
  // Stops the windows' background work before the transfer library is
  // cleaned up: false (and one log line) when some did not end in time.
  // `runningAtExit` is how many were running before the exit event was set.
  bool StopBackgroundWork(int runningAtExit);
  bool Sleep(DWORD ms);
  void QueueClockRequest(CycleState& state, CTime now);
  void SignInOnce(CycleState& state);
  void ReleaseHeldAuctions(CTime now);
  void RunCleanups(CycleState& state, CTime now);
  void CheckForUpdate(CycleState& state, CTime now);
  void StopScheduledImports();

  std::function<bool(DWORD)> m_sleep;
  CRequestThreadPool* m_workers = nullptr;
  std::mutex m_heldMutex;
  std::atomic<int> m_terminated{0};
  int m_threadsForcedDown = 0;
  CLastRunMark m_runMark;
  std::string m_lastRunReport;
  CPostedBalloon m_balloon;
};

CAppCore& GetAppCore();
// Whether a shut-down of the core had to end a thread by force. The process
// then ends without the runtime's clean-up pass: a lock the ended thread
// held (one of the runtime's own too) would be waited for there for ever.
bool ThreadsEndedByForce();
