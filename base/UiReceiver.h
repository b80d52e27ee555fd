// CUiReceiver: the part of a window that receives CUiMessage records. Mixed
// into the main window, the grid, the log pane, the alert list and dialogs;
// its members run on the window's (the UI) thread, except PostUiMessage,
// which any thread may call.
#pragma once
#include "framework/Win.h"
#include "base/UiMessage.h"

class CUiReceiver {
public:
  virtual ~CUiReceiver() = default;

  void SetDefaultFlags(int flags) { DefaultFlags = flags; }

  // Posts through the pool; flags 0 means DefaultFlags.
  BOOL PostUiMessage(HWND window, int code, void* data, int flags) const {
    return PostUiMessageTo(window, code, data, flags != 0 ? flags : DefaultFlags);
  }

  // For the window's handler of WM_UI_MESSAGE: adds flags (or DefaultFlags)
  // to the message, moves its Pooled mark into LastPooled and returns its
  // Data. A null message gives null and changes nothing.
  void* TakeMessage(int code, CUiMessage* message, int flags);

  // The whole hand-over for a window procedure: takes the message, calls
  // OnUiMessage and gives a pooled message back afterwards. Returns the
  // handler's answer (the sender's result). A null message reaches
  // OnUiMessage too, with null data and message.
  LRESULT HandleUiMessage(WPARAM wp, LPARAM lp);

  int DefaultFlags = 0;
  int Spare = 0;
  int LastPooled = 0;

protected:
  virtual LRESULT OnUiMessage(int code, void* data, CUiMessage* message) {
    (void)code;
    (void)data;
    (void)message;
    return 0;
  }
};
