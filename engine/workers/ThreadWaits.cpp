/*
 * Waits on an optional handle with MsgWaitForMultipleObjects, waking only for messages sent by
 * other threads. Each wake peeks with PM_QS_SENDMESSAGE so those messages are handled, then waits
 * again for what is left of ms.
 */
#include "engine/workers/ThreadWaits.h"

bool WaitLettingSentMessagesThrough(HANDLE handle, DWORD ms) {
  const DWORD start = ::GetTickCount();
  const DWORD count = handle != nullptr ? 1 : 0;
  for (;;) {
    const DWORD spent = ::GetTickCount() - start;
    const DWORD left = spent >= ms ? 0 : ms - spent;
    const DWORD wait =
        ::MsgWaitForMultipleObjects(count, count != 0 ? &handle : nullptr, FALSE, left, QS_SENDMESSAGE);
    if (count != 0 && wait == WAIT_OBJECT_0) return true;
    // With no handle, WAIT_OBJECT_0 itself means sent messages. A time-out or a failure ends the
    // wait with false.
    if (wait != WAIT_OBJECT_0 + count) return false;
    // Peeking delivers the messages other threads sent to this one.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (left == 0) return false;
  }
}
