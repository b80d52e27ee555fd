/*
 * Creates, closes and wraps the synchronisation objects of one function-local CSyncObjects, and
 * offers free functions over it. The five numbered locks are CNumberedLock objects whose only
 * kernel part is an auto-reset wake event. The queues use counted semaphores, and each queue wait
 * also watches the manual-reset exit event. A lock take first passes CheckLockOrder and records
 * success with NoteLockTaken. Until CreateSyncObjects succeeds, every lock refuses with 0.
 */
#include "base/SyncObjects.h"

#include "base/EventLog.h"
#include "base/LockOrder.h"
#include "base/LogEntry.h"
#include "base/SafeText.h"
#include "base/UiLockWait.h"
#include "base/UiThread.h"

namespace {
constexpr LONG kSemaphoreMax = 2147483647;

std::string ScopedName(const char* name, const char* scope) {
  std::string full = name;
  if (scope != nullptr) full += scope;
  return full;
}

// One release of count. Past the semaphore's maximum the release fails whole
// and adds nothing, so the count is halved until it fits: a semaphore that
// full already wakes every waiting worker for a long time to come.
void ReleaseCounted(HANDLE semaphore, int count) {
  if (semaphore == nullptr) return;
  // Example: releasing 10 on a semaphore with room for 6 tries 10, then 5, which fits; if halving
  // reaches 0, nothing is added.
  for (LONG left = count; left > 0; left /= 2)
    if (::ReleaseSemaphore(semaphore, left, nullptr)) return;
}

void CloseHandleAndClear(HANDLE* h) {
  if (*h != nullptr) ::CloseHandle(*h);
  *h = nullptr;
}
}  // namespace

CSyncObjects::~CSyncObjects() {
  CloseSyncObjects();
}

int CSyncObjects::CreateSyncObjects(const char* nameScope) {
  CloseSyncObjects();
  m_createError.clear();

  // The scope is appended to each shared name, so processes given different scopes get separate
  // named objects while those given the same scope share them.
  const std::string cookieName = ScopedName("Tarnwick.Cookie.2", nameScope);
  const std::string requestName = ScopedName("TarnwickRequestSemaphore.2", nameScope);
  const std::string bidName = ScopedName("TarnwickRequestBidSemaphore.2", nameScope);
  const std::string alertName = ScopedName("TarnwickAlertSemaphore.2", nameScope);
  const std::string exitName = ScopedName("Tarnwick.Event.Exit.2", nameScope);
  const std::string processExitName = ScopedName("Tarnwick.Event.Proccess.Exit.2", nameScope);

  struct Step {
    HANDLE* handle;
    const char* what;
    const std::string* name;  // null for unnamed objects
    int kind;                 // 0 mutex, 1 semaphore, 2 manual-reset event, 3 auto-reset event
  };
  // Steps run in this order and stop at the first failure; the locks are spread through the list,
  // so array index is not creation order.
  const Step steps[] = {
      {&m_locks[0], "lock #1", nullptr, 3},
      {&m_locks[4], "lock #5", nullptr, 3},
      {&m_spareMutex, "spare mutex", nullptr, 0},
      {&m_cookieMutex, "cookie mutex", &cookieName, 0},
      {&m_locks[1], "lock #2", nullptr, 3},
      {&m_requestSemaphore, "request semaphore", &requestName, 1},
      {&m_bidSemaphore, "bid semaphore", &bidName, 1},
      {&m_locks[2], "lock #3", nullptr, 3},
      {&m_alertSemaphore, "alert semaphore", &alertName, 1},
      {&m_locks[3], "lock #4", nullptr, 3},
      {&m_exitEvent, "exit event", &exitName, 2},
      {&m_processExitEvent, "process-exit event", &processExitName, 2},
  };
  for (const Step& step : steps) {
    const char* name = step.name != nullptr ? step.name->c_str() : nullptr;
    switch (step.kind) {
      case 0: *step.handle = ::CreateMutexA(nullptr, FALSE, name); break;
      case 1: *step.handle = ::CreateSemaphoreA(nullptr, 0, kSemaphoreMax, name); break;
      case 2: *step.handle = ::CreateEventA(nullptr, TRUE, FALSE, name); break;
      default: *step.handle = ::CreateEventA(nullptr, FALSE, FALSE, name); break;
    }
    if (*step.handle == nullptr) {
      DWORD error = ::GetLastError();
      char text[512];
      SafeFormat(text, sizeof(text), "Cannot create the %s%s%s%s (Windows error %lu)", step.what,
                 name != nullptr ? " \"" : "", name != nullptr ? name : "", name != nullptr ? "\"" : "",
                 static_cast<unsigned long>(error));
      m_createError = text;
      ::OutputDebugStringA(text);
      // Everything made so far is closed again, so a failure leaves no half-built set, while the
      // message stays in m_createError.
      CloseSyncObjects();
      // A zero error code is returned as -1 so that a failure never reads as success.
      return error != 0 ? static_cast<int>(error) : -1;
    }
  }
  // The locks get their wake events only after every object exists; Reset also forgets any owner,
  // which holds only while no thread uses the locks yet.
  for (int i = 0; i < 5; ++i) m_numbered[i].Reset(m_locks[i]);
  ForgetHeldLocks();
  return 0;
}

int CSyncObjects::CloseSyncObjects() {
  // The locks are closed before their events, so a Lock call meanwhile answers 0 instead of
  // sleeping on a handle that is being closed.
  ForgetHeldLocks();
  for (CNumberedLock& lock : m_numbered) lock.Reset(nullptr);
  for (HANDLE& h : m_locks) CloseHandleAndClear(&h);
  CloseHandleAndClear(&m_spareMutex);
  CloseHandleAndClear(&m_cookieMutex);
  CloseHandleAndClear(&m_requestSemaphore);
  CloseHandleAndClear(&m_bidSemaphore);
  CloseHandleAndClear(&m_alertSemaphore);
  CloseHandleAndClear(&m_exitEvent);
  CloseHandleAndClear(&m_processExitEvent);
  return 0;
}

int CSyncObjects::LockIndex(int n) {
  // A number outside kLockData..kLockSettings falls back to the data lock at index 0 rather than
  // reading past the array.
  if (n < kLockData || n > kLockSettings) n = kLockData;
  return n - 1;
}

int CSyncObjects::LockMutex(int n, bool* timedOut, DWORD timeoutMs) {
  return m_numbered[LockIndex(n)].Lock(timeoutMs, timedOut);
}

int CSyncObjects::UnlockMutex(int n) {
  return m_numbered[LockIndex(n)].Unlock();
}

void CSyncObjects::LetWaitersIn(int n) {
  m_numbered[LockIndex(n)].LetWaitersIn(kCourtesyMs);
}

void CSyncObjects::SetExitEvent() {
  if (m_exitEvent) ::SetEvent(m_exitEvent);
}
void CSyncObjects::ResetExitEvent() {
  if (m_exitEvent) ::ResetEvent(m_exitEvent);
}
int CSyncObjects::WaitExitEvent(DWORD timeoutMs) {
  // Anything but a time-out, WAIT_FAILED included, answers 1.
  return ::WaitForSingleObject(m_exitEvent, timeoutMs) == WAIT_TIMEOUT ? 0 : 1;
}

void CSyncObjects::SetProcessExitEvent() {
  if (m_processExitEvent) ::SetEvent(m_processExitEvent);
}
void CSyncObjects::ResetProcessExitEvent() {
  if (m_processExitEvent) ::ResetEvent(m_processExitEvent);
}
int CSyncObjects::WaitProcessExitEvent(DWORD timeoutMs) {
  return ::WaitForSingleObject(m_processExitEvent, timeoutMs) == WAIT_TIMEOUT ? 0 : 1;
}

void CSyncObjects::SignalRequest(int bidClass, int count) {
  if (count <= 0) return;
  // A bid request is released on both semaphores, so both the bid semaphore's count and the
  // request semaphore's count grow by count.
  if (bidClass != 0) ReleaseCounted(m_bidSemaphore, count);
  ReleaseCounted(m_requestSemaphore, count);
}

int CSyncObjects::WaitForRequest(int bidClass, DWORD timeoutMs) {
  return WaitExitOr(bidClass != 0 ? m_bidSemaphore : m_requestSemaphore, timeoutMs);
}

void CSyncObjects::SignalAlert() {
  if (m_alertSemaphore) ::ReleaseSemaphore(m_alertSemaphore, 1, nullptr);
}
int CSyncObjects::WaitForAlert(DWORD timeoutMs) {
  return WaitExitOr(m_alertSemaphore, timeoutMs);
}

int CSyncObjects::WaitExitOr(HANDLE handle, DWORD timeoutMs) {
  HANDLE handles[2] = {m_exitEvent, handle};
  // The exit event is listed first, so when it and the other handle are both signalled the wait
  // reports exit.
  DWORD r = ::WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
  if (r == WAIT_OBJECT_0) return kWaitExit;
  if (r == WAIT_OBJECT_0 + 1) return kWaitSignalled;
  if (r == WAIT_ABANDONED_0 + 1) return kWaitAbandoned;
  return static_cast<int>(r);
}

CSyncObjects& GetSyncObjects() {
  // The object is built at first use, so code run from other globals' constructors finds it ready;
  // its destructor closes every handle.
  static CSyncObjects objects;
  return objects;
}

// A wait that gave up is one line of the log, whatever the caller then does
// (asks again and says so, or leaves its step for later): no lock is missed
// silently. Not for lock #4, which the log itself takes.
void LogLockNotHad(int n, DWORD waitedMs, const char* how) {
  if (n == kLockEventLog) return;
  static const char* const kNames[] = {"data", "request queue", "alerts", "event log", "settings"};
  const int index = (n < kLockData || n > kLockSettings ? kLockData : n) - 1;
  LogEvent(kLogErrors, 0, nullptr, -1, 0, 0, "Lock #%d (%s) was not had within %lu ms%s", index + 1,
           kNames[index], static_cast<unsigned long>(waitedMs), how != nullptr ? how : "");
}

int AcquireLock(int n) {
  // The windows' thread answers what other threads send it while it waits,
  // and runs nothing of its own meanwhile; the bound stays the same.
  if (IsRegisteredUiThread()) return AcquireLockLettingWindowsRun(n, CSyncObjects::kLockWaitMs);
  CheckLockOrder(n);
  bool timedOut = false;
  // A result of 0 with no time-out means the lock was closed or its owner ended holding it, and
  // that case is not logged.
  const int result = GetSyncObjects().LockMutex(n, &timedOut);
  if (result == 1)
    NoteLockTaken(n);
  else if (timedOut)
    LogLockNotHad(n, CSyncObjects::kLockWaitMs, nullptr);
  return result;
}
int AcquireLockWithin(int n, DWORD timeoutMs) {
  CheckLockOrder(n);
  // Unlike AcquireLock, a timed-out take here is not logged and the windows' thread gets no
  // separate wait.
  const int result = GetSyncObjects().LockMutex(n, nullptr, timeoutMs);
  if (result == 1) NoteLockTaken(n);
  return result;
}
int ReleaseLock(int n) {
  const int result = GetSyncObjects().UnlockMutex(n);
  // NoteLockGiven runs on every successful release, including inner releases of a recursive hold
  // that leave the lock still held.
  if (result == 1) NoteLockGiven(n);
  return result;
}
void LetLockWaitersIn(int n) {
  GetSyncObjects().LetWaitersIn(n);
}
int LockRequestQueue() {
  return AcquireLock(kLockRequestQueue);
}
int UnlockRequestQueue() {
  return ReleaseLock(kLockRequestQueue);
}
int LockAlertQueue() {
  return AcquireLock(kLockAlerts);
}
int UnlockAlertQueue() {
  return ReleaseLock(kLockAlerts);
}

void SignalProgramExit() {
  GetSyncObjects().SetExitEvent();
}
void ClearProgramExit() {
  GetSyncObjects().ResetExitEvent();
}
int WaitForProgramExit(DWORD timeoutMs) {
  return GetSyncObjects().WaitExitEvent(timeoutMs);
}

void SignalProcessExit() {
  GetSyncObjects().SetProcessExitEvent();
}
void ClearProcessExit() {
  GetSyncObjects().ResetProcessExitEvent();
}
int WaitForProcessExit(DWORD timeoutMs) {
  return GetSyncObjects().WaitProcessExitEvent(timeoutMs);
}

void SignalRequestQueued(int bidClass, int count) {
  GetSyncObjects().SignalRequest(bidClass, count);
}
void SignalQueueWakeups(QueueWakeups* owed) {
  if (owed == nullptr) return;
  // Bid wakeups are capped at the total: with 5 requests, 2 of them bids, 2 go to both semaphores
  // and 3 more to the request semaphore only, making 5 there.
  const int bid = owed->bidRequests < owed->requests ? owed->bidRequests : owed->requests;
  if (bid > 0) SignalRequestQueued(1, bid);
  SignalRequestQueued(0, owed->requests - (bid > 0 ? bid : 0));
  *owed = QueueWakeups();
}
int WaitForQueuedRequest(int bidClass) {
  return GetSyncObjects().WaitForRequest(bidClass);
}
void SignalAlertQueued() {
  GetSyncObjects().SignalAlert();
}
int WaitForQueuedAlert() {
  return GetSyncObjects().WaitForAlert();
}

HANDLE* GetCookieMutex() {
  return GetSyncObjects().GetCookieMutexHandle();
}
