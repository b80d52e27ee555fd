/*
 * Fills account combos by user name from a copy of the accounts taken from the settings, so no
 * entry points into the settings object. When copying fails, the combo is filled without names and
 * the request is stored in a UI-thread map keyed by window handle. A timer on the combo then
 * retries every kFillRetryMs with a lock attempt that does not wait, and fills the combo once the
 * copy succeeds. The chosen account is later looked up again in the settings by the entry's text.
 */
#include "settings/AccountCombo.h"

#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/LockCapabilities.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "system/ComboEntry.h"

namespace {
std::string EntryText(HWND combo, LRESULT at) {
  const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0);
  if (length <= 0) return std::string();
  // CB_GETLBTEXTLEN does not count the terminator, so one more byte is allocated.
  std::string name(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name.data()));
  // Trims to the text actually written, which may be shorter than the reported length.
  name.resize(std::strlen(name.c_str()));
  return name;
}

// The names the combo should list; false when lock #5 was not had.
bool AccountNames(std::vector<std::string>* names, std::string* defaultName) {
  std::vector<CEbayAccount> accounts;
  if (GetAppSettings().CopyAccounts(&accounts) != CAppSettings::kAccountFound) return false;
  for (const CEbayAccount& account : accounts) {
    names->push_back(account.UserName);
    // Only the first account marked as default is taken. A null defaultName skips this step.
    if (account.IsDefault != 0 && defaultName != nullptr && defaultName->empty())
      *defaultName = account.UserName;
  }
  return true;
}

void FillNames(HWND combo, const std::vector<std::string>& names, int withEmpty, const std::string& chosen) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (withEmpty) AddComboEntry(combo, "", 0);
  for (const std::string& name : names) {
    const LRESULT index = AddComboEntry(combo, name.c_str(), 0);
    // An empty chosen name selects nothing. If several entries carry the chosen name, each one
    // sets the selection, so the last one wins.
    if (index >= 0 && !chosen.empty() && name == chosen)
      ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// A combo that could not be filled because lock #5 was busy: what its fill
// was asked for, kept until a timer of the combo finds the lock free. UI
// thread only.
struct PendingFill {
  int WithEmpty = 0;
  std::string Chosen;  // empty: the default account
};
std::map<HWND, PendingFill>& PendingFills() {
  static std::map<HWND, PendingFill> pending;
  return pending;
}
constexpr UINT_PTR kFillTimer = 0x7A11;
constexpr UINT kFillRetryMs = 250;

std::string WindowText(HWND window) {
  // Text longer than 511 characters is cut.
  char text[512] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

void CALLBACK FillOnTimer(HWND combo, UINT, UINT_PTR id, DWORD) {
  auto it = PendingFills().find(combo);
  // With no pending request, the timer is left over and is stopped.
  if (it == PendingFills().end()) {
    ::KillTimer(combo, id);
    return;
  }
  // Only when the lock is free now: the window never waits for it here.
  if (!TryLockSettingsNow()) return;
  std::vector<std::string> names;
  std::string defaultName;
  const bool copied = AccountNames(&names, &defaultName);
  // The lock is released before the combo is touched. If the copy still fails, the timer keeps
  // running for the next tick.
  UnlockSettings();
  if (!copied) return;
  ::KillTimer(combo, id);
  // The request is copied before erase invalidates the iterator.
  const PendingFill fill = it->second;
  PendingFills().erase(it);
  // A name the dialog has put in the combo's field meanwhile (the
  // auction's account) stays chosen.
  const std::string shown = WindowText(combo);
  // Precedence is the field's text, then the name asked for, then the default. For example, with
  // nothing asked, default "alice" and "bob" in the field, "bob" is chosen.
  std::string chosen = !fill.Chosen.empty() ? fill.Chosen : defaultName;
  if (!shown.empty()) chosen = shown;
  FillNames(combo, names, fill.WithEmpty, chosen);
  // CB_RESETCONTENT clears the field, so a shown name that matched no entry is written back.
  if (::SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0 && !shown.empty()) ::SetWindowTextA(combo, shown.c_str());
}

void FillLater(HWND combo, int withEmpty, const std::string& chosen) {
  // Entries of combos that are gone (their timers went with them).
  for (auto it = PendingFills().begin(); it != PendingFills().end();)
    it = ::IsWindow(it->first) ? std::next(it) : PendingFills().erase(it);
  // The fixed timer id means SetTimer replaces a running timer, leaving one pending fill per
  // combo, and the newest request wins.
  PendingFills()[combo] = PendingFill{withEmpty, chosen};
  ::SetTimer(combo, kFillTimer, kFillRetryMs, &FillOnTimer);
}
}  // namespace

void FillAccountCombo(HWND combo, const CEbayAccount* account, int withEmpty) {
  std::vector<std::string> names;
  std::string defaultName;
  // Only the name is kept, never the account pointer.
  const std::string asked = account != nullptr ? std::string(account->UserName) : std::string();
  const bool copied = AccountNames(&names, &defaultName);
  // The combo is filled even when copying failed, which leaves it empty, or with only the empty
  // entry, until the timer fills it.
  FillNames(combo, names, withEmpty, !asked.empty() ? asked : defaultName);
  // A null combo is never queued.
  if (!copied && combo != nullptr) FillLater(combo, withEmpty, asked);
}

bool IsAccountComboWaiting(HWND combo) {
  return PendingFills().count(combo) != 0;
}

bool RefillAccountComboIfChanged(HWND combo, int withEmpty) {
  std::vector<std::string> names;
  if (combo == nullptr || !AccountNames(&names, nullptr)) return false;
  const LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  const LRESULT first = withEmpty ? 1 : 0;
  // The empty entry is skipped in the comparison. With withEmpty 1, 3 entries and 2 names, entries
  // 1 and 2 are compared with names 0 and 1.
  bool same = count - first == static_cast<LRESULT>(names.size());
  for (LRESULT i = 0; same && i < static_cast<LRESULT>(names.size()); ++i)
    same = EntryText(combo, first + i) == names[static_cast<size_t>(i)];
  if (same) return false;
  // The chosen name is read before FillNames resets the combo.
  const std::string chosen = SelectedAccountName(combo);
  FillNames(combo, names, withEmpty, chosen);
  return true;
}

std::string SelectedAccountName(HWND combo) {
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? std::string() : EntryText(combo, at);
}

int CopySelectedAccount(HWND combo, CEbayAccount* out) {
  const std::string name = SelectedAccountName(combo);
  // No selection, or the empty entry, answers gone without touching the settings.
  if (name.empty()) return CAppSettings::kAccountGone;
  return GetAppSettings().CopyAccount(name.c_str(), out);
}

std::string AccountNotCopiedText(int found, const std::string& name) {
  if (found == CAppSettings::kAccountGone)
    return "The account " + name + " is no longer in the list. Nothing was changed.";
  // Any answer other than gone is reported as the lock being busy.
  return "The accounts are in use by another task just now. Nothing was changed; please try again.";
}

int ShowSelectedAccount(HWND combo, HWND password, HWND reentered) {
  CEbayAccount account;
  const int found = CopySelectedAccount(combo, &account);
  // The fields stay untouched unless the account was found.
  if (found != CAppSettings::kAccountFound) return found;
  ::SetWindowTextA(combo, account.UserName);
  if (password != nullptr) ::SetWindowTextA(password, account.Password);
  if (reentered != nullptr) ::SetWindowTextA(reentered, account.Password);
  return found;
}
