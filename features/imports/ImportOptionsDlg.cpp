/*
 * Asks how many auctions of a handed-over page to import and into which bid group, and fills the
 * hand-over record with both on OK. The count edit is enabled only while the numbered choice is
 * picked. The typed number is remembered as the default limit even when the current page is
 * chosen. A new group can be requested from the parent and is then selected in the combo. Both
 * closing paths store the alert option before ending the dialog.
 */
#include "features/imports/ImportOptionsDlg.h"

#include "auctions/BidGroupCombo.h"
#include "auctions/InstanceMessage.h"
#include "base/UiMessage.h"
#include "controls/lists/ListUtils.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {
const char kOptionsSection[] = "Options";
const char kAdvancedSection[] = "Options\\Advanced";
}  // namespace

CImportOptionsDlg::CImportOptionsDlg(InstanceMessage* record, int groupId, HWND parent)
    : CBaseDialog(IDD_IMPORT_OPTIONS, parent), m_record(record), m_groupId(groupId) {
  SetResizable(FALSE);
}

bool CImportOptionsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_number.SubclassWindow(GetDlgItem(IDC_IMP_NUMBER_EDIT));
  CheckDlgButton(IDC_IMP_CURRENT_PAGE, BST_CHECKED);
  m_number.SetInt(GetProfileIntEx(kOptionsSection, "DefaultImportLimit", 50));
  EnableNumber();
  FillBidGroupCombo(GetDlgItem(IDC_IMP_GROUP), m_groupId, 1);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

void CImportOptionsDlg::EnableNumber() {
  ::EnableWindow(m_number.m_hWnd, IsDlgButtonChecked(IDC_IMP_NUMBER) == BST_CHECKED);
}

int CImportOptionsDlg::SelectedGroup() const {
  return static_cast<int>(GetComboSelData(GetDlgItem(IDC_IMP_GROUP)));
}

bool CImportOptionsDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code == BN_CLICKED && (id == IDC_IMP_CURRENT_PAGE || id == IDC_IMP_NUMBER)) {
    EnableNumber();
    return true;
  }
  if (code == BN_CLICKED && id == IDC_IMP_ADD_GROUP) {
    CUiMessage message;
    // A non-zero answer refills the combo with the new group selected; 0 leaves the combo as it
    // was.
    auto group = static_cast<int>(SendUiMessageTo(&message, m_parent, kAskNewGroup, nullptr, 0));
    if (group != 0) FillBidGroupCombo(GetDlgItem(IDC_IMP_GROUP), group, 1);
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

void CImportOptionsDlg::StoreAlertOption() {
  // A checked "Do not show" box stores 0, otherwise 1, both in the running settings and in the
  // profile.
  int alert = IsDlgButtonChecked(IDC_IMP_DONT_SHOW) == BST_CHECKED ? 0 : 1;
  GetAppSettings().OnImportAlert = alert;
  WriteProfileIntEx(kAdvancedSection, "OnImportAlert", alert);
}

void CImportOptionsDlg::OnOK() {
  int number = m_number.GetInt();
  // A count of 0 stands for the current page; otherwise the typed number is the count. The number
  // is saved as the next default in either case.
  m_record->Count = IsDlgButtonChecked(IDC_IMP_CURRENT_PAGE) == BST_CHECKED ? 0 : number;
  m_record->Group = SelectedGroup();
  WriteProfileIntEx(kOptionsSection, "DefaultImportLimit", number);
  StoreAlertOption();
  EndDialog(IDOK);
}

void CImportOptionsDlg::OnCancel() {
  StoreAlertOption();
  EndDialog(IDCANCEL);
}
