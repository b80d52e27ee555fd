// Waits of the user-interface thread for worker and housekeeping threads.
// A worker tells its window of a result with a sent message and stays
// blocked until the window handled it; so while the UI thread waits for a
// thread it must let sent messages through, or both would wait for ever.
#pragma once
#include "framework/Win.h"

// Waits up to ms for handle (null: only lets sent messages through for ms);
// true when the handle was signalled. Posted messages stay queued.
bool WaitLettingSentMessagesThrough(HANDLE handle, DWORD ms);
