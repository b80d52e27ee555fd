#include "settings/AccountCombo.h"

#include "settings/AppSettings.h"
#include "system/ComboEntry.h"
#include "settings/EbayAccount.h"

void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) AddComboEntry(combo, "", 0);
  for (CObject* object : GetAppSettings().Accounts) {
    const CEbayAccount* entry = static_cast<const CEbayAccount*>(object);
    LRESULT index = AddComboEntry(combo, entry->UserName, reinterpret_cast<LPARAM>(entry));
    if (index < 0) continue;
    const bool chosen = account != nullptr ? entry == account : entry->IsDefault != 0;
    if (chosen) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}
