// The checker of the lock order that base/SyncObjects.h writes down. Every
// numbered lock taken and given back is counted per thread (AcquireLock and
// ReleaseLock do it); the auction file's gate and the atomic file writer
// ask before they wait or write. Nothing is reported until a handler is
// set: the test programs set one that fails the running test, so that an
// order the header forbids fails the suite where it happens. The program
// sets none and only pays for the count. Any thread.
#pragma once

// Told of each breach of the order, once per breach, on the thread that
// committed it; the text names the locks. It is also told of a read that
// only the UI thread may make without a lock made on another thread
// (base/UiThread.h).
using LockOrderHandler = void (*)(const char* text);

// Sets (or, with null, removes) the handler. fileWrites also reports a file
// written while the writing thread holds a numbered lock. Set it while no
// other thread takes locks.
void SetLockOrderHandler(LockOrderHandler handler, bool fileWrites);
LockOrderHandler GetLockOrderHandler();
// Whether file writes are reported to the handler.
bool GetLockOrderFileWrites();

// The lock objects were made anew or closed: every thread's counts start
// again at 0 (a take of the old objects is given back to no one).
void ForgetHeldLocks();
// Called by AcquireLock before it waits for lock n, and after it got it.
void CheckLockOrder(int n);
void NoteLockTaken(int n);
// Called by ReleaseLock after lock n was let go.
void NoteLockGiven(int n);
// Called before the auction file's gate is waited for: no numbered lock may
// be held then.
void CheckGateWait(const char* who);
// Called by the atomic file writer before it writes path.
void CheckFileWrite(const char* path);

// The takes of lock n this thread holds (tests).
int HeldLockCount(int n);
