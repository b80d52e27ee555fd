// CDlgSettingUser: the options' "Users" page: the list of the user's eBay
// accounts with Add, Modify, Delete and a sign-in test. The page changes the
// settings object's account list at once; the settings save writes it
// (passwords enciphered). UI thread only.
#pragma once
#include <string>
#include <vector>

#include "features/options/SettingPage.h"

class CEbayAccount;

class CDlgSettingUser : public CSettingPage {
public:
  CDlgSettingUser();
  BOOL SaveToSettings() override { return TRUE; }

  void AddAccount();
  void ModifyAccount();
  void DeleteAccount();
  void TestAccount();

protected:
  bool OnInitDialog() override;
  bool OnCommand(WORD id, WORD code, HWND ctrl) override;

private:
  void FillList(const CEbayAccount* select);
  void UpdateButtons();
  CEbayAccount* SelectedAccount() const;
  // The accounts the list shows, by user name: an entry's data is its
  // place here, never the account record.
  std::vector<std::string> m_listed;
};
