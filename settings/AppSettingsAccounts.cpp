// The account list's changes and the copies taken of its accounts (and the
// look-up of a blocked seller for the other threads), under lock #5.
#include <cstring>
#include <string>
#include <vector>

#include "base/HookCensus.h"
#include "base/SyncObjects.h"
#include "base/UiThread.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"

namespace {
// Lock #5 for the account list (and the blocked sellers). Without the process's locks (a test's own
// settings object, or before the core has started) no worker runs, and the
// one thread there is may change the list as it stands.
class SCOPED_CAPABILITY AccountsLock {
public:
  AccountsLock() ACQUIRE(g_settingsLock)
      : m_taken(GetSyncObjects().IsCreated() && AcquireLock(kLockSettings) != 0) {
    m_held = m_taken || !GetSyncObjects().IsCreated();
  }
  ~AccountsLock() RELEASE() {
    if (m_taken) ReleaseLock(kLockSettings);
  }
  AccountsLock(const AccountsLock&) = delete;
  AccountsLock& operator=(const AccountsLock&) = delete;
  bool Held() const { return m_held; }

private:
  bool m_taken;
  bool m_held = false;
};

// Tests only: runs between the name and the password of a put account.
void (*g_putAccountPause)() = nullptr;
}  // namespace

void SetPutAccountPauseForTests(void (*pause)()) {
  g_putAccountPause = pause;
}

CAppSettings::AccountLookup CAppSettings::PutAccount(CEbayAccount* account, const CEbayAccount& changed) {
  if (account == nullptr) return kAccountGone;
  AccountsLock lock;
  if (!lock.Held()) return kAccountLockFailed;
  if (changed.IsDefault != 0)
    for (CObject* object : Accounts)
      if (object != account) static_cast<CEbayAccount*>(object)->IsDefault = 0;
  account->SetUserName(changed.UserName);
  if (g_putAccountPause != nullptr) g_putAccountPause();
  account->SetPassword(changed.Password);
  account->OwnSettings = changed.OwnSettings;
  account->PreferredSite = changed.PreferredSite;
  account->Country = changed.Country;
  account->SetPostalCode(changed.PostalCode);
  account->IsDefault = changed.IsDefault;
  return kAccountFound;
}

CAppSettings::AccountLookup CAppSettings::CopyAccount(const char* name, CEbayAccount* out) const {
  if (name == nullptr || name[0] == '\0') return kAccountGone;
  return CopyFoundAccount(name, 0, nullptr, out);
}

CAppSettings::AccountLookup CAppSettings::CopyFoundAccount(const char* name, int orDefault,
                                                           const char* otherName, CEbayAccount* out) const {
  if (out == nullptr) return kAccountGone;
  AccountsLock lock;
  if (!lock.Held()) return kAccountLockFailed;
  const CEbayAccount* account = FindAccount(name, orDefault, otherName);
  if (account == nullptr) return kAccountGone;
  out->SetUserName(account->UserName);
  out->SetPassword(account->Password);
  out->OwnSettings = account->OwnSettings;
  out->PreferredSite = account->PreferredSite;
  out->Country = account->Country;
  out->SetPostalCode(account->PostalCode);
  out->IsDefault = account->IsDefault;
  return kAccountFound;
}

CAppSettings::AccountLookup CAppSettings::CopyDefaultAccount(int orFirst, CEbayAccount* out) const {
  if (out == nullptr) return kAccountGone;
  AccountsLock lock;
  if (!lock.Held()) return kAccountLockFailed;
  const CEbayAccount* account = GetDefaultAccount(orFirst);
  if (account == nullptr) return kAccountGone;
  *out = *account;
  return kAccountFound;
}

CAppSettings::AccountLookup CAppSettings::CopyAccounts(std::vector<CEbayAccount>* out) const {
  if (out == nullptr) return kAccountGone;
  out->clear();
  AccountsLock lock;
  if (!lock.Held()) return kAccountLockFailed;
  for (const CObject* object : Accounts) out->push_back(*static_cast<const CEbayAccount*>(object));
  return kAccountFound;
}

std::string CAppSettings::GetDefaultUserName() const {
  CEbayAccount account;
  return CopyDefaultAccount(1, &account) == kAccountFound ? std::string(account.UserName) : "default.user";
}

std::string CAppSettings::GetDefaultPassword() const {
  CEbayAccount account;
  return CopyDefaultAccount(1, &account) == kAccountFound ? std::string(account.Password) : std::string();
}

bool CAppSettings::IsBlockedSeller(const char* name) const {
  if (name == nullptr || name[0] == '\0') return false;
  AccountsLock lock;
  return lock.Held() && FindBlockedSeller(name) != nullptr;
}

CAppSettings::AccountLookup CAppSettings::GetItemCredentials(const ItemLogin* item, std::string& user,
                                                             std::string& password, int orDefault) const {
  user.clear();
  password.clear();
  const char* name = "";
  if (item) {
    name = item->BidUserId ? item->BidUserId : "";
    user = name;
    if (*name && item->BidPassword && *item->BidPassword) {
      password = item->BidPassword;
      return kAccountGone;
    }
  } else if (!orDefault) {
    return kAccountGone;
  }
  // The values are copied while the list cannot change: a worker asks here
  // while the options page may be deleting the account.
  AccountsLock lock;
  if (!lock.Held()) return kAccountLockFailed;
  const CEbayAccount* account = FindAccount(name, orDefault, "");
  if (account == nullptr) return kAccountGone;
  user = account->UserName;
  password = account->Password;
  return kAccountFound;
}

int CAppSettings::AddAccount(CEbayAccount* account) {
  if (account == nullptr) return 0;
  AccountsLock lock;
  if (!lock.Held()) return 0;
  if (account->IsDefault != 0)
    for (CObject* object : Accounts) static_cast<CEbayAccount*>(object)->IsDefault = 0;
  Accounts.Add(account);
  return 1;
}

int CAppSettings::RemoveAccount(CEbayAccount* account) {
  if (account == nullptr) return 0;
  AccountsLock lock;
  if (!lock.Held()) return 0;
  // The list owns its accounts: removing deletes it.
  Accounts.Remove(account);
  return 1;
}

CUiAccounts CAppSettings::ReadAccountsOnUiThread() const {
  CheckUiThreadRead("the account list (read without lock #5)");
  return CUiAccounts(*this);
}

// The UI thread changes the list itself, so its reads need no lock: the
// analysis cannot see which thread runs, and the check is at run time.
const CObjectList& CUiAccounts::List() const NO_THREAD_SAFETY_ANALYSIS {
  return m_settings.Accounts;
}

int CUiAccounts::GetSize() const {
  return List().GetSize();
}

CEbayAccount* CUiAccounts::GetDefaultAccount(int orFirst) const NO_THREAD_SAFETY_ANALYSIS {
  return m_settings.GetDefaultAccount(orFirst);
}

CEbayAccount* CUiAccounts::FindAccount(const char* name, int orDefault,
                                       const char* otherName) const NO_THREAD_SAFETY_ANALYSIS {
  return m_settings.FindAccount(name, orDefault, otherName);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CAppSettings::PutAccount", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CAppSettings::PutAccount", g_putAccountPause, LinkSource::kDefault,
              "a test seam; empty means nothing runs between the fields of a put account");
});
}  // namespace
