/*
 * Creates the event log pane from its template, hands the list the two windows stored by
 * SetWindows, and keeps the list filling the client area. Each WM_LOG_ENTRY is forwarded to the
 * list, with lParam cast back to the entry pointer.
 */
#include "app/log/LogPaneDlg.h"

#include "resources/eventlog_ids.h"

CLogPaneDlg::CLogPaneDlg() : CReceiverDialog(IDD_LOG_PANE, nullptr) {}

bool CLogPaneDlg::CreatePane(HWND parent) {
  return Create(IDD_LOG_PANE, parent);
}

bool CLogPaneDlg::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  m_list.SubclassWindow(GetDlgItem(IDC_LOG_PANE_LIST));
  // The list gets these handles only here, so SetWindows must run before CreatePane.
  m_list.SetWindows(m_notifyWindow, m_mainWindow);
  m_list.Setup();
  RECT rc;
  GetClientRect(&rc);
  m_list.MoveWindow(rc);
  return false;
}

bool CLogPaneDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_LOG_ENTRY:
      m_list.OnLogEntry(wp, reinterpret_cast<CLogEntry*>(lp));
      *result = 0;
      return true;
    case WM_SIZE:
      // The list fills the pane.
      if (m_list.IsWindow()) ::MoveWindow(m_list.m_hWnd, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      *result = 0;
      return true;
    default: return CReceiverDialog::OnMessage(msg, wp, lp, result);
  }
}
