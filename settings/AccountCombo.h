// Lists the eBay accounts in a combo box by user name. The entries carry
// no account record (an account may be deleted while the combo lives): the
// account of the chosen entry is copied by its name under lock #5 when it
// is used. Call on the UI thread that owns the combo.
#pragma once
#include "framework/Win.h"

class CEbayAccount;

// Empties the combo; with withEmpty first an empty entry; then each
// account's user name (item data 0). Selects the given account, or without
// one the account marked as default.
void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty);
// Copies the account named by the combo's selected entry into out; a
// CAppSettings::AccountLookup answer (gone for no selection or the empty
// entry, lock failed when lock #5 was not had).
int CopySelectedAccount(HWND combo, CEbayAccount* out);
