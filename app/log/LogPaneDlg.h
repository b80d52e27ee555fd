// CLogPaneDlg: the event log pane, a child dialog of the main window shown
// below the grid as the second pane 1350. It holds the log list and hands on
// the event log's WM_LOG_ENTRY messages to it; the event log posts to this
// window (the pane is the log's owner window). UI thread only.
#pragma once
#include "app/log/LogListCtrl.h"
#include "base/ReceiverDialog.h"

class CLogPaneDlg : public CReceiverDialog {
public:
  CLogPaneDlg();

  // The window that takes the list's requests (the grid or the main window)
  // and the main window; given before the pane is created.
  void SetWindows(HWND notify, HWND mainWindow) {
    m_notifyWindow = notify;
    m_mainWindow = mainWindow;
  }
  // Creates the pane from its template as a child of parent.
  bool CreatePane(HWND parent);
  CLogListCtrl& List() { return m_list; }

protected:
  bool OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  CLogListCtrl m_list;
  HWND m_notifyWindow = nullptr;
  HWND m_mainWindow = nullptr;
};
