/*
 * Shows the settings' accounts in a list box and lets the user add, modify, delete and test them.
 * The list keeps only names: each entry's item data is a 1-based index into m_listed.
 * SelectedAccount looks that name up in the current account list at the moment of use, so no
 * account pointer is held between messages and a removed account resolves to null. Adding and
 * modifying go through the user dialog and then rebuild the list with that account selected.
 * Deleting asks first, removes through the settings and drops only the one list entry.
 */
#include "features/options/SettingUserPage.h"

#include <string>

#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "engine/http/CookieJar.h"
#include "features/options/OptionsServices.h"
#include "features/options/TestEbayLogin.h"
#include "features/options/UserDlg.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "system/StringResource.h"

CDlgSettingUser::CDlgSettingUser() : CSettingPage(IDD_OPT_USERS) {}

bool CDlgSettingUser::OnInitDialog() {
  FillList(nullptr);
  return true;
}

void CDlgSettingUser::FillList(const CEbayAccount* select) {
  HWND list = GetDlgItem(IDC_OPT_USER_LIST);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  char text[CEbayAccount::kTextSize + 16];
  m_listed.clear();
  for (CObject* object : m_settings->ReadAccountsOnUiThread().List()) {
    auto* account = static_cast<CEbayAccount*>(object);
    if (account->IsDefault)
      SafeFormat(text, sizeof(text), "%s (Default)", account->UserName);
    else
      SafeFormat(text, sizeof(text), "%s", account->UserName);
    LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    m_listed.emplace_back(account->UserName);
    ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(m_listed.size()));
    // Only the account passed in is selected; FillList(nullptr) at start leaves none, so the
    // buttons that need a selection start disabled.
    if (account == select) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  UpdateButtons();
}

void CDlgSettingUser::UpdateButtons() {
  BOOL selected = SelectedAccount() != nullptr;
  Enable(IDC_OPT_USER_MODIFY, selected);
  Enable(IDC_OPT_USER_DELETE, selected);
  Enable(IDC_OPT_USER_TEST, selected);
  Enable(IDC_OPT_USER_ADD, TRUE);
}

CEbayAccount* CDlgSettingUser::SelectedAccount() const {
  HWND list = GetDlgItem(IDC_OPT_USER_LIST);
  LRESULT sel = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return nullptr;
  const LRESULT at = ::SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  // Data outside 1..size gives no account rather than reading past m_listed.
  if (at < 1 || static_cast<size_t>(at) > m_listed.size()) return nullptr;
  return m_settings->ReadAccountsOnUiThread().FindAccount(m_listed[static_cast<size_t>(at) - 1].c_str(), 0,
                                                          nullptr);
}

void CDlgSettingUser::AddAccount() {
  auto* account = new CEbayAccount;
  // The dialog adds it (the list owns it then); cancelled, it was never
  // listed.
  CUserDlg dialog(account, 1, m_hWnd, m_settings);
  if (dialog.DoModal() != IDOK) {
    delete account;
    return;
  }
  FillList(account);
  SetModified();
}

void CDlgSettingUser::ModifyAccount() {
  CEbayAccount* account = SelectedAccount();
  if (account == nullptr) return;
  CUserDlg dialog(account, 0, m_hWnd, m_settings);
  if (dialog.DoModal() == IDOK) {
    FillList(account);
    SetModified();
  }
}

void CDlgSettingUser::DeleteAccount() {
  CEbayAccount* account = SelectedAccount();
  if (account == nullptr) return;
  if (OptionsMessage(m_hWnd, LoadStringResource(IDS_DELETE_USER_ASK), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Removed (and deleted) under lock #5: a queued sign-in keeps only the
  // account's name and finds it gone. Without the lock nothing is removed.
  const std::string name = account->UserName;
  if (!m_settings->RemoveAccount(account)) {
    OptionsMessage(m_hWnd, "The account is in use just now and was not deleted. Please try again.",
                   MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Its session cookies go with it, not only at the next start.
  CCookieJar::Remove(CCookieJar::PathFor(m_settings->GetCommFolder(), name), GetCookieMutex());
  HWND list = GetDlgItem(IDC_OPT_USER_LIST);
  ::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(::SendMessageA(list, LB_GETCURSEL, 0, 0)), 0);
  SetModified();
  // The selection went with the entry, so the modify, delete and test buttons grey.
  UpdateButtons();
}

void CDlgSettingUser::TestAccount() {
  if (CEbayAccount* account = SelectedAccount()) TestEbayLogin(m_hWnd, account, 0, 1, m_settings);
}

bool CDlgSettingUser::OnCommand(WORD id, WORD code, HWND ctrl) {
  // Each of these ids is claimed whatever its notification code; codes other than the ones handled
  // are ignored.
  switch (id) {
    case IDC_OPT_USER_LIST:
      if (code == LBN_SELCHANGE) UpdateButtons();
      if (code == LBN_DBLCLK) ModifyAccount();
      return true;
    case IDC_OPT_USER_ADD:
      if (code == BN_CLICKED) AddAccount();
      return true;
    case IDC_OPT_USER_MODIFY:
      if (code == BN_CLICKED) ModifyAccount();
      return true;
    case IDC_OPT_USER_DELETE:
      if (code == BN_CLICKED) DeleteAccount();
      return true;
    case IDC_OPT_USER_TEST:
      if (code == BN_CLICKED) TestAccount();
      return true;
    default: return CSettingPage::OnCommand(id, code, ctrl);
  }
}
