/*
 * Both dialogs keep what they need in members: the test dialog copies its message and flag at
 * construction and applies them when the dialog opens, and the add dialog copies the typed text
 * into m_text on OK, where GetText reads it after the dialog ends.
 */
#include "app/program/SmallDialogs.h"

#include "resources/grid_ids.h"

CTestAccountDlg::CTestAccountDlg(const char* message, int allowSaveAnyway, HWND parent)
    : CBaseDialog(IDD_TEST_ACCOUNT, parent),
      m_message(message != nullptr ? message : ""),
      m_allowSaveAnyway(allowSaveAnyway) {
  SetResizable(FALSE);
}

bool CTestAccountDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_MESSAGE_TEXT, m_message.c_str());
  ::ShowWindow(GetDlgItem(IDC_SAVE_ANYWAY), m_allowSaveAnyway ? SW_SHOW : SW_HIDE);
  return true;
}

bool CTestAccountDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  // A click on Save Anyway when it is not allowed falls through to the base handling.
  if (id == IDC_SAVE_ANYWAY && m_allowSaveAnyway) {
    EndDialog(kSaveAnyway);
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

CAddAuctionDlg::CAddAuctionDlg(HWND parent) : CBaseDialog(IDD_ADD_AUCTION, parent) {
  SetResizable(FALSE);
}

bool CAddAuctionDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  ::SetFocus(GetDlgItem(IDC_ADD_AUCTION_TEXT));
  // False, so that the focus set just above stays on the text field.
  return false;
}

void CAddAuctionDlg::OnOK() {
  // Text longer than the buffer is cut off, and an empty field leaves m_text empty.
  char text[1024] = "";
  ::GetDlgItemTextA(m_hWnd, IDC_ADD_AUCTION_TEXT, text, sizeof(text));
  m_text = text;
  EndDialog(IDOK);
}
