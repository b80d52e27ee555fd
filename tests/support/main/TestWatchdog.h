#pragma once
// Ends a test program whose current test has run far longer than any test
// should, after naming the test and the windows its process shows: a test
// stuck behind a window nobody answers (a message box, a modal dialog) would
// otherwise only end at ctest's time-out, which names neither.
#include <gtest/gtest.h>

// Starts the watch thread and returns the listener that tells it which test
// runs. The limit is TW_TEST_WATCHDOG seconds (default 300; 0 turns it off).
testing::TestEventListener* StartTestWatchdog();
