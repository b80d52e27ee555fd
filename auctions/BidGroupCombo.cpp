/*
 * Refills a combo box with the bid groups read on the UI thread, storing each group id as item
 * data. The matching entry is selected only when AddComboEntry returned a valid index.
 */
#include "auctions/BidGroupCombo.h"

#include "auctions/BidGroupList.h"
#include "system/ComboEntry.h"

void FillBidGroupCombo(HWND combo, int selectedId, int withEmpty) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) AddComboEntry(combo, "", 0);
  const CUiBidGroups groups = ReadBidGroupsOnUiThread();
  for (int i = 0; i < groups.GetSize(); ++i) {
    const CBidGroup* group = groups.GetGroup(i);
    LRESULT index = AddComboEntry(combo, group->Name.c_str(), group->GroupId);
    if (index >= 0 && selectedId != 0 && group->GroupId == selectedId)
      ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}
