/*
 * Runs the dialog for one account. OnInitDialog fills the fields from the account and from the
 * settings' country and site lists, and OnCommand applies the OK and custom-settings rules again
 * on each edit. OnOK checks the fields, tests the sign-in and then writes the result back. It
 * works on a copy and hands it to the settings, so a refused lock leaves both the account and the
 * typed values as they were. A new password is then given to the auctions of that account.
 */
#include "features/options/UserDlg.h"

#include <cstring>
#include <string>

#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SafeText.h"
#include "base/SyncObjects.h"
#include "base/TextHelpers.h"
#include "features/options/OptionsServices.h"
#include "features/options/TestEbayLogin.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/CountryTable.h"
#include "site/EbaySite.h"

namespace {
// Buffer size for the name and passwords, terminator included; the edit controls are limited to
// one less, so a full field always fits ItemText.
constexpr int kTypedTextSize = 128;

// Reads into a buffer of size bytes, then cuts at the first NUL, so longer text keeps size-1
// characters and an empty control yields an empty string.
std::string ItemText(HWND dialog, int id, size_t size) {
  std::string text(size, '\0');
  ::GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(size));
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void AddComboEntry(HWND combo, const char* text, LPARAM data) {
  LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // A failed add answers a negative code, and data is attached only to a real entry; the index is
  // taken from the answer because it need not match the order of adding.
  if (at >= 0) ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// Gives every auction bid from this account the new password, walking the
// list under lock #1 (the housekeeping thread may be deleting from it).
// false when the lock was not had: then no auction was changed.
bool PassPasswordToAuctions(const char* user, const char* password) {
  return GetAuctionList().VisitAuctions([user, password](CAuctionItem* auction) {
    if (::lstrcmpiA(auction->BidUserId, user) != 0) return;
    SafeFormat(auction->BidPassword, sizeof(auction->BidPassword), "%s", password);
  });
}
}  // namespace

CUserDlg::CUserDlg(CEbayAccount* account, int adding, HWND parent, CAppSettings* settings)
    : CDialog(IDD_USER, parent),
      m_account(account),
      m_adding(adding),
      m_settings(settings ? settings : &GetAppSettings()) {}

bool CUserDlg::OnInitDialog() {
  for (int id : {IDC_USER_NAME, IDC_USER_PASSWORD, IDC_USER_PASSWORD2})
    ::SendMessageA(GetDlgItem(id), EM_LIMITTEXT, kTypedTextSize - 1, 0);
  SetDlgItemText(IDC_USER_NAME, m_account->UserName);
  SetDlgItemText(IDC_USER_PASSWORD, m_account->Password);
  SetDlgItemText(IDC_USER_PASSWORD2, m_account->Password);
  // With no accounts listed yet, the box starts checked even when the record says otherwise, so
  // the first account is offered as the default.
  CheckDlgButton(IDC_USER_DEFAULT, m_account->IsDefault || m_settings->ReadAccountsOnUiThread().GetSize() == 0
                                       ? BST_CHECKED
                                       : BST_UNCHECKED);

  HWND countries = GetDlgItem(IDC_OPT_SHIP_COUNTRY);
  const CountryRow* rows = GetCountryTable();
  for (int i = 0; i < kCountryCount; ++i) AddComboEntry(countries, rows[i].Name, rows[i].CountryId);
  // Countries are matched by the id in their item data, not by table position; when none matches,
  // nothing is selected and OnOK keeps the account's old country.
  int count = static_cast<int>(::SendMessageA(countries, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(::SendMessageA(countries, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
        m_account->Country)
      ::SendMessageA(countries, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  CheckDlgButton(IDC_USER_CUSTOM, m_account->OwnSettings ? BST_CHECKED : BST_UNCHECKED);
  ::SendMessageA(GetDlgItem(IDC_OPT_ZIP), EM_LIMITTEXT, CEbayAccount::kPostalCodeSize - 1, 0);
  SetDlgItemText(IDC_OPT_ZIP, m_account->PostalCode);

  HWND sites = GetDlgItem(IDC_OPT_SITE);
  // Each site entry carries its index in Sites, and the selection is set straight from
  // PreferredSite; an index past the end leaves no selection.
  for (int i = 0; i < m_settings->Sites.GetSize(); ++i)
    AddComboEntry(sites, static_cast<CEbaySite*>(m_settings->Sites.GetAt(i))->Name.c_str(), i);
  ::SendMessageA(sites, CB_SETCURSEL, static_cast<WPARAM>(m_account->PreferredSite), 0);
  ApplyOkRule();
  ApplyCustomRule();
  return true;
}

bool CUserDlg::OkAllowed() const {
  std::string name = TrimmedRight(ItemText(m_hWnd, IDC_USER_NAME, kTypedTextSize));
  std::string password = ItemText(m_hWnd, IDC_USER_PASSWORD, kTypedTextSize);
  std::string again = ItemText(m_hWnd, IDC_USER_PASSWORD2, kTypedTextSize);
  // An empty password passes without a repeat, and OnOK then skips the sign-in test. Example: "bob
  // " with passwords "x" and "y" keeps OK disabled.
  return !name.empty() && (password.empty() || password == again);
}

void CUserDlg::ApplyOkRule() {
  ::EnableWindow(GetDlgItem(IDOK), OkAllowed() ? TRUE : FALSE);
}

void CUserDlg::ApplyCustomRule() {
  BOOL on = IsDlgButtonChecked(IDC_USER_CUSTOM) == BST_CHECKED;
  for (int id : {IDC_OPT_SHIP_COUNTRY, IDC_OPT_ZIP, IDC_OPT_SITE}) ::EnableWindow(GetDlgItem(id), on);
}

bool CUserDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_USER_NAME:
    case IDC_USER_PASSWORD:
    case IDC_USER_PASSWORD2:
      if (code == EN_CHANGE) ApplyOkRule();
      return true;
    case IDC_USER_CUSTOM:
      if (code == BN_CLICKED) ApplyCustomRule();
      return true;
    default: return CDialog::OnCommand(id, code, ctrl);
  }
}

void CUserDlg::OnOK() {
  if (!OkAllowed()) return;
  std::string name = TrimmedRight(ItemText(m_hWnd, IDC_USER_NAME, kTypedTextSize));
  // The password is trimmed on the right like the name, so trailing blanks are neither tested nor
  // stored.
  std::string password = TrimmedRight(ItemText(m_hWnd, IDC_USER_PASSWORD, kTypedTextSize));
  // A bare record holding only the name and password, so a failed test leaves the real account
  // untouched.
  CEbayAccount trial;
  trial.SetUserName(name.c_str());
  trial.SetPassword(password.c_str());

  // Names are looked up without regard to case, so two accounts whose
  // names differ only in case could never both be reached.
  for (CObject* object : m_settings->ReadAccountsOnUiThread().List()) {
    auto* other = static_cast<CEbayAccount*>(object);
    // The account being edited is skipped, so it may keep its own name or change only its case.
    if (other == m_account || ::lstrcmpiA(other->UserName, name.c_str()) != 0) continue;
    char text[600];
    SafeFormat(text, sizeof(text), "User %s is already added", other->UserName);
    OptionsMessage(m_hWnd, text, MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(GetDlgItem(IDC_USER_NAME));
    return;
  }

  if (!password.empty()) {
    char title[256] = "";
    ::GetWindowTextA(m_hWnd, title, sizeof(title));
    SetWindowText("Testing eBay account...");
    int signedIn = TestEbayLogin(m_hWnd, &trial, 1, 1, m_settings);
    SetWindowText(title);
    // A failed test without "Save Anyway" keeps the dialog open; nothing has been changed yet.
    if (!signedIn) return;
  }

  // The change is made on a copy and put in place whole under lock #5:
  // sign-ins and bids copy the account under it meanwhile.
  CEbayAccount changed = *m_account;
  changed.SetUserName(name.c_str());
  changed.SetPassword(password.c_str());
  changed.IsDefault = IsDlgButtonChecked(IDC_USER_DEFAULT) == BST_CHECKED ? 1 : 0;
  changed.OwnSettings = IsDlgButtonChecked(IDC_USER_CUSTOM) == BST_CHECKED ? 1 : 0;
  // The postal code, country and site are read only while the custom box is checked; otherwise the
  // copy keeps the account's earlier values.
  if (changed.OwnSettings) {
    changed.SetPostalCode(ItemText(m_hWnd, IDC_OPT_ZIP, CEbayAccount::kPostalCodeSize).c_str());
    HWND countries = GetDlgItem(IDC_OPT_SHIP_COUNTRY);
    LRESULT sel = ::SendMessageA(countries, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR)
      changed.Country =
          static_cast<int>(::SendMessageA(countries, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
    LRESULT site = ::SendMessageA(GetDlgItem(IDC_OPT_SITE), CB_GETCURSEL, 0, 0);
    if (site != CB_ERR) changed.PreferredSite = static_cast<int>(site);
  }
  // A new account is not listed yet, so no other thread sees it until it
  // is added (taking the default mark from the others) under lock #5.
  // Without the lock nothing is added or changed, and the dialog stays
  // open with what the user typed.
  bool done = false;
  // For a new account, the record itself is filled before it is added, because the list then holds
  // this very object.
  if (m_adding) {
    *m_account = changed;
    done = m_settings->AddAccount(m_account) != 0;
  } else {
    // An edit succeeds only when the account is still found in the list; any other answer,
    // including a refused lock, counts as not done.
    done = m_settings->PutAccount(m_account, changed) == CAppSettings::kAccountFound;
  }
  if (!done) {
    OptionsMessage(m_hWnd,
                   "The accounts are in use by another task just now: nothing was changed. Please press OK "
                   "again.",
                   MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // This runs after the account is stored, so a busy auction list costs only the auctions' copy of
  // the password, and the dialog still closes.
  if (!password.empty() && !PassPasswordToAuctions(m_account->UserName, password.c_str())) {
    char text[600];
    SafeFormat(text, sizeof(text),
               "The auction list is busy: the new password was not given to the auctions of %s. "
               "Please enter it again later.",
               m_account->UserName);
    OptionsMessage(m_hWnd, text, MB_OK | MB_ICONEXCLAMATION);
  }
  EndDialog(IDOK);
}
