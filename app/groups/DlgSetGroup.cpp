/*
 * Lets the user pick a bid group, or none, from a combo and choose whether it also applies to
 * ungrouped auctions; OnOK stores both for the caller.
 */
#include "app/groups/DlgSetGroup.h"

#include "auctions/BidGroupCombo.h"
#include "controls/lists/ListUtils.h"
#include "resources/groups_ids.h"

CDlgSetGroup::CDlgSetGroup(HWND parent, int currentGroupId)
    : CReceiverDialog(IDD_SET_GROUP, parent), m_groupId(currentGroupId) {}

bool CDlgSetGroup::OnInitDialog() {
  CReceiverDialog::OnInitDialog();
  HWND combo = GetDlgItem(IDC_SET_GROUP_COMBO);
  FillBidGroupCombo(combo, m_groupId, 1);
  // When the current group is not in the list, the first entry is selected.
  if (::SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  return true;
}

void CDlgSetGroup::OnOK() {
  // The group id is read from the selected entry's item data.
  m_groupId = static_cast<int>(GetComboSelData(GetDlgItem(IDC_SET_GROUP_COMBO)));
  m_applyToAll = IsDlgButtonChecked(IDC_SET_GROUP_APPLY_ALL) == BST_CHECKED;
  EndDialog(IDOK);
}
