#pragma once
// Ends a test program whose current test has run far longer than any test
// should, after naming the test, where its threads stand and the windows its
// process shows: a test stuck behind a window nobody answers (a message box,
// a modal dialog) would otherwise only end at ctest's time-out, which names
// none of them. It also ends a program that does not end after its tests.
#include <gtest/gtest.h>

// Starts the watch thread and returns the listener that tells it which test
// runs. The limit is TW_TEST_WATCHDOG seconds (default 300; 0 turns it off).
testing::TestEventListener* StartTestWatchdog();

// The tests have ended with this result: from now the program has a minute
// (TW_TEST_END_WATCHDOG seconds) to end, after which the watch thread says
// where its threads stand and ends it with exit code 4, whatever the tests'
// result: a program that does not end fails. Does nothing when the watch is
// off.
void WatchProgramEnd(int result);
