// Work that the main window may not do where a message reaches it: inside a
// wait of the window thread (a command that waits for the auction file, a
// lock or the housekeeping thread's pause, where nothing of the window's own
// may start), for a sender on another thread that would stay blocked while
// a box is open, or in the loop of a box or dialog the window's command has
// open (the window is disabled then). The work, holding its own copies of
// what the sender owns, travels in a message posted to the window (WM_APP+1,
// kUiRunDeferred) and runs from the window's own loop, after the command,
// in the order it was left. UI thread.
#pragma once
#include <functional>

#include "framework/Win.h"

// The WM_APP+1 code that carries deferred work to the main window.
constexpr int kUiRunDeferred = 49;

// What becomes of work that has not run when the window's loop ends: it is
// dropped (logged), or it runs then, before the last save (what someone
// was told is taken, such as a second start's add).
enum class DeferredAtEnd { kDrop, kRun };

// Whether window's own loop is the one running: the thread is not inside a
// wait and no box or dialog of a command disables the window.
bool IsWindowLoopFree(HWND window);
// Posts work to window; false when it could not be posted (the work is
// dropped, and what it was is logged).
bool PostDeferredWork(HWND window, const char* what, std::function<void()> work,
                      DeferredAtEnd atEnd = DeferredAtEnd::kDrop);

// How far FinishDeferredWork goes.
enum class DeferredFinish {
  kRunDue,   // what is to run at the end runs now; the rest stays for the loop
  kEnd,      // the same, and the rest is dropped: the loop ends
  kDropAll,  // everything is dropped: nothing may run any more
  // The end of the Windows session: what is to run at the end runs now,
  // inside a wait of the thread too (the process ends after the save that
  // follows, so the command that waits does nothing after it), and the
  // rest is dropped.
  kSessionEnd,
};
// Before window's program ends: the work it kept and the work still queued
// for it, in the order it was left, run or dropped as finish says (inside
// a wait nothing runs but at the session's end: what would is dropped). The window's other
// WM_UI_MESSAGE messages are offered to other with whether they may run
// (true: it took the message's data); those it leaves are queued again, in
// their order. UI thread.
void FinishDeferredWork(HWND window, DeferredFinish finish,
                        const std::function<bool(int code, void* data, bool run)>& other);
// The handler of kUiRunDeferred: runs the work the message carries and
// frees it. Should the window's loop not be free (a box's loop handles the
// message), the work is kept, with whatever was left after it, until it is
// (a timer of the window looks again).
void RunDeferredWork(HWND window, void* data);
// Work posted and not yet run or dropped, in this process (tests).
int DeferredWorkPending();
