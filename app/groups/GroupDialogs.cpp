/*
 * Opens the add-group and group-properties dialogs modally; the add path returns the group that OK
 * stored into and refills a caller's group combo.
 */
#include "app/groups/GroupDialogs.h"

#include "app/groups/DlgAddGroup.h"
#include "auctions/AuctionListServices.h"
#include "auctions/BidGroupCombo.h"

CBidGroup* RunAddBidGroupDialog(HWND parent, HWND combo) {
  CDlgAddGroup dialog(0, parent);
  if (dialog.DoModal() != IDOK) return nullptr;
  CBidGroup* group = dialog.GetGroup();
  if (combo != nullptr && group != nullptr) {
    // Keeps the combo's empty "no group" entry when it had one.
    const bool hadEmpty = ::SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0 &&
                          ::SendMessageA(combo, CB_GETITEMDATA, 0, 0) == 0 &&
                          ::SendMessageA(combo, CB_GETLBTEXTLEN, 0, 0) == 0;
    // Selects the new group, and passes 1 to keep the empty entry only when the combo had one at
    // index 0.
    FillBidGroupCombo(combo, group->GroupId, hadEmpty ? 1 : 0);
  }
  return group;
}

int RunGroupPropertiesDialog(int groupId, HWND parent) {
  CDlgAddGroup dialog(groupId, parent);
  // Maps the dialog's result to 1 for OK and to 0 otherwise.
  return dialog.DoModal() == IDOK ? 1 : 0;
}
