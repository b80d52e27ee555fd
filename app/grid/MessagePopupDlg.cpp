/*
 * Shows one modeless popup that is created on demand and created again after OnCancel destroys its
 * window. Each ShowMessage centres it over the owner's window rectangle, or over the work area
 * when there is no owner, and shows it without activation.
 */
#include "app/grid/MessagePopupDlg.h"

#include "resources/grid_ids.h"

CMessagePopupDlg::CMessagePopupDlg() : CBaseDialog(IDD_MESSAGE_POPUP, nullptr) {
  SetResizable(FALSE);
}

CMessagePopupDlg::~CMessagePopupDlg() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

bool CMessagePopupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  return false;
}

void CMessagePopupDlg::ShowMessage(HWND owner, const char* text) {
  m_owner = owner;
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
    m_hWnd = nullptr;
    if (!Create(IDD_MESSAGE_POPUP, owner)) return;
  }
  RECT frame = {}, area = {};
  GetWindowRect(&frame);
  if (owner != nullptr)
    ::GetWindowRect(owner, &area);
  else
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  // Centring example: owner spans x 100..500 and the popup is 200 wide, so left = 100 + (400 -
  // 200) / 2 = 200; a popup wider than the owner gets a left edge before the owner's.
  const int cx = frame.right - frame.left, cy = frame.bottom - frame.top;
  ::SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - cx) / 2,
                 area.top + (area.bottom - area.top - cy) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetDlgItemText(IDC_MESSAGE_TEXT, text != nullptr ? text : "");
  const bool show = text != nullptr && text[0] != '\0';
  EnableWindow(show);
  ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CMessagePopupDlg::OnCancel() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}
