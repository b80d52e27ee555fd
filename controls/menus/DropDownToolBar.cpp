/*
 * Turns a toolbar drop-down notification into a popup menu. OnChildNotify checks that the pressed
 * button has a registered row. DropDown then loads that row's menu resource, shows its first popup
 * under the button and destroys the loaded menu once tracking returns.
 */
#include "controls/menus/DropDownToolBar.h"

bool CDropDownToolBar::DropDown(UINT buttonId) {
  const DropDownRow* row = nullptr;
  // When several rows share a button id, the last one wins.
  for (const DropDownRow& r : m_rows)
    if (r.buttonId == buttonId) row = &r;
  if (row == nullptr) return false;
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(row->menuId));
  if (menu == nullptr) return false;
  HMENU popup = ::GetSubMenu(menu, 0);
  RECT rc = {};
  // GetRect gives client coordinates; both corners are mapped to the screen for the popup position
  // and the exclusion rectangle.
  GetRect(buttonId, &rc);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
  TPMPARAMS tpm = {};
  tpm.cbSize = sizeof(tpm);
  tpm.rcExclude = rc;
  if (popup != nullptr)
    ::TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rc.left, rc.bottom, row->owner,
                       &tpm);
  ::DestroyMenu(menu);
  return popup != nullptr;
}

bool CDropDownToolBar::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  (void)wp;
  if (msg != WM_NOTIFY) return false;
  const NMTOOLBARA* nm = reinterpret_cast<const NMTOOLBARA*>(lp);
  if (nm->hdr.code != TBN_DROPDOWN) return false;
  bool known = false;
  for (const DropDownRow& r : m_rows) known = known || r.buttonId == static_cast<UINT>(nm->iItem);
  if (!known) return false;
  DropDown(static_cast<UINT>(nm->iItem));
  *result = TBDDRET_DEFAULT;
  return true;
}
