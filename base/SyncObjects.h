// CSyncObjects: the process-wide objects every thread coordinates with: the
// five numbered locks (CNumberedLock, each sleeping on an unnamed event of
// its own), the spare mutex, the named cookie mutex, the request, bid and
// alert semaphores and the exit and process-exit events.
// One global instance (GetSyncObjects), created once during start-up before
// any thread but the UI thread exists, closed at exit. Every method and
// wrapper may be called from any thread; the kernel objects are the
// synchronisation.
//
// Lock discipline: take a numbered lock with AcquireLock(n) and go on only
// when it answers 1; pair every success with one ReleaseLock(n) on every
// path. The locks are recursive for the thread that holds them. A wait gives
// up after 5000 ms, writes one line to the event log (lock #4's own waits
// excepted) and answers 0; the caller then asks again or leaves its work for
// a later pass. On the registered UI thread the wait lets the windows paint
// and answer what other threads send them meanwhile (base/UiLockWait.h).
//
// Lock order: a thread that holds a lock waits only for locks after it in
//   auction file gate -> #5 settings -> #2 request queue -> #1 data
//   -> #3 alerts -> #4 event log
// and never for one before it (taking again a lock it holds is no wait).
// So lock #5 comes before lock #1, never the other way: what a step under
// lock #1 needs of the settings (the accounts) is copied before lock #1 is
// taken. The queue takes lock #1 inside lock #2, so lock #2 is never waited
// for under lock #1. Alerts are queued and timings counted (lock #3) from
// under lock #1 and lock #5; the event log (lock #4) is written from under
// any of them and takes none. No numbered lock is held across a file write:
// what is written is copied under its lock and written after it is let go
// (the INI store and the auction file's gate serialise the writers of one
// file). In the test programs base/LockOrder.h checks all of this on every
// take.
#pragma once
#include <cstdint>
#include <string>

#include "framework/Object.h"
#include "framework/Win.h"
#include "base/NumberedLock.h"

// Lock numbers; any other number selects the data lock.
enum : int {
  kLockData = 1,          // auctions, every CLockable record, the eBay clock
  kLockRequestQueue = 2,  // the request queue
  kLockAlerts = 3,        // the alert queue and the timing statistics
  kLockEventLog = 4,      // the event log
  kLockSettings = 5,      // favourites, scheduled imports, "changed" flags, rates
};

// Results of CSyncObjects::WaitExitOr / WaitForQueuedRequest.
enum : int {
  kWaitExit = -1,        // the exit event is set: stop
  kWaitSignalled = 0,    // the awaited object was signalled
  kWaitAbandoned = 128,  // the awaited object was an abandoned mutex
  kWaitTimedOut = 258,   // nothing happened within the wait
};

class CSyncObjects : public CObject {
public:
  static constexpr DWORD kLockWaitMs = 5000;
  static constexpr DWORD kWorkerWaitMs = 10000;

  CSyncObjects() = default;
  ~CSyncObjects() override;
  CSyncObjects(const CSyncObjects&) = delete;
  CSyncObjects& operator=(const CSyncObjects&) = delete;

  // Closes what exists, then creates the twelve objects. Returns 0, or the
  // Windows error of the first object that could not be made; then every
  // object made so far is closed again and GetCreateError() names the
  // object, so that the start-up can stop with that message instead of
  // running on with locks that always fail.
  // nameScope, when given, is appended to every object name: tests pass a
  // text of their own so that test processes running side by side do not
  // share named objects. The program passes none.
  virtual int CreateSyncObjects(const char* nameScope = nullptr);
  virtual int CloseSyncObjects();
  bool IsCreated() const { return m_locks[0] != nullptr; }
  const std::string& GetCreateError() const { return m_createError; }

  // 1 only when lock n was obtained normally within 5000 ms (or within
  // timeoutMs when given).
  int LockMutex(int n, bool* timedOut = nullptr, DWORD timeoutMs = kLockWaitMs);
  int UnlockMutex(int n);
  // CNumberedLock::LetWaitersIn of lock n, for at most kCourtesyMs.
  void LetWaitersIn(int n);
  static constexpr DWORD kCourtesyMs = 20;

  void SetExitEvent();
  void ResetExitEvent();
  // The exit event itself, for a blocking call that watches it (null before
  // the objects are created).
  HANDLE GetExitEvent() const { return m_exitEvent; }
  // 1 unless the wait timed out (so 1 when set, or when the wait failed).
  int WaitExitEvent(DWORD timeoutMs);

  void SetProcessExitEvent();
  void ResetProcessExitEvent();
  int WaitProcessExitEvent(DWORD timeoutMs);
  HANDLE GetProcessExitEvent() const { return m_processExitEvent; }

  // Releases the request semaphore count times in one call, and first the
  // bid semaphore count times when bidClass is non-zero: one wake-up per
  // queued request, since a worker takes one request per wake-up.
  void SignalRequest(int bidClass, int count = 1);
  int WaitForRequest(int bidClass, DWORD timeoutMs = kWorkerWaitMs);
  void SignalAlert();
  int WaitForAlert(DWORD timeoutMs = kWorkerWaitMs);

  // Waits for the exit event or the handle: kWaitExit, kWaitSignalled,
  // kWaitAbandoned, kWaitTimedOut, or the raw wait result otherwise (a failed
  // wait, as on objects that were never created, gives WAIT_FAILED, which
  // reads as kWaitExit: a thread without its objects stops).
  int WaitExitOr(HANDLE handle, DWORD timeoutMs = kWorkerWaitMs);

  // The address of the cookie mutex's handle; the HTTP layer waits on it.
  HANDLE* GetCookieMutexHandle() { return &m_cookieMutex; }

private:
  static int LockIndex(int n);

  // Numbered locks #1..#5 and the events their waiters sleep on.
  CNumberedLock m_numbered[5];
  HANDLE m_locks[5] = {};
  HANDLE m_spareMutex = nullptr;
  HANDLE m_cookieMutex = nullptr;
  HANDLE m_requestSemaphore = nullptr;
  HANDLE m_bidSemaphore = nullptr;
  HANDLE m_alertSemaphore = nullptr;
  HANDLE m_exitEvent = nullptr;
  HANDLE m_processExitEvent = nullptr;
  std::string m_createError;
};

// The process-wide instance; it exists before any other global object.
CSyncObjects& GetSyncObjects();

int AcquireLock(int n);
// The event log's line of a wait for lock n that gave up after waitedMs
// (how, when given, ends it); none for lock #4, which the log takes.
void LogLockNotHad(int n, DWORD waitedMs, const char* how);
// A take of lock n that waits at most timeoutMs (0: only when it is free
// now) and logs nothing when it gives up: for a caller that waits in short
// slices and says itself what was not done.
int AcquireLockWithin(int n, DWORD timeoutMs);
int ReleaseLock(int n);
// Between two holds of lock n of a long job (n not held): threads waiting
// for it take it before the job takes it again.
void LetLockWaitersIn(int n);
int LockRequestQueue();
int UnlockRequestQueue();
int LockAlertQueue();
int UnlockAlertQueue();

void SignalProgramExit();
void ClearProgramExit();
// 1 when the exit event is set (or the wait failed), 0 on time-out;
// WaitForProgramExit(0) is the cheap test whether the program is stopping.
int WaitForProgramExit(DWORD timeoutMs);

void SignalProcessExit();
void ClearProcessExit();
int WaitForProcessExit(DWORD timeoutMs);

void SignalRequestQueued(int bidClass, int count = 1);
// Wake-ups owed for requests queued under a hold of lock #2 that the queuer
// lets go of itself: one per request, and one of the bid thread per request
// the bid thread may run. The queuer releases them with SignalQueueWakeups
// as soon as the lock is let go, so that no worker wakes into a lock still
// held and a chunk of requests costs two system calls, not one per request.
struct QueueWakeups {
  int requests = 0;
  int bidRequests = 0;  // of requests
};
// Releases what owed holds (bid-thread wake-ups first) and empties it.
void SignalQueueWakeups(QueueWakeups* owed);
// kWaitExit: stop; kWaitSignalled: a request may be waiting; kWaitTimedOut:
// ten seconds passed.
int WaitForQueuedRequest(int bidClass);
void SignalAlertQueued();
int WaitForQueuedAlert();

HANDLE* GetCookieMutex();
