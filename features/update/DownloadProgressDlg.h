// CDownloadProgressDlg: the progress window of the program update's
// download: a status line, a bar and "received of total (KB)". The transfer
// reports each block it receives by a sent WM_APP+1 code 10 carrying the
// block's byte count. Modeless; UI thread only.
#pragma once
#include "base/ReceiverDialog.h"

class CDownloadProgressDlg : public CReceiverDialog {
public:
  explicit CDownloadProgressDlg(HWND parent);

  // Creates the window (hidden until Start).
  bool CreateWindowed();
  // Keeps the total (bytes), sets the bar's range to it and shows the window.
  void Start(long total);
  void SetStatusText(const char* text);
  long GetReceived() const { return m_received; }
  long GetTotal() const { return m_total; }

protected:
  bool OnInitDialog() override;
  LRESULT OnUiMessage(int code, void* data, CUiMessage* message) override;
  void OnCancel() override {}
  void OnOK() override {}

private:
  void ShowCounter();

  HWND m_owner;
  long m_total = 0;
  long m_received = 0;
};
