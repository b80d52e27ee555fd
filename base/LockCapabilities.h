// The numbered locks as capabilities of clang's thread-safety analysis, so
// that the compiler checks who holds which lock where a member says GUARDED_BY
// it (ThreadAnnotations.h). Each capability object carries no state: taking
// and giving back go to the numbered lock itself (AcquireLock), whose bounded
// wait may fail, so every holder below says whether it got the lock.
//
// Order: lock #5 (settings) is taken before lock #1 (data), never the other
// way, and no numbered lock is held across a file write (the writers copy
// what they write under the lock and write after letting it go). Clang checks
// the first rule through ACQUIRED_AFTER with -Wthread-safety-beta. The auction
// file's gate comes before both; its capability and that order are declared
// with the gate (auctions/AuctionFileGate.h), above this layer.
//
// AcquireLock(n) itself stays for the paths that pick the lock by number; it
// is invisible to the analysis, so code that reads a member guarded by a
// capability takes it through the typed calls here. Any thread.
#pragma once
#include "base/SyncObjects.h"
#include "base/ThreadAnnotations.h"

class CAPABILITY("mutex") CLockRole {
public:
  explicit constexpr CLockRole(int number) : m_number(number) {}
  int Number() const { return m_number; }

private:
  int m_number;
};

// Lock #5: favourites, scheduled imports, the "changed" flags, rates.
extern CLockRole g_settingsLock;
// Lock #1: the auction collection, every CLockable record, the bid groups.
extern CLockRole g_dataLock ACQUIRED_AFTER(g_settingsLock);

// Lock #1 taken and given back, with the answer of AcquireLock.
int LockData() TRY_ACQUIRE(1, g_dataLock);
void UnlockData() RELEASE(g_dataLock);
int LockSettings() TRY_ACQUIRE(1, g_settingsLock);
void UnlockSettings() RELEASE(g_settingsLock);
// Lock #5 only when it is free now (no wait, nothing logged): for a UI
// step that is tried again by a timer until the lock is had.
bool TryLockSettingsNow() TRY_ACQUIRE(true, g_settingsLock);
bool TryLockDataNow() TRY_ACQUIRE(true, g_dataLock);
// A lock for a step that must not be skipped: each wait that gives up logs
// busyLine (what waits, and that it waits on) and asks for the lock again.
// On the UI thread the wait is bounded (kUiLockBoundMs) and lets the
// windows paint and handle posted messages meanwhile (base/UiLockWait.h).
// False when the program ends first, or on the UI thread when the bound
// passed; the caller then leaves what the lock guards alone and does its
// step once the lock is free, or tells the user that it was not done.
constexpr DWORD kUiLockBoundMs = 5000;
[[nodiscard]] bool LockSettingsOrLog(const char* busyLine) TRY_ACQUIRE(true, g_settingsLock);
[[nodiscard]] bool LockDataOrLog(const char* busyLine) TRY_ACQUIRE(true, g_dataLock);

// Holds lock #1 for a scope. Held() is false when the wait gave up; the code
// then leaves every guarded member alone (the analysis, which cannot see the
// time-out, takes the scope as holding the lock).
class SCOPED_CAPABILITY CDataLockHold {
public:
  CDataLockHold() ACQUIRE(g_dataLock) : m_held(AcquireLock(kLockData) != 0) {}
  ~CDataLockHold() RELEASE() {
    if (m_held) ReleaseLock(kLockData);
  }
  CDataLockHold(const CDataLockHold&) = delete;
  CDataLockHold& operator=(const CDataLockHold&) = delete;
  bool Held() const { return m_held; }

private:
  bool m_held;
};

// Lock #1 for a scope only when it is free now: for the window's own
// drawing and timers, which never wait for another thread's hold (a busy
// step keeps what it showed and is done again at its next tick). While it
// is held, the locked accessors called inside take the lock again at once.
class SCOPED_CAPABILITY CDataLockTry {
public:
  CDataLockTry() ACQUIRE(g_dataLock) : m_held(AcquireLockWithin(kLockData, 0) != 0) {}
  ~CDataLockTry() RELEASE() {
    if (m_held) ReleaseLock(kLockData);
  }
  CDataLockTry(const CDataLockTry&) = delete;
  CDataLockTry& operator=(const CDataLockTry&) = delete;
  bool Held() const { return m_held; }

private:
  bool m_held;
};

// The same for lock #5.
class SCOPED_CAPABILITY CSettingsLockHold {
public:
  CSettingsLockHold() ACQUIRE(g_settingsLock) : m_held(AcquireLock(kLockSettings) != 0) {}
  ~CSettingsLockHold() RELEASE() {
    if (m_held) ReleaseLock(kLockSettings);
  }
  CSettingsLockHold(const CSettingsLockHold&) = delete;
  CSettingsLockHold& operator=(const CSettingsLockHold&) = delete;
  bool Held() const { return m_held; }

private:
  bool m_held;
};

// For code that the analysis cannot follow (a lock taken through the
// numbered call, or by a caller in another function that says so in its
// header): states that lock #1 is held here. Checks nothing at run time.
inline void AssumeDataLockHeld() ASSERT_CAPABILITY(g_dataLock) {}
