// CUiMessage: the record that carries a result from any thread to a window as
// WM_UI_MESSAGE (wParam the code, lParam the message). A sent message lives
// in the sender's frame and the sender waits until the window has handled
// it; a posted message comes from a process-wide pool and the receiving
// window gives it back after handling it (CUiReceiver). These functions are
// the only way threads tell windows anything; any thread may call them.
// Never send to a window while its thread may be waiting for you.
#pragma once
#include "framework/Object.h"
#include "framework/Win.h"

class CUiMessage : public CObject {
public:
  static constexpr int kHistorySize = 5;

  CUiMessage() { Clear(0); }

  // Data and Command 0, Flags = flags, History, Pooled and InUse 0.
  void Clear(int flags);
  // Non-zero flags are ORed into Flags and recorded in the first free
  // History word; once all five are used only Flags changes.
  void AddFlags(int flags);

  void* Data;                 // the payload: a record, a list, or a plain number
  int Command;                // the message code (also the window message's wParam)
  int Flags;                  // flag bits collected on the way
  int History[kHistorySize];  // the flags added at each hand-over; 0 = free
  int Pooled;                 // 1 when the message came from the pool (posted)
  int InUse;                  // 1 while a pooled message is taken
};

// Takes a free pooled message (cleared with flags) or adds a new one to the
// pool; marks it in use.
CUiMessage* AllocUiMessage(int flags);
// Clears the message, which gives a pooled one back to the pool.
void FreeUiMessage(CUiMessage* message);
// What a receiver calls after handling a message that came from the pool.
void ReleaseUiMessage(CUiMessage* message);
// Messages in the pool, free or taken (for diagnostics and tests).
int GetUiMessagePoolSize();

void FillUiMessage(CUiMessage* message, HWND window, int code, void* data, int flags);
// Fills the caller's message and sends it, waiting for the window's handler;
// returns the handler's answer.
LRESULT SendUiMessageTo(CUiMessage* message, HWND window, int code, void* data, int flags);
LRESULT SendUiMessage(CUiMessage* message, HWND window, int code, void* data, int flags);
// Takes a pooled message, fills it and posts it; returns the post's result.
// A message that cannot be posted (no window, or a window that is gone)
// goes straight back to the pool.
BOOL PostUiMessageTo(HWND window, int code, void* data, int flags);
