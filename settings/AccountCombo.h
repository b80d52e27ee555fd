// Lists the eBay accounts in a combo box (item data: the CEbayAccount
// record, owned by the settings object). Call on the UI thread that owns the
// combo; the account list changes only on that thread.
#pragma once
#include "framework/Win.h"

class CEbayAccount;

// Empties the combo; with withEmpty first an empty entry (item data 0); then
// each account's user name. Selects the given account, or without one the
// account marked as default.
void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty);
