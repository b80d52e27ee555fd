/*
 * Turns the My eBay page's check boxes into a bit mask of the lists to import, and builds an
 * import task from that mask, the account, the password, the bid group and the limit. The mask
 * also drives the controls: each check box click re-enables the password field and re-tests the
 * import buttons.
 */
#include "features/imports/ImportPages.h"
#include "features/imports/ImportTexts.h"
#include "resources/resource.h"
#include "settings/AccountCombo.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/ImportTask.h"

namespace {
struct CheckBit {
  int id;
  int bit;
};
// Each check box's bit in the task's Type.
const CheckBit kChecks[] = {
    {IDC_IMP_BIDDING, 0x100},         {IDC_IMP_WATCHING, 0x200},
    {IDC_IMP_SELLING, 0x400},         {IDC_IMP_WON, 0x800},
    {IDC_IMP_SOLD, 0x1000},           {IDC_IMP_UNSOLD, 0x2000},
    {IDC_IMP_SAVED_SEARCHES, 0x4000},
};
// The lists that enable the password field; Bidding and Selling alone leave it greyed.
constexpr int kPasswordBits = 0x200 | 0x800 | 0x1000 | 0x2000 | 0x4000;
}  // namespace

CDlgImportPageMyEbay::CDlgImportPageMyEbay() : CBaseImportPage(IDD_IMPORT_PAGE_MYEBAY, "MaxItemMyEbay") {}

bool CDlgImportPageMyEbay::OnInitDialog() {
  CBaseImportPage::OnInitDialog();
  HWND user = GetDlgItem(IDC_IMP_USER);
  ::EnableWindow(user, TRUE);
  CEbayAccount account;
  const bool found = GetAppSettings().CopyDefaultAccount(1, &account) == CAppSettings::kAccountFound;
  FillAccountCombo(user, found ? &account : nullptr, 0);
  ShowSelectedAccount(user, GetDlgItem(IDC_IMP_PASSWORD), nullptr);
  ::EnableWindow(GetDlgItem(IDC_IMP_PASSWORD), TRUE);
  // Watching and Bidding start checked, so the import buttons are tested at once against these
  // boxes and the default account.
  CheckDlgButton(IDC_IMP_WATCHING, BST_CHECKED);
  CheckDlgButton(IDC_IMP_BIDDING, BST_CHECKED);
  UpdateButtons();
  return true;
}

int CDlgImportPageMyEbay::CheckedBits() const {
  int bits = 0;
  for (const CheckBit& c : kChecks)
    if (IsDlgButtonChecked(c.id) == BST_CHECKED) bits |= c.bit;
  return bits;
}

void CDlgImportPageMyEbay::UpdateButtons() {
  if (!m_hWnd) return;
  EnableImportButtons(
      MyEbayImportAllowed(CheckedBits(), GetDlgItemString(IDC_IMP_USER), GetDlgItemString(IDC_IMP_PASSWORD)));
}

bool CDlgImportPageMyEbay::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (code == BN_CLICKED) {
    for (const CheckBit& c : kChecks) {
      if (c.id != id) continue;
      ::EnableWindow(GetDlgItem(IDC_IMP_PASSWORD), (CheckedBits() & kPasswordBits) != 0);
      UpdateButtons();
      return true;
    }
  }
  return CBaseImportPage::OnCommand(id, code, ctrl);
}

int CDlgImportPageMyEbay::FillDefinition(CImportTask& task) {
  task.Type = CheckedBits();
  task.GroupID = SelectedGroup();
  task.SetUser(TrimRight(GetDlgItemString(IDC_IMP_USER)).c_str());
  task.SetPass(TrimRight(GetDlgItemString(IDC_IMP_PASSWORD)).c_str());
  task.Limit = m_limit.m_hWnd ? m_limit.GetInt() : 0;
  task.Source = 0;
  // Saved searches alone take no limit: a Type of 0x4000 sets Limit to 0, while 0x4200 (saved
  // searches with Watching) keeps the typed limit.
  if (task.Type == 0x4000) task.Limit = 0;
  return 1;
}
