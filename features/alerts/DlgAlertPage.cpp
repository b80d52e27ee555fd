#include "features/alerts/DlgAlertPage.h"

#include "resources/resource.h"

CDlgAlertPage::CDlgAlertPage() : CDlgSettingAlert(IDD_ALERT_PAGE_GROUP, &m_own, 0) {
  // A page not given a record edits a new group's: no alerts of its own,
  // every kind inherited from the global settings.
  m_own.Reset();
}

bool CDlgAlertPage::OnInitDialog() {
  CDlgSettingAlert::OnInitDialog();
  CheckDlgButton(IDC_ALERT_CUSTOM, m_own.Own ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_ALERT_INHERIT, m_own.Inherit ? BST_CHECKED : BST_UNCHECKED);
  ApplyCustomState();
  return true;
}

void CDlgAlertPage::ApplyCustomState() {
  const bool custom = IsDlgButtonChecked(IDC_ALERT_CUSTOM) == BST_CHECKED;
  ::EnableWindow(GetDlgItem(IDC_ALERT_KINDS), custom);
  ::EnableWindow(GetDlgItem(IDC_ALERT_INHERIT), custom);
}

bool CDlgAlertPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_ALERT_CUSTOM && code == BN_CLICKED) {
    m_own.Own = IsDlgButtonChecked(IDC_ALERT_CUSTOM) == BST_CHECKED ? 1 : 0;
    ApplyCustomState();
    SetModified(TRUE);
    return true;
  }
  if (id == IDC_ALERT_INHERIT && code == BN_CLICKED) {
    m_own.Inherit = IsDlgButtonChecked(IDC_ALERT_INHERIT) == BST_CHECKED ? 1 : 0;
    SetModified(TRUE);
    return true;
  }
  // The group page's "Email" button is not connected.
  if (id == IDC_ALERT_GROUP_EMAIL) return true;
  return CDlgSettingAlert::OnCommand(id, code, ctrl);
}
