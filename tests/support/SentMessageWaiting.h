// A message another thread sent to the calling thread, waiting for its
// answer: a test whose wait ends at a bound of time has the message sent,
// and waiting, before the wait begins, so that however late the sender is
// scheduled it cannot come after the wait's end.
#pragma once
#include "framework/Win.h"

// Whether a message sent by another thread waits to be answered by this
// thread. Looking does not answer it.
inline bool SentMessageWaiting() {
  return (HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0;
}

// Sleeps, answering nothing, until a sent message waits for this thread;
// false when safetyMs passed first (a safety net, never what a test
// measures).
inline bool UntilSentMessageWaits(DWORD safetyMs = 60000) {
  const DWORD start = ::GetTickCount();
  while (!SentMessageWaiting()) {
    if (::GetTickCount() - start > safetyMs) return false;
    ::Sleep(1);
  }
  return true;
}
