/*
 * Fills a combo box with the bid groups' names, each entry carrying its group id as item data,
 * optionally after an empty entry with data 0, and selects the group with the given id.
 */
#include "model/BidGroupCombo.h"

#include "model/BidGroupList.h"

namespace {
LRESULT AddEntry(HWND combo, const char* text, LPARAM data) {
  LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  if (index >= 0) ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}
}  // namespace

void FillBidGroupCombo(HWND combo, int selectedId, int withEmpty) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) AddEntry(combo, "", 0);
  const CBidGroupList& groups = GetBidGroupList();
  for (int i = 0; i < groups.GetSize(); ++i) {
    const CBidGroup* group = groups.GetGroup(i);
    LRESULT index = AddEntry(combo, group->Name.c_str(), group->GroupId);
    // A selectedId of 0 selects nothing, so the empty entry is never chosen here.
    if (index >= 0 && selectedId != 0 && group->GroupId == selectedId)
      ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}
