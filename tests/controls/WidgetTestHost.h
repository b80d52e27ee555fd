// A modeless test dialog built from an in-memory template that records the
// commands and user messages its controls send it, and a pump that runs the
// dialog manager's keyboard handling (Tab) like a modal loop does.
#pragma once
#include <vector>

#include "framework/Dialog.h"
#include "framework/DialogTemplate.h"
#include "tests/support/RealInput.h"

class CWidgetTestHost : public CDialog {
public:
  struct Record {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  std::vector<Record> records;
  // Commands the host does not swallow (IDCANCEL closes it when set).
  bool closeOnCancel = false;

  // Opens the dialog (visible, at the screen's top left).
  bool Open(const CDialogTemplate& tmpl) {
    SetTemplate(tmpl.Get());
    if (!Create(0, nullptr)) return false;
    ::SetWindowPos(m_hWnd, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    real_input::PumpFor(30);
    return true;
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const Record& r : records) n += r.msg == msg;
    return n;
  }
  int CountCommand(int id, int code) const {
    int n = 0;
    for (const Record& r : records) n += r.msg == WM_COMMAND && LOWORD(r.wp) == id && HIWORD(r.wp) == code;
    return n;
  }
  // The user messages in the order they came (commands left out).
  std::vector<UINT> UserMessages() const {
    std::vector<UINT> out;
    for (const Record& r : records)
      if (r.msg != WM_COMMAND) out.push_back(r.msg);
    return out;
  }

  // Pumps messages for a while, the dialog's own through IsDialogMessage.
  void PumpDialog(DWORD ms) {
    DWORD start = ::GetTickCount();
    do {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (m_hWnd != nullptr && ::IsDialogMessageA(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (::GetTickCount() - start < ms);
  }

protected:
  bool OnCommand(WORD id, WORD code, HWND ctrl) override {
    records.push_back({WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctrl)});
    if (closeOnCancel && id == IDCANCEL) ::DestroyWindow(m_hWnd);
    return true;
  }
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    if (msg > WM_USER + 2 && msg < 0x7FFF) {
      records.push_back({msg, wp, lp});
      *result = 0;
      return true;
    }
    return false;
  }
};
