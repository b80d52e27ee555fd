#include "settings/AccountCombo.h"

#include <cstring>
#include <string>

#include "settings/AppSettings.h"
#include "system/ComboEntry.h"
#include "settings/EbayAccount.h"

void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) AddComboEntry(combo, "", 0);
  for (CObject* object : GetAppSettings().Accounts) {
    const CEbayAccount* entry = static_cast<const CEbayAccount*>(object);
    LRESULT index = AddComboEntry(combo, entry->UserName, 0);
    if (index < 0) continue;
    const bool chosen = account != nullptr ? entry == account : entry->IsDefault != 0;
    if (chosen) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

int CopySelectedAccount(HWND combo, CEbayAccount* out) {
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return CAppSettings::kAccountGone;
  const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
  if (length <= 0) return CAppSettings::kAccountGone;
  std::string name(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.data()));
  name.resize(std::strlen(name.c_str()));
  return GetAppSettings().CopyAccount(name.c_str(), out);
}
