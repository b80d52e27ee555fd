// The thread that runs the program's windows (the UI thread), recorded once
// where the program starts it (CMainApp; the test programs' main does the
// same for their own main thread), so that the reads only that thread may
// make without a lock can check their caller. Any thread.
#pragma once

// From now on the calling thread is the UI thread.
void RegisterUiThread();
// Whether the calling thread is the registered UI thread; true while none is
// registered (a process without windows names none, and no caller of it can
// be told wrong).
bool IsUiThread();
// Whether a UI thread is registered and the calling thread is it (false in
// a process that names none): for a wait that only the windows' own thread
// must bound.
bool IsRegisteredUiThread();
// For a read that only the UI thread may make (what names it): another
// thread's read is reported and goes on. The report goes to the lock-order
// handler when one is set (base/LockOrder.h: the test programs fail the
// running test), else to the event log, one line for the first breach of
// each what, so that a breach in a loop cannot flood the log. Returns whether
// the caller is the UI thread.
bool CheckUiThreadRead(const char* what);
