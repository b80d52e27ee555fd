/*
 * Asks a yes-or-no question. Yes writes the check box result into the caller's flag and ends with
 * IDYES, while No and Cancel end with IDNO and leave the flag unchanged.
 */
#include "controls/dialogs/WarningDlg.h"

#include "resources/resource.h"

CWarningDlg::CWarningDlg(const char* message, int* showAgainFlag, HWND parent)
    : CDialog(IDD_WARNING, parent), m_message(message != nullptr ? message : ""), m_flag(showAgainFlag) {}

bool CWarningDlg::OnInitDialog() {
  SetDlgItemText(IDC_WARNING_TEXT, m_message.c_str());
  // Without a flag there is nowhere to store the choice.
  if (m_flag == nullptr) {
    HWND check = GetDlgItem(IDC_WARNING_NOSHOW);
    ::ShowWindow(check, SW_HIDE);
    ::EnableWindow(check, FALSE);
  }
  return true;
}

bool CWarningDlg::OnCommand(WORD id, WORD /*code*/, HWND /*ctrl*/) {
  switch (id) {
    case IDYES:
      if (m_flag != nullptr) *m_flag = IsDlgButtonChecked(IDC_WARNING_NOSHOW) ? 0 : 1;
      EndDialog(IDYES);
      return true;
    case IDNO:
    case IDCANCEL: EndDialog(IDNO); return true;
    default: return false;
  }
}
