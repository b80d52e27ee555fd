// CReceiverDialog: the dialog base for dialogs that receive CUiMessage
// records from other threads. WM_UI_MESSAGE arrives at OnUiMessage on the
// dialog's thread; the answer goes back to a sending thread. A dialog's
// background work ends with WM_WORKER_DONE posted to it.
#pragma once
#include "framework/Dialog.h"
#include "base/UiReceiver.h"
#include "base/UiMessageCodes.h"

// Posted to a dialog when its background work has ended; wParam 0 closes it.
constexpr UINT WM_WORKER_DONE = WM_APP + 11;

class CReceiverDialog : public CDialog, public CUiReceiver {
public:
  explicit CReceiverDialog(UINT templateId = 0, HWND parent = nullptr) : CDialog(templateId, parent) {}

  // Ends the dialog as cancelled, whatever the argument (derived dialogs
  // that care about it override this).
  virtual void CloseDialog(INT_PTR result) {
    (void)result;
    OnCancel();
  }
  // WM_SETFONT (with redraw) to every child, first to last; null for none.
  void SetFontOnChildren(HFONT font) const {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
      ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
  }

  // The background threads the dialog waits for (not owned here).
  HANDLE m_workerThread = nullptr;
  HANDLE m_cancelThread = nullptr;

protected:
  // WM_WORKER_DONE: the work has ended; close the dialog (as cancelled)
  // when wParam is 0.
  LRESULT OnOperationDone(WPARAM wp) {
    m_workerThread = nullptr;
    m_cancelThread = nullptr;
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    CloseDialog(wp == 0 ? 1 : 0);
    return 0;
  }
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg == WM_WORKER_DONE) {
      *result = OnOperationDone(wp);
      return true;
    }
    if (msg != WM_UI_MESSAGE) return CDialog::OnMessage(msg, wp, lp, result);
    *result = HandleUiMessage(wp, lp);
    return true;
  }
};
