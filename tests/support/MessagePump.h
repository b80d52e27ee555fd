// Pumps the calling thread's window messages until a condition holds, for
// tests that run a UI thread and a worker side by side.
#pragma once
#include <atomic>
#include <thread>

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

// Whether window answers a message sent from another thread within
// timeoutMs, this thread pumping meanwhile (as a window's own thread does
// when it is free): what a user sees as a window that is not frozen.
inline bool AnswersWhilePumping(HWND window, DWORD timeoutMs = 2000) {
  std::atomic<int> answered{-1};
  std::thread asker([&] {
    DWORD_PTR result = 0;
    answered = ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0 ? 1 : 0;
  });
  PumpUntil([&] { return answered.load() >= 0; }, timeoutMs + 5000);
  asker.join();
  return answered.load() == 1;
}
