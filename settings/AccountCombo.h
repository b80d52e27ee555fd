// Lists the eBay accounts in a combo box by user name. The entries carry
// no account record (an account may be deleted while the combo lives): the
// account of the chosen entry is copied by its name under lock #5 when it
// is used. Call on the UI thread that owns the combo.
#pragma once
#include <string>

#include "framework/Win.h"

class CEbayAccount;

// Empties the combo; with withEmpty first an empty entry; then each
// account's user name (item data 0), read under lock #5. Selects the entry
// named as the given account, or without one the account marked as default.
// When lock #5 is not had in its wait the combo stays empty for now and a
// timer of its own fills it once the lock is free (keeping a name put in
// its field meanwhile).
void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty);
// Whether the combo still waits for that fill (tests).
bool IsAccountComboWaiting(HWND combo);
// Fills the combo again when the accounts' names are no longer what it
// lists (an account added, removed or renamed since), keeping the entry
// chosen by its name; true when it did.
bool RefillAccountComboIfChanged(HWND combo, int withEmpty);
// The text of the combo's selected entry; empty for none or the empty entry.
std::string SelectedAccountName(HWND combo);
// Copies the account named by the combo's selected entry into out; a
// CAppSettings::AccountLookup answer (gone for no selection or the empty
// entry, lock failed when lock #5 was not had).
int CopySelectedAccount(HWND combo, CEbayAccount* out);
// What the user is told when the chosen account was not copied (found, a
// CopySelectedAccount answer other than found; name, the chosen entry).
std::string AccountNotCopiedText(int found, const std::string& name);
// What a dialog shows when an account is chosen: the chosen account copied
// (CopySelectedAccount), its user name as the combo's text and its password
// in the password fields given (either may be null). The lookup's answer;
// nothing is shown unless the account was found.
int ShowSelectedAccount(HWND combo, HWND password, HWND reentered);
