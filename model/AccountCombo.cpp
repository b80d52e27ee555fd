/*
 * Fills a combo box with the user names of the accounts held by the settings object. Each entry
 * carries a pointer to its account object as item data. It selects the given account, or the one
 * marked as default when none is given.
 */
#include "model/AccountCombo.h"

#include "model/AppSettings.h"
#include "model/EbayAccount.h"

void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) {
    LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    if (index >= 0) ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), 0);
  }
  for (CObject* object : GetAppSettings().Accounts) {
    const CEbayAccount* entry = static_cast<const CEbayAccount*>(object);
    LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->UserName));
    if (index < 0) continue;
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry));
    // The given account is matched by pointer, not by name.
    const bool chosen = account != nullptr ? entry == account : entry->IsDefault != 0;
    if (chosen) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}
