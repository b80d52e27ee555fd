// Seams of a test start, so that a test of the real program can make a
// moment certain that the program otherwise reaches only by chance: another
// thread holding lock #1 or the auction file for long, as a long job of the
// engine or an import may, and an end that takes long, as on a busy
// machine. Each is a registered message
// sent to the main window; only a start that takes the test routing (a data
// folder of its own and the test switch) answers them, any other start
// ignores them. UI thread.
#pragma once
#include <string>

#include "framework/Win.h"

// "Tarnwick.Test.HoldDataLock", wParam the hold's length in ms (at most a
// minute): another thread takes lock #1 and keeps it that long. Answers 1
// once the holder has the lock; 0 when this is no test start or the lock
// was not had.
UINT GetHoldDataLockMessage();
LRESULT HoldDataLockForTest(WPARAM holdMs);
// The name of the manual-reset event that a hold sets just before its
// holder lets go of lock #1 (and that the next hold clears), in the
// process processId (0: this one).
std::string HoldLetGoEventName(DWORD processId = 0);

// "Tarnwick.Test.HoldAuctionFile", wParam the hold's length in ms (at most
// a minute): another thread passes into the auction file's gate
// (auctions/AuctionFileGate.h) and stays that long. Answers 1 once it is
// inside; 0 when this is no test start or the gate was not had.
UINT GetHoldAuctionFileMessage();
LRESULT HoldAuctionFileForTest(WPARAM holdMs);

// "Tarnwick.Test.HoldEnd", wParam ms (at most a minute): the program's end,
// when it comes, stays that long in the main window's destruction, before
// the core is shut down. Answers 1 when taken.
UINT GetHoldEndMessage();
LRESULT SetEndHoldForTest(WPARAM holdMs);
// The hold asked for, if any (UI thread, in the window's destruction).
void HoldEndForTest();
