/*
 * Shows the download's progress. Start fixes the total and resets the bar and the counter; after
 * that, each kUiDataReceived message adds its byte count and moves both. Start talks to the
 * dialog's controls, so it must come after CreateWindowed.
 */
#include "features/update/DownloadProgressDlg.h"

#include <commctrl.h>

#include <cstdint>

#include "base/SafeText.h"
#include "resources/resource.h"

CDownloadProgressDlg::CDownloadProgressDlg(HWND parent)
    : CReceiverDialog(IDD_DOWNLOAD_PROGRESS, parent), m_owner(parent) {}

bool CDownloadProgressDlg::CreateWindowed() {
  return Create(IDD_DOWNLOAD_PROGRESS, m_owner);
}

bool CDownloadProgressDlg::OnInitDialog() {
  SetDlgItemText(IDC_UPDATE_STATUS, "...");
  return true;
}

void CDownloadProgressDlg::Start(long total) {
  // A negative total is stored as zero, which gives the bar an empty range.
  m_total = total > 0 ? total : 0;
  m_received = 0;
  HWND bar = GetDlgItem(IDC_UPDATE_PROGRESS);
  ::SendMessageA(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(m_total));
  ::SendMessageA(bar, PBM_SETSTEP, 1, 0);
  ::SendMessageA(bar, PBM_SETPOS, 0, 0);
  ShowCounter();
  ::ShowWindow(m_hWnd, SW_SHOW);
  ::UpdateWindow(m_hWnd);
}

void CDownloadProgressDlg::SetStatusText(const char* text) {
  SetDlgItemText(IDC_UPDATE_STATUS, text != nullptr ? text : "");
  ::UpdateWindow(GetDlgItem(IDC_UPDATE_STATUS));
}

void CDownloadProgressDlg::ShowCounter() {
  char counter[96];
  // Whole kilobytes, rounded down: 1536 of 10240 bytes reads "1 of 10 (KB)".
  SafeFormat(counter, sizeof(counter), "%ld of %ld (KB)", m_received / 1024, m_total / 1024);
  HWND label = GetDlgItem(IDC_UPDATE_COUNTER);
  ::SetWindowTextA(label, counter);
  ::UpdateWindow(label);
}

LRESULT CDownloadProgressDlg::OnUiMessage(int code, void* data, CUiMessage* message) {
  (void)message;
  if (code != kUiDataReceived) return 0;
  const long count = static_cast<long>(reinterpret_cast<intptr_t>(data));
  // Zero or negative counts add nothing but still refresh the display.
  if (count > 0) m_received += count;
  // A larger download than announced holds the bar at its end.
  const long position = m_received < m_total ? m_received : m_total;
  ::SendMessageA(GetDlgItem(IDC_UPDATE_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
  ShowCounter();
  return 0;
}
