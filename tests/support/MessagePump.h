// Pumps the calling thread's window messages until a condition holds, for
// tests that run a UI thread and a worker side by side.
#pragma once
#include "framework/Win.h"

// Returns false when timeoutMs passed before pred() held.
template <class Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs = 10000) {
  DWORD start = ::GetTickCount();
  while (!pred()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}
