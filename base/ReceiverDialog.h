// CReceiverDialog: the dialog base for dialogs that receive CUiMessage
// records from other threads. WM_UI_MESSAGE arrives at OnUiMessage on the
// dialog's thread; the answer goes back to a sending thread.
#pragma once
#include "framework/Dialog.h"
#include "base/UiReceiver.h"
#include "base/UiMessageCodes.h"

class CReceiverDialog : public CDialog, public CUiReceiver {
public:
  explicit CReceiverDialog(UINT templateId = 0, HWND parent = nullptr) : CDialog(templateId, parent) {}

  // Ends the dialog with result.
  virtual void CloseDialog(INT_PTR result) { EndDialog(result); }

protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg != WM_UI_MESSAGE) return CDialog::OnMessage(msg, wp, lp, result);
    *result = HandleUiMessage(wp, lp);
    return true;
  }
};
